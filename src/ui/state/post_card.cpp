/*
 * Turns a Post or PlayStatus into the ready-made texts and numbers a title card displays. The
 * functions in the cards namespace each decide one value, and the two PostCardRules methods unpack
 * the variant from QML and gather those values into a map. They keep no state, but card() reads
 * TempDb::genres, so its genre line depends on that list at the time of the call.
 */
#include "state/post_card.h"

#include "data/local/temp_db.h"

#include <algorithm>
#include <cmath>

namespace cards {

QString cardTitle(const Post &post)
{
    return post.faTitle().isEmpty() ? post.title() : post.faTitle();
}

QString genreLabel(const Post &post, const QList<Genre> &genres, int limit)
{
    return genreLabels(post.genresId(), genres, limit).join(QStringLiteral("، "));
}

QString shownYear(const Post &post)
{
    const QString year = post.releaseYear();
    return year == QLatin1String("0") ? QString() : year;
}

bool hasHoverDetails(const Post &post)
{
    return !post.summary().isEmpty() || !shownYear(post).isEmpty();
}

QString widePicture(const Post &post)
{
    return post.bgThumbnail().isEmpty() ? post.thumbnail() : post.bgThumbnail();
}

// NaN must be caught first, since its comparisons are all false and clamp would hand it back. 42
// gives 0.42, 130 gives 1 and -5 gives 0.
double watchProgress(double percentage)
{
    if (std::isnan(percentage))
        return 0;
    return std::clamp(percentage / 100.0, 0.0, 1.0);
}

QString remainingText(const QString &remainingTime)
{
    return remainingTime.isEmpty() ? QString() : remainingTime + QStringLiteral(" مانده");
}

} // namespace cards

QVariantMap PostCardRules::card(const QVariant &value) const
{
    // Only a variant holding exactly a Post is unpacked; anything else, null included, becomes a
    // default Post, so the map always has the same keys.
    const Post post = value.metaType() == QMetaType::fromType<Post>() ? value.value<Post>() : Post();
    return {
        {QStringLiteral("title"), cards::cardTitle(post)},
        {QStringLiteral("genreLabel"), cards::genreLabel(post, TempDb::genres)},
        {QStringLiteral("year"), cards::shownYear(post)},
        {QStringLiteral("hasHoverDetails"), cards::hasHoverDetails(post)},
    };
}

QVariantMap PostCardRules::watching(const QVariant &value) const
{
    const PlayStatus status = value.metaType() == QMetaType::fromType<PlayStatus>() ? value.value<PlayStatus>() : PlayStatus();
    // The post itself goes along, so the view can hand it on, for instance to card().
    return {
        {QStringLiteral("post"), QVariant::fromValue(status.post())},
        {QStringLiteral("title"), cards::cardTitle(status.post())},
        {QStringLiteral("picture"), cards::widePicture(status.post())},
        {QStringLiteral("progress"), cards::watchProgress(status.watchPercentage())},
        {QStringLiteral("remaining"), cards::remainingText(status.remainingTime())},
    };
}
