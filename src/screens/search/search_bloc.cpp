/*
 * Runs the paged search as a state machine fed through add(). A query, submitted filters or a new
 * sort order restarts from page 1, while load-more asks for the page after the last one counted.
 * Each path ends in the coroutine fetch(), which compares its own token with m_token after the
 * wait to learn whether its answer still matters. Results gather in m_posts, with m_ids to
 * recognise repeats, and reach the view through emitWithPosts().
 */
#include "search_bloc.h"

#include "net/cancel_token.h"
#include "repository/video_repository.h"

using Kind = SearchState::Kind;

namespace {

bool isSearchable(const QString &query)
{
    return query.size() >= 2;
}

SearchOptions optionsOf(const SearchFilters &f)
{
    SearchOptions o;
    o.type = f.type;
    o.genreId = int(f.genreId);
    o.imdb = f.imdb;
    o.orderBy = f.orderBy;
    o.country = int(f.country);
    o.language = int(f.language);
    o.ageRate = f.ageRate;
    o.actor = f.actor;
    o.director = f.director;
    o.isDubbed = f.isDubbed;
    o.yearFrom = f.yearFrom;
    o.yearTo = f.yearTo;
    return o;
}

} // namespace

SearchBloc::SearchBloc(VideoRepository *repository, QObject *parent)
    : Bloc<SearchState>(SearchState::initial(), parent), m_repository(repository)
{
    // Nothing is emitted after close; the request in flight has no one to answer any more.
    connect(this, &BlocBase::closedChanged, this, [this] { cancelCurrent(); });
}

SearchBloc::~SearchBloc()
{
    // A request may still be waiting when the object goes away; cancelling tells it that its
    // answer is no longer wanted.
    cancelCurrent();
}

void SearchBloc::add(SearchEvent event)
{
    // The last branch takes whatever the earlier ones did not, so a new event type added to the
    // variant needs its own branch or it will load a page.
    if (std::holds_alternative<SearchResetEvent>(event))
        onReset();
    else if (const auto *q = std::get_if<SearchQueryEvent>(&event))
        onQuery(q->query);
    else if (const auto *f = std::get_if<SearchFiltersSubmitEvent>(&event))
        onFiltersSubmit(*f);
    else if (const auto *o = std::get_if<SearchOrderChangedEvent>(&event))
        onOrderChanged(o->orderBy);
    else
        onLoadMore();
}

bool SearchBloc::wantsMore(const SearchState &state, const GridScroll &scroll)
{
    return state.kind() == Kind::SearchSuccess && state.hasMore() && !state.isLoadingMore() && gridWantsNextPage(scroll);
}

void SearchBloc::gridMoved(qreal contentY, qreal originY, qreal contentHeight, qreal height)
{
    if (wantsMore(state(), GridScroll{contentY, originY, contentHeight, height}))
        loadMore();
}

void SearchBloc::emitWithPosts(SearchState state)
{
    if (isClosed())
        return;
    // The model is updated before the state is announced, so a listener reacting to the state
    // finds the matching rows already in place. The posts must also be read before the state is
    // moved from.
    m_model.sync(state.posts());
    emitState(std::move(state));
}

bool SearchBloc::hasSearch() const
{
    return isSearchable(m_query) || m_filterMode;
}

void SearchBloc::cancelCurrent()
{
    if (m_token)
        m_token->cancel();
    // Clearing the pointer makes the cancelled fetch fail its "current" test later. The token
    // itself is released by that fetch, not here.
    m_token = nullptr;
}

void SearchBloc::onReset()
{
    m_pages = 0;
    m_posts.clear();
    m_ids.clear();
    m_ended = false;
    m_query.clear();
    m_filterMode = false;
    // Must be cleared here: the cancelled fetch no longer counts as current and will leave the
    // mark alone, which would block load-more. m_filters is not reset, so its sort order still
    // applies to the next search.
    m_running = false;
    cancelCurrent();
    emitWithPosts(SearchState::initial());
}

void SearchBloc::startAnew()
{
    m_pages = 0;
    m_posts.clear();
    m_ids.clear();
    m_ended = false;
    emitWithPosts(SearchState::loading());
    fetch(true);
}

void SearchBloc::onQuery(const QString &text)
{
    const QString query = text.trimmed();
    m_filterMode = false;
    if (!isSearchable(query)) {
        onReset();
        return;
    }
    m_query = query;
    startAnew();
}

void SearchBloc::onFiltersSubmit(const SearchFiltersSubmitEvent &event)
{
    m_filters = event.filters;
    m_query = event.query.trimmed();
    // Filter mode makes hasSearch() true for a short or empty query too, so paging and re-sorting
    // work for a search by filters alone.
    m_filterMode = true;
    startAnew();
}

void SearchBloc::onOrderChanged(const QString &orderBy)
{
    // Stored even when there is nothing to search yet, so a query typed later uses the chosen
    // order.
    m_filters.orderBy = orderBy;
    if (hasSearch())
        startAnew();
}

void SearchBloc::onLoadMore()
{
    // After a failed first page none of these conditions holds, so load-more retries: m_pages is
    // still 0 and page 1 is requested again.
    if (m_ended || !hasSearch() || m_running || state().kind() == Kind::SearchLoading)
        return;
    emitWithPosts(SearchState::success(m_posts, true, true));
    fetch(false);
}

QCoro::Task<> SearchBloc::fetch(bool anew)
{
    // Taken before the wait because the object may be destroyed during it. After resuming, only
    // locals may be touched until this guard has been checked.
    const auto alive = this->alive();
    if (anew)
        cancelCurrent();
    QPointer<CancelToken> token = new CancelToken(this);
    m_token = token;
    m_running = true;

    const QString query = m_query;
    // m_pages grows only on success, so a page that failed is requested again under the same
    // number.
    const int page = m_pages + 1;
    SearchOptions options = optionsOf(m_filters);
    const auto result = co_await m_repository->search(query, token, page, std::move(options));

    const bool cancelled = !token || token->isCancelled();
    if (token)
        token->deleteLater();
    if (!alive)
        co_return;
    // The extra test on the token matters because two null pointers compare equal: after a reset
    // and a deleted token, the answer would otherwise pass as current.
    const bool current = m_token == token && token;
    if (cancelled || !current) {
        // Overtaken: a newer search owns the results, the page count and the running mark.
        if (current)
            m_running = false;
        co_return;
    }
    m_running = false;

    if (result.isError()) {
        // A failed later page keeps the titles already shown and leaves hasMore set, so scrolling
        // can ask again. A failure with nothing to show becomes an error state.
        if (!anew && !m_posts.isEmpty())
            emitWithPosts(SearchState::success(m_posts, !m_ended, false));
        else
            emitWithPosts(SearchState::error(result.message()));
        co_return;
    }

    const QList<Post> list = result.data().value_or(QList<Post>{});
    if (anew) {
        m_posts = list;
        for (const Post &post : list)
            m_ids.insert(post.id());
    } else {
        // Results can shift between requests, so a page may repeat known titles. Of 10 titles with
        // 4 known, 6 are appended and paging goes on; if all 10 are known, it ends although the
        // page was full.
        bool anyNew = false;
        for (const Post &post : list) {
            if (m_ids.contains(post.id()))
                continue;
            m_ids.insert(post.id());
            m_posts.append(post);
            anyNew = true;
        }
        if (!anyNew)
            m_ended = true;
    }
    ++m_pages;
    // Judged by the titles received, not by those that were new: 9 received ends the search, 10
    // with a single new one does not.
    if (list.size() < kFullPage)
        m_ended = true;
    emitWithPosts(SearchState::success(m_posts, !m_ended, false));
}
