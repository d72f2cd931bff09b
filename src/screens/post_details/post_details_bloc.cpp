/*
 * Runs the title page: each event starts a handler that publishes new copies of the view state.
 * The request handlers for comments, likes, the watchlist and watch status share a pattern: refuse
 * if busy, publish a busy flag, await the repository, then publish the outcome. Handlers can
 * overlap, so after each wait they check that the bloc still exists and start from the latest view
 * rather than an earlier copy. Failures reach the view as a message plus a counter.
 */
#include "post_details_bloc.h"

#include "repository/video_repository.h"

#include <QSet>

PostDetailsBloc::PostDetailsBloc(VideoRepository *repository, QObject *parent)
    : Bloc<PostDetailsState>(PostDetailsState::initial(), parent)
    , m_repository(repository)
{
}

void PostDetailsBloc::add(PostDetailsEvent event)
{
    // Picks the handler by the event's type at compile time; decay_t strips the reference so that
    // is_same_v can match. The last branch takes whatever type remains, so a new event type needs
    // its own branch above it. The handlers take their arguments by value because a suspended
    // coroutine outlives the event.
    std::visit(
        [this](auto &&e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LoadPostDetailsEvent>)
                onLoad(e.post);
            else if constexpr (std::is_same_v<E, LoadMoreCommentsEvent>)
                onLoadMoreComments(e.postId);
            else if constexpr (std::is_same_v<E, SubmitCommentEvent>)
                onSubmitComment(e.postId, e.comment);
            else if constexpr (std::is_same_v<E, LikePostEvent>)
                onLikePost(e.postId, e.action);
            else if constexpr (std::is_same_v<E, ToggleWatchlistEvent>)
                onToggleWatchlist(e.postId);
            else if constexpr (std::is_same_v<E, SaveWatchStatusEvent>)
                onSaveWatchStatus(e);
            else if constexpr (std::is_same_v<E, RefreshContinueWatchEvent>)
                onRefreshContinueWatch(e.postId);
            else
                onSetContinueWatch(e.watchData);
        },
        std::move(event));
}

void PostDetailsBloc::emitView(PostDetailsViewState view)
{
    emitState(PostDetailsState::view(std::move(view)));
}

QCoro::Task<> PostDetailsBloc::onLoad(Post post)
{
    // Held in the coroutine across its waits. It must be tested before view() after each co_await,
    // since view() reads the bloc itself.
    const auto alive = this->alive();
    // Starts from an empty view, so details, comments and errors of an earlier load are dropped.
    PostDetailsViewState first;
    first.post = post;
    first.isDetailsLoading = true;
    first.isCommentsLoading = true;
    emitView(first);

    // The three requests run at once (tasks start as they are made).
    const qint64 id = post.id();
    auto detailsTask = m_repository->getPostDetails(id);
    auto commentsTask = m_repository->getComments(id, 1);
    auto watchTask = m_repository->getLatestWatchData(id);

    // The answers are awaited in a fixed order: details, progress, comments. Comments that arrive
    // first are still not shown until the other two are done.
    const DataState<PostDetails> details = co_await std::move(detailsTask);
    if (alive && view()) {
        // Copied afresh after the wait, because another handler may have published a change
        // meanwhile that an older copy would undo.
        PostDetailsViewState next = *view();
        next.isDetailsLoading = false;
        // Success without data is treated as a failure too, and gets the generic message as it has
        // none of its own.
        if (details.isSuccess() && details.data()) {
            next.details = *details.data();
            next.detailsError.reset();
        } else {
            next.detailsError = details.isSuccess() ? genericErrorMessage() : details.message();
        }
        emitView(std::move(next));
    }

    const DataState<WatchData> watch = co_await std::move(watchTask);
    if (alive && view()) {
        PostDetailsViewState next = *view();
        // Assigned even when there is no data, which clears the field; a failed progress request
        // shows no error.
        next.continueWatchData = watch.data();
        emitView(std::move(next));
    }

    const DataState<QList<Comment>> comments = co_await std::move(commentsTask);
    if (alive && view()) {
        PostDetailsViewState next = *view();
        next.isCommentsLoading = false;
        if (comments.isSuccess()) {
            next.comments = comments.data().value_or(QList<Comment>{});
            next.commentsPage = 1;
            // No page total is used: a page with comments means another may follow, and an empty
            // page ends the paging.
            next.hasMoreComments = !next.comments.isEmpty();
        } else {
            next.comments.clear();
            next.commentsPage = 0;
            next.hasMoreComments = false;
        }
        emitView(std::move(next));
    }
}

QCoro::Task<> PostDetailsBloc::onLoadMoreComments(qint64 postId)
{
    const auto alive = this->alive();
    // Refuses a second request while one is running, so repeated triggers can't fetch the same
    // page twice at once.
    if (!view() || view()->isCommentsLoading || view()->isLoadingMoreComments || !view()->hasMoreComments)
        co_return;
    const int page = view()->commentsPage + 1;
    PostDetailsViewState loading = *view();
    loading.isLoadingMoreComments = true;
    emitView(std::move(loading));

    const DataState<QList<Comment>> result = co_await m_repository->getComments(postId, page);
    if (!alive || !view())
        co_return;
    PostDetailsViewState next = *view();
    next.isLoadingMoreComments = false;
    if (result.isError()) {
        // A failed page ends the paging as an empty one does, and commentsPage keeps its old
        // value. A new load or a posted comment can turn paging on again.
        next.hasMoreComments = false;
    } else if (result.data().value_or(QList<Comment>{}).isEmpty()) {
        next.hasMoreComments = false;
    } else {
        // Comments added on the server between requests can push old ones onto the next page. If
        // 9, 8, 7 are held and the page brings 7, 6, just 6 is appended. Recording each new id
        // also drops repeats within the page.
        QSet<qint64> known;
        for (const Comment &c : next.comments)
            known.insert(c.id());
        for (const Comment &c : *result.data()) {
            if (!known.contains(c.id())) {
                known.insert(c.id());
                next.comments.append(c);
            }
        }
        // Moves on even if the whole page was already known, so the next request asks for a later
        // page instead of this one again.
        next.commentsPage = page;
        next.hasMoreComments = true;
    }
    emitView(std::move(next));
}

QCoro::Task<> PostDetailsBloc::onSubmitComment(qint64 postId, QString comment)
{
    const auto alive = this->alive();
    if (!view() || view()->isSubmittingComment)
        co_return;
    PostDetailsViewState sending = *view();
    sending.isSubmittingComment = true;
    emitView(std::move(sending));

    const DataState<NoData> posted = co_await m_repository->addComment(postId, comment);
    if (!alive || !view())
        co_return;
    // On failure the list is left as it was. The counter changes even when the same message comes
    // twice in a row, which the text alone would not show.
    if (posted.isError()) {
        PostDetailsViewState next = *view();
        next.isSubmittingComment = false;
        next.commentError = posted.message();
        ++next.commentErrorCount;
        emitView(std::move(next));
        co_return;
    }

    // The busy flag stays set during this second request, so another comment can't be sent until
    // the list has been refreshed.
    const DataState<QList<Comment>> fresh = co_await m_repository->getComments(postId, 1);
    if (!alive || !view())
        co_return;
    PostDetailsViewState next = *view();
    // The comment is already posted by now, so a failed refresh keeps the old list and is still
    // reported as a success.
    if (fresh.isSuccess() && fresh.data())
        next.comments = *fresh.data();
    // The fresh list holds the first page alone, so paging must start again from there.
    next.commentsPage = 1;
    next.hasMoreComments = !next.comments.isEmpty();
    next.isSubmittingComment = false;
    ++next.commentPostedCount;
    emitView(std::move(next));
}

QCoro::Task<> PostDetailsBloc::onLikePost(qint64 postId, QString action)
{
    const auto alive = this->alive();
    // likeActionLoading serves as the busy flag and also names the action under way. Details are
    // required because the vote is applied to them.
    if (!view() || view()->likeActionLoading || !view()->details)
        co_return;
    PostDetailsViewState sending = *view();
    sending.likeActionLoading = action;
    sending.likeError.reset();
    emitView(std::move(sending));

    const DataState<LikeInfo> result = co_await m_repository->likePost(postId, action);
    if (!alive || !view())
        co_return;
    PostDetailsViewState next = *view();
    next.likeActionLoading.reset();
    // Details are checked again since a load started during the request publishes a view without
    // them. A success that finds none just clears the busy state.
    if (result.isSuccess() && next.details) {
        next.details = next.details->withVote(result.data().value_or(LikeInfo{}), action);
    } else if (result.isError()) {
        next.likeError = result.message();
        ++next.likeErrorCount;
    }
    emitView(std::move(next));
}

QCoro::Task<> PostDetailsBloc::onToggleWatchlist(qint64 postId)
{
    const auto alive = this->alive();
    if (!view() || view()->isWatchlistLoading || !view()->details)
        co_return;
    // Read before the wait, so the request and the resulting state both derive from the same
    // starting value: a title that was in the list is sent as "remove" and ends up not in it.
    const bool wasIn = view()->details->isInWatchlist();
    PostDetailsViewState sending = *view();
    sending.isWatchlistLoading = true;
    sending.watchlistError.reset();
    emitView(std::move(sending));

    const QString action = wasIn ? QStringLiteral("remove") : QStringLiteral("add");
    const DataState<NoData> result = co_await m_repository->updateWatchList(postId, action);
    if (!alive || !view())
        co_return;
    PostDetailsViewState next = *view();
    next.isWatchlistLoading = false;
    if (result.isSuccess() && next.details) {
        next.details = next.details->withInWatchlist(!wasIn);
    } else if (result.isError()) {
        next.watchlistError = result.message();
        ++next.watchlistErrorCount;
    }
    emitView(std::move(next));
}

QCoro::Task<> PostDetailsBloc::onSaveWatchStatus(SaveWatchStatusEvent event)
{
    const auto alive = this->alive();
    if (!view() || view()->isWatchStatusLoading || !view()->details)
        co_return;
    PostDetailsViewState sending = *view();
    sending.isWatchStatusLoading = true;
    sending.watchStatusError.reset();
    emitView(std::move(sending));

    const DataState<NoData> result =
        co_await m_repository->saveWatchStatus(event.postId, event.status, event.season, event.episode);
    if (!alive || !view())
        co_return;
    PostDetailsViewState next = *view();
    next.isWatchStatusLoading = false;
    if (result.isSuccess()) {
        // A reload may have removed the details while the save ran. The save still succeeded, so
        // the tick below rises either way.
        if (next.details)
            next.details = next.details->withWatchStatus(event.status, event.season, event.episode);
        ++next.watchStatusSavedTick;
    } else {
        next.watchStatusError = result.message();
        ++next.watchStatusErrorCount;
    }
    emitView(std::move(next));
}

QCoro::Task<> PostDetailsBloc::onRefreshContinueWatch(qint64 postId)
{
    const auto alive = this->alive();
    const DataState<WatchData> result = co_await m_repository->getLatestWatchData(postId);
    // With no data the current progress is kept, unlike in onLoad, so a provisional record set by
    // onSetContinueWatch is not wiped by an empty or failed answer.
    if (!alive || !view() || !result.data())
        co_return;
    PostDetailsViewState next = *view();
    next.continueWatchData = result.data();
    emitView(std::move(next));
}

void PostDetailsBloc::onSetContinueWatch(WatchData watchData)
{
    // Nothing is awaited here, so no alive check is needed; before the first load there is no view
    // to update and the progress is dropped.
    if (!view())
        return;
    PostDetailsViewState next = *view();
    next.continueWatchData = std::move(watchData);
    emitView(std::move(next));
}
