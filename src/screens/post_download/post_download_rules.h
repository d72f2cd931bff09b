#pragma once

// The download chooser's own rules (its filters, cards and texts are the stream choosers' rules):
// the request handed to the download manager, an episode's missing fields taken from its group,
// which file of an episode each quality group offers, which group the bulk actions use, and the
// texts of those choices. Pure functions of the media-link records.

#include "data/remote/model/videos/movie_info.h"
#include "data/remote/model/videos/movie_type.h"
#include "data/remote/model/videos/series_download_box.h"

#include <QList>
#include <QString>
#include <optional>

namespace post_download {

// The answer of the download-or-copy dialog.
enum class DownloadOrCopyAction { download, copy };

// One file to queue: what the download manager's enqueue takes.
struct DownloadRequest
{
    QString url;
    QString title;
    qint64 postId = 0;
    QString posterUrl;
    QString quality;
    QString sizeLabel;
    bool operator==(const DownloadRequest &) const = default;
};

// Where a queued file belongs: the title's text, poster and id, and for an episode the season's
// name and the episode's number.
struct RequestOrigin
{
    QString title;
    qint64 postId = 0;
    QString posterUrl;
    std::optional<QString> seasonName;
    std::optional<int> episodeNumber;
};

// The title joined by " - " with "فصل " and the season's name (when not empty) and, for an
// episode, "قسمت " and the file's trimmed name or, failing that, its number.
QString requestTitle(const MovieInfo &file, const RequestOrigin &origin);
// The file's quality, with " - " and the encoder when there is one.
QString requestQuality(const MovieInfo &file);
DownloadRequest downloadRequest(const MovieInfo &file, const RequestOrigin &origin);

// The episode with each of quality, main quality, quality code, subtitle types, encoder and size
// that it leaves empty taken from the group ("encoders" standing in for the encoder).
MovieInfo enrichedFromGroup(const MovieInfo &episode, const QualityInfo &group);

// The quality groups of a version type in a season that match the quality (all of them for
// none), ordered by the numeric key of their quality label, highest first (equals keep their
// order).
QList<QualityInfo> typeGroups(const SeriesDownloadBox &box, MovieType type, const std::optional<QString> &quality);

// "کیفیت " and the quality label, then " · " and the encoder and " · " and the size, each when
// not empty; each value isolated (its own direction kept in right-to-left text).
QString choiceLabel(const QString &qualityLabel, const QString &encoder, const QString &size);

// One file to choose from: enriched from its group, with its menu text.
struct FileOption
{
    MovieInfo file;
    QString label;
};
// What each group offers for a tile's entry: the first episode of the same trimmed name, or for an
// unnamed entry the episode at `sourcePosition` (zero-based) when that one is unnamed too; only
// those with a link.
QList<FileOption> episodeFileOptions(const QList<QualityInfo> &groups, const MovieInfo &entry, int sourcePosition);

// Where each tile of a shown group comes from, as a zero-based position in its own group: the
// tile's position, except in a group merged from several, whose unnamed episodes follow the named
// ones and stand for the positions at which some merged group has an unnamed episode.
QList<int> tileSourcePositions(const QualityInfo &shown, const QList<QualityInfo> &mergedFrom);

// The groups the bulk actions can use: those with at least one episode with a link, with their
// menu texts (group fields: label, encoders, size). Positions are into `groups`.
struct GroupOption
{
    int index = 0;
    QString label;
    bool operator==(const GroupOption &) const = default;
};
QList<GroupOption> bulkGroupOptions(const QList<QualityInfo> &groups);

// "دانلود تمامی لینک ها": each episode of the group with a link (after enrichment), numbered from 1
// by its position in the group.
QList<DownloadRequest> groupRequests(const QualityInfo &group, const RequestOrigin &origin);
// "کپی تمامی لینک ها": the group's non-empty links, one per line.
QString groupLinksText(const QualityInfo &group);

// Texts.
QString chooserTitle();
QString emptyText();
QString seasonEmptyText();
QString downloadOrCopyQuestion();
QString linkCopiedText();
QString allLinksCopiedText();
// "N قسمت به دانلود اضافه شد".
QString episodesQueuedText(int count);

} // namespace post_download
