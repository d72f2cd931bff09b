#pragma once

// The full record of a title, with its files, votes, cast and related titles.

#include "data/remote/model/record_field.h"
#include "like_info.h"
#include "metadata.h"
#include "movie_download_box.h"
#include "post.h"
#include "series_download_box.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class PostDetails
{
    Q_GADGET
public:
    using OptionalBox = std::optional<MovieDownloadBox>;
    using OptionalSeasons = std::optional<QList<Season>>;
    using OptionalLikeInfo = std::optional<LikeInfo>;
    using OptionalText = std::optional<QString>;

private:
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, title)
    VELMORA_PROPERTY(QString, faTitle)
    // The title's web page address.
    VELMORA_PROPERTY(QString, link)
    VELMORA_PROPERTY(QString, bgThumbnail)
    VELMORA_PROPERTY(QString, imdbRate)
    VELMORA_PROPERTY(qint64, imdbVotes)
    VELMORA_PROPERTY(bool, hasDubbed)
    VELMORA_PROPERTY(bool, hasSubtitle)
    VELMORA_PROPERTY(QString, summary)
    VELMORA_PROPERTY(QString, postType)
    // A film's files; none when the service sent none.
    VELMORA_FIELD(OptionalBox, moviesDlbox)
    // A series' seasons; none when the service sent none.
    VELMORA_FIELD(OptionalSeasons, seriesDlbox)
    VELMORA_FIELD(OptionalLikeInfo, likeInfo)
    VELMORA_PROPERTY(bool, isInWatchlist)
    // Cast and crew.
    VELMORA_FIELD(QList<Metadata>, agents)
    VELMORA_FIELD(QList<Post>, relatedPosts)
    // The user's watch status of the title.
    VELMORA_PROPERTY(QString, watchStatus)
    VELMORA_PROPERTY(qint64, watchSeasonId)
    VELMORA_PROPERTY(qint64, watchEpisodeId)
    // The user's own vote ("like" or "dislike"), none when not voted.
    VELMORA_FIELD(OptionalText, userRate)
    // Running time in seconds.
    VELMORA_PROPERTY(qint64, time)
    VELMORA_FIELD(QList<qint64>, genresId)
    // "series" for a series.
    VELMORA_PROPERTY(QString, type)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(QString getTime READ getTime CONSTANT)

public:
    static PostDetails fromJson(const QJsonObject &obj);

    // Whether `type` is exactly "series".
    bool isSeries() const;
    // Whole minutes of the running time followed by " دقیقه".
    QString getTime() const;

    // Copies with the fields that the title page changes after a successful request.
    PostDetails withVote(const LikeInfo &likeInfo, const QString &userRate) const;
    PostDetails withInWatchlist(bool isInWatchlist) const;
    PostDetails withWatchStatus(const QString &status, qint64 seasonId, qint64 episodeId) const;

    bool operator==(const PostDetails &) const = default;
};
