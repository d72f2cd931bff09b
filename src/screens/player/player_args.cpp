/*
 * Builds the arguments for a downloaded file by filling a small JSON record and parsing it with
 * PostDetails::fromJson, so the player receives the same kind of title object as for a stream.
 */
#include "player_args.h"

#include <QJsonObject>

PlayerArgs PlayerArgs::localFile(const QString &filePath, const QString &thumbnailUrl, const QString &title)
{
    const QJsonObject record{
        {QStringLiteral("id"), 0},
        {QStringLiteral("title"), title},
        {QStringLiteral("fa_title"), title},
        {QStringLiteral("bg_thumbnail"), thumbnailUrl},
        {QStringLiteral("type"), QStringLiteral("movies")},
        {QStringLiteral("post_type"), QStringLiteral("movies")},
        {QStringLiteral("watch_season_id"), 1},
        {QStringLiteral("watch_episode_id"), 1},
    };
    PlayerArgs args;
    args.postDetails = PostDetails::fromJson(record);
    args.movieType = MovieType::subtitle;
    args.seasonIndex = 0;
    args.episodeIndex = 0;
    // With a non-empty path isLocalPlayback() becomes true.
    args.filePath = filePath;
    args.autoResume = false;
    return args;
}
