#pragma once

// The state of one title page: the full record, the comments and the stored progress, loaded at
// once when the page opens, and the page's write actions (votes, watchlist, watch status,
// comments, more comments, the continue-watching progress).
//
// Handlers run concurrently; each one, after every wait, builds on the state current then (so an
// answer never undoes what another action changed meanwhile), and nothing is emitted after
// close(). The loading flags keep two requests of one kind from overlapping.

#include "common/bloc.h"
#include "post_details_event.h"
#include "post_details_state.h"

#include <QCoroTask>

class VideoRepository;

class PostDetailsBloc : public Bloc<PostDetailsState>
{
    Q_OBJECT

public:
    explicit PostDetailsBloc(VideoRepository *repository, QObject *parent = nullptr);

    void add(PostDetailsEvent event);

    // The current view state, or null before the first load.
    const PostDetailsViewState *view() const { return state().isView() ? &state().viewState() : nullptr; }

private:
    QCoro::Task<> onLoad(Post post);
    QCoro::Task<> onLoadMoreComments(qint64 postId);
    QCoro::Task<> onSubmitComment(qint64 postId, QString comment);
    QCoro::Task<> onLikePost(qint64 postId, QString action);
    QCoro::Task<> onToggleWatchlist(qint64 postId);
    QCoro::Task<> onSaveWatchStatus(SaveWatchStatusEvent event);
    QCoro::Task<> onRefreshContinueWatch(qint64 postId);
    void onSetContinueWatch(WatchData watchData);

    void emitView(PostDetailsViewState view);

    VideoRepository *m_repository;
};
