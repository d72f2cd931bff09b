#pragma once

// Events of PostDetailsBloc.

#include "repository/video_repository.h" // WatchData, the rows the repository hands out
#include "data/remote/model/videos/post.h"

#include <QString>
#include <variant>

// Sent once when the page opens, with the card the page was opened with.
struct LoadPostDetailsEvent
{
    Post post;
};
struct LoadMoreCommentsEvent
{
    qint64 postId = 0;
};
struct SubmitCommentEvent
{
    qint64 postId = 0;
    QString comment;
};
// action: "like" or "dislike".
struct LikePostEvent
{
    qint64 postId = 0;
    QString action;
};
struct ToggleWatchlistEvent
{
    qint64 postId = 0;
};
// season and episode count from 1, or are 0 when they do not apply.
struct SaveWatchStatusEvent
{
    qint64 postId = 0;
    QString status;
    qint64 season = 0;
    qint64 episode = 0;
};
// Reads the stored progress again (after the player closed).
struct RefreshContinueWatchEvent
{
    qint64 postId = 0;
};
// The progress recorded when playback starts, before the player stored any.
struct SetContinueWatchEvent
{
    WatchData watchData;
};

using PostDetailsEvent = std::variant<LoadPostDetailsEvent, LoadMoreCommentsEvent, SubmitCommentEvent, LikePostEvent,
                                      ToggleWatchlistEvent, SaveWatchStatusEvent, RefreshContinueWatchEvent,
                                      SetContinueWatchEvent>;
