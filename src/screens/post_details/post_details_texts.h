#pragma once

// The title page's texts and small rules, kept out of the views: the rating and vote count, the
// running time, cast roles, the comment threads, and the watch-status dialog's choices.

#include "data/remote/model/comment/comment.h"
#include "data/remote/model/videos/post_details.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace post_details_texts {

// A vote count: as it is below 1000, in thousands with one decimal below 10 thousand ("1.2k"),
// whole thousands from there on ("16k").
QString votesText(qint64 votes);
// What follows the rating: "/10", or "/10  (" + votes + ")" when there is at least one vote.
QString ratingSuffix(qint64 votes);
// A cast member's role: "بازیگر", "کارگردان", the type itself, or nothing.
QString roleLabel(const QString &type);
// Whether a cast member opens a listing: a positive id and a type that is not blank.
bool castClickable(qint64 id, const QString &type);

// The comment threads: top-level comments (parent 0) in the order loaded, each with the replies
// whose parent it is; replies to anything else are not shown.
struct CommentThread
{
    Comment comment;
    QList<Comment> replies;
};
QList<CommentThread> commentThreads(const QList<Comment> &comments);

// The watch statuses, in menu order: "not_watched", "watching", "watched".
QStringList watchStatusValues();
QString watchStatusLabel(const QString &value); // the first label for any other value
// A season number (from 1) kept inside 1..seasonCount (1 when there are no seasons).
int clampSeason(qint64 season, int seasonCount);
// The episodes of a season (number from 1): its box's count, or 1 when that is 0 or there are none.
int episodeCount(const PostDetails &details, int season);
int clampEpisode(qint64 episode, int count);

} // namespace post_details_texts
