#pragma once

// States of PostDetailsBloc: PostDetailsInitial until the page's first load, then a
// PostDetailsViewState replaced whole on every change.
//
// Failures are one-shot messages: each failure of a kind raises that kind's counter, so the page
// shows every failure once when it appears, a repeated message as well as a new one, and a stale
// message of one kind never stands in for a fresh failure of another.

#include "repository/video_repository.h" // WatchData, the rows the repository hands out
#include "data/remote/model/comment/comment.h"
#include "data/remote/model/videos/post.h"
#include "data/remote/model/videos/post_details.h"

#include <QList>
#include <QString>
#include <optional>

struct PostDetailsViewState
{
    Post post;                          // the card the page was opened with; never replaced
    std::optional<PostDetails> details; // the full record
    bool isDetailsLoading = false;
    std::optional<QString> detailsError;

    QList<Comment> comments; // every comment loaded, top-level and replies, in arrival order
    int commentsPage = 0;    // the last page loaded; 0 when none
    bool hasMoreComments = false;
    bool isCommentsLoading = false;
    bool isLoadingMoreComments = false;
    bool isSubmittingComment = false;
    std::optional<QString> commentError;
    int commentErrorCount = 0;  // failed posts so far
    int commentPostedCount = 0; // accepted posts so far (the composer empties on each)

    std::optional<QString> likeActionLoading; // the vote being sent
    std::optional<QString> likeError;
    int likeErrorCount = 0;

    bool isWatchlistLoading = false;
    std::optional<QString> watchlistError;
    int watchlistErrorCount = 0;

    bool isWatchStatusLoading = false;
    std::optional<QString> watchStatusError;
    int watchStatusErrorCount = 0;
    int watchStatusSavedTick = 0; // successful watch-status saves so far

    std::optional<WatchData> continueWatchData; // what continue watching would resume
};

class PostDetailsState
{
public:
    enum class Kind { PostDetailsInitial, PostDetailsViewState };

    static PostDetailsState initial() { return {}; }
    static PostDetailsState view(PostDetailsViewState v)
    {
        PostDetailsState s;
        s.m_view = std::move(v);
        return s;
    }

    Kind kind() const { return m_view ? Kind::PostDetailsViewState : Kind::PostDetailsInitial; }
    bool isView() const { return m_view.has_value(); }
    // The view state; only when isView().
    const PostDetailsViewState &viewState() const { return *m_view; }

private:
    std::optional<PostDetailsViewState> m_view;
};
