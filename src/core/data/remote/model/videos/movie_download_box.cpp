/*
 * Sorts a film's files into four lists by version type and answers questions about them by type
 * and position. The lists are filled once from JSON, and the other methods reach a type's files
 * through items(), so a position means the same file in each of them.
 */
#include "movie_download_box.h"

#include "common/json.h"
#include "media_links.h"

MovieDownloadBox MovieDownloadBox::fromJson(const QJsonObject &obj)
{
    MovieDownloadBox box;
    // The order here differs from the enum's, but each list lands in the slot given by
    // movieTypeIndex, so items() finds it whatever order the loop uses.
    for (MovieType t : {MovieType::subtitle, MovieType::dubbed, MovieType::native_, MovieType::screen})
        box.m_lists[movieTypeIndex(t)] = json::objectList<MovieInfo>(obj, movieTypeJsonKey(t));
    return box;
}

const QList<MovieInfo> &MovieDownloadBox::items(MovieType type) const
{
    // There is no bounds check: the type must be one of the four enumerators.
    return m_lists[movieTypeIndex(type)];
}

bool MovieDownloadBox::isEmpty() const
{
    for (const auto &l : m_lists) {
        if (!l.isEmpty())
            return false;
    }
    return true;
}

// Keeps one entry per file, duplicates included, so a position in the result can be passed on as
// the index of getLink and getItemInfo.
QStringList MovieDownloadBox::getQualities(MovieType type) const
{
    QStringList out;
    const auto &list = items(type);
    out.reserve(list.size());
    for (const MovieInfo &m : list)
        out.append(m.quality() + QStringLiteral(" - ") + m.encoder());
    return out;
}

QString MovieDownloadBox::getLink(MovieType type, int index) const
{
    const auto &list = items(type);
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index).link();
}

QStringList MovieDownloadBox::getItemInfo(MovieType type, int index) const
{
    const auto &list = items(type);
    // Keeps the three-entry shape of a normal answer, so reading entries 0 to 2 stays valid for a
    // bad index.
    if (index < 0 || index >= list.size())
        return {QString(), QString(), QString()};
    const MovieInfo &m = list.at(index);
    return {m.quality(), m.qualityCode(), m.encoder()};
}

int MovieDownloadBox::getDefaultQualityIndex(MovieType type, int preference) const
{
    return defaultStreamQualityIndex(items(type), preference);
}
