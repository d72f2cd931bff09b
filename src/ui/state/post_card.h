#pragma once

// What the title cards show: the card title, the genre line, the year, whether the hover
// details exist, and the progress card's bar and remaining time. The views read them through the
// `Cards` singleton (PostCardRules); the free functions are the rules themselves.

#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace cards {

// Genre names shown on a card.
inline constexpr int kCardGenreCount = 2;

// `faTitle`, or `title` when that is empty.
QString cardTitle(const Post &post);
// The first `limit` genre names of the post found in `genres` (unknown ids and empty names
// skipped), joined with "، ".
QString genreLabel(const Post &post, const QList<Genre> &genres, int limit = kCardGenreCount);
// The release year as shown: empty when the post has none ("0" is never shown).
QString shownYear(const Post &post);
// The hover details exist when there is a summary or a year to show.
bool hasHoverDetails(const Post &post);
// A wide picture: `bgThumbnail`, or `thumbnail` when that is empty.
QString widePicture(const Post &post);
// The progress bar's fill: the percentage over 100, clamped to 0..1 (0 for a value that is no
// number).
double watchProgress(double percentage);
// "<remaining> مانده", or empty when the service gave no remaining time.
QString remainingText(const QString &remainingTime);

} // namespace cards

// The card rules for the views, as the QML singleton `Cards`. Genre names come from
// TempDb.genres as it is when a card asks.
class PostCardRules : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // For a Post: {title, genreLabel, year, hasHoverDetails}. Empty texts for anything else.
    Q_INVOKABLE QVariantMap card(const QVariant &post) const;
    // For a PlayStatus: {post, title, picture, progress, remaining}.
    Q_INVOKABLE QVariantMap watching(const QVariant &playStatus) const;
};
