#pragma once

// A series' files: a list of seasons, each with one box whose version types hold quality groups,
// each group holding one entry per episode.
//
// Episode indexes are positions in the season's canonical episode list of a type; quality indexes
// are positions in the list of entries that one episode has across the quality groups.

#include "data/remote/model/record_field.h"
#include "movie_info.h"
#include "movie_type.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <array>

class SeriesDownloadBox
{
public:
    // The keys "subtitle", "dubbed", "native" and "screen", each a list of quality group objects;
    // absent or null gives an empty list.
    static SeriesDownloadBox fromJson(const QJsonObject &obj);

    // The quality groups of one version type, in the service's order.
    const QList<QualityInfo> &groups(MovieType type) const;

    // The distinct trimmed non-empty episode names of the type (first occurrence wins), ordered by
    // numeric key and then by text.
    QStringList canonicalEpisodeNames(MovieType type) const;
    // The number of episodes of the season: per type the number of canonical names, or when there
    // are none the longest group; the largest over the four types.
    int getEpisodesCount() const;
    // The episode index of an entry by its trimmed name; -1 when the name is empty or unknown.
    int indexOfEpisode(MovieType type, const MovieInfo &episode) const;
    // The entries of one episode across the quality groups, at most one per group: by canonical
    // name when that finds any, else by position. Empty for a negative or unknown index.
    QList<MovieInfo> episodeEntries(MovieType type, int episodeIndex) const;
    // Quality, " - ", encoder of each entry of the episode.
    QStringList getAllQualities(MovieType type, int episodeIndex) const;
    // The quality code of each entry of the episode.
    QStringList getAllQualityCodes(MovieType type, int episodeIndex) const;
    // Quality and quality code of the chosen entry; two empty texts when there is no such entry.
    QStringList getEpisodeInfo(MovieType type, int episodeIndex, int qualityIndex) const;
    // The chosen entry's link; a quality index of -1 means the default with preference "all". The
    // empty text when there is no such entry.
    QString getLink(MovieType type, int episodeIndex, int qualityIndex) const;
    // The name of the entry that the default quality with preference "all" selects; the empty text
    // when the episode has no entry.
    QString getName(MovieType type, int episodeIndex) const;
    // defaultStreamQualityIndex over the episode's entries.
    int getDefaultQualityIndex(MovieType type, int episodeIndex, int preference) const;

    // One group whose episodes join those of several groups: ranked by the numeric key of their
    // quality labels (highest first), named episodes by name, unnamed ones by position, a stored
    // episode without link replaced by one with a link. Fields of the highest-ranked group.
    // Throws std::invalid_argument for an empty list.
    static QualityInfo mergeEpisodesAcrossQualities(const QList<QualityInfo> &groups);

    bool operator==(const SeriesDownloadBox &) const = default;

private:
    std::array<QList<QualityInfo>, 4> m_lists;
};

class Season
{
    Q_GADGET
    VELMORA_PROPERTY(QString, name)
    VELMORA_FIELD(SeriesDownloadBox, items)

public:
    // "name" (text) and "items" (an object read as a box; absent or null gives an empty box).
    static Season fromJson(const QJsonObject &obj);

    bool operator==(const Season &) const = default;
};
