/*
 * Reads a series' files from JSON and answers questions about one episode across its quality
 * groups. Calls that take an episode index go through episodeEntries, which turns the index into a
 * name by way of canonicalEpisodeNames and gathers the matching entry of the groups; a quality
 * index then counts within that gathered list. Nothing is cached, so the name list is built anew
 * for each lookup. The merge works on the list it is given and reads no box.
 */
#include "series_download_box.h"

#include "common/json.h"
#include "data/local/playback_quality_prefs.h"
#include "media_links.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <stdexcept>

SeriesDownloadBox SeriesDownloadBox::fromJson(const QJsonObject &obj)
{
    SeriesDownloadBox box;
    for (MovieType t : {MovieType::subtitle, MovieType::dubbed, MovieType::native_, MovieType::screen})
        box.m_lists[movieTypeIndex(t)] = json::objectList<QualityInfo>(obj, movieTypeJsonKey(t));
    return box;
}

const QList<QualityInfo> &SeriesDownloadBox::groups(MovieType type) const
{
    return m_lists[movieTypeIndex(type)];
}

// A name counts once however many groups carry it: "E1", " E2 " in one group and "E2", "" in the
// next give "E1", "E2". Entries without a name leave no trace, so a position here can differ from
// a position in a group.
QStringList SeriesDownloadBox::canonicalEpisodeNames(MovieType type) const
{
    QStringList names;
    QSet<QString> seen;
    for (const QualityInfo &g : groups(type)) {
        for (const MovieInfo &e : g.episodes()) {
            QString name = e.name().trimmed();
            if (name.isEmpty() || seen.contains(name))
                continue;
            // The set takes its copy before the move below gives the text away.
            seen.insert(name);
            names.append(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), numericKeyLess);
    return names;
}

// Unnamed entries count only where a type has no names at all. With ten dubbed names and unnamed
// subtitle groups of 12 and 8 entries, the result is 12.
int SeriesDownloadBox::getEpisodesCount() const
{
    qsizetype best = 0;
    for (MovieType t : {MovieType::dubbed, MovieType::subtitle, MovieType::screen, MovieType::native_}) {
        qsizetype count = canonicalEpisodeNames(t).size();
        if (count == 0) {
            for (const QualityInfo &g : groups(t))
                count = std::max(count, g.episodes().size());
        }
        best = std::max(best, count);
    }
    return static_cast<int>(best);
}

int SeriesDownloadBox::indexOfEpisode(MovieType type, const MovieInfo &episode) const
{
    const QString name = episode.name().trimmed();
    if (name.isEmpty())
        return -1;
    return static_cast<int>(canonicalEpisodeNames(type).indexOf(name));
}

// With names "1", "2", "3", index 2 means "3": a group holding only "1" and "3" gives its second
// entry, where a lookup by position would find nothing. A group without the episode is skipped, so
// a quality index is a position in this result, not in groups.
QList<MovieInfo> SeriesDownloadBox::episodeEntries(MovieType type, int episodeIndex) const
{
    QList<MovieInfo> out;
    if (episodeIndex < 0)
        return out;
    const auto &list = groups(type);
    const QStringList names = canonicalEpisodeNames(type);
    if (episodeIndex < names.size()) {
        const QString &name = names.at(episodeIndex);
        for (const QualityInfo &g : list) {
            for (const MovieInfo &e : g.episodes()) {
                if (e.name().trimmed() == name) {
                    out.append(e);
                    break;
                }
            }
        }
        if (!out.isEmpty())
            return out;
    }
    // Reached when the index lies past the names, as in a type whose entries are all unnamed.
    for (const QualityInfo &g : list) {
        if (g.episodes().size() > episodeIndex)
            out.append(g.episodes().at(episodeIndex));
    }
    return out;
}

// Uses the same entries in the same order as the codes and links, so one quality index fits them
// all.
QStringList SeriesDownloadBox::getAllQualities(MovieType type, int episodeIndex) const
{
    QStringList out;
    for (const MovieInfo &e : episodeEntries(type, episodeIndex))
        out.append(e.quality() + QStringLiteral(" - ") + e.encoder());
    return out;
}

QStringList SeriesDownloadBox::getAllQualityCodes(MovieType type, int episodeIndex) const
{
    QStringList out;
    for (const MovieInfo &e : episodeEntries(type, episodeIndex))
        out.append(e.qualityCode());
    return out;
}

QStringList SeriesDownloadBox::getEpisodeInfo(MovieType type, int episodeIndex, int qualityIndex) const
{
    const QList<MovieInfo> entries = episodeEntries(type, episodeIndex);
    if (qualityIndex < 0 || qualityIndex >= entries.size())
        return {QString(), QString()};
    const MovieInfo &e = entries.at(qualityIndex);
    return {e.quality(), e.qualityCode()};
}

QString SeriesDownloadBox::getLink(MovieType type, int episodeIndex, int qualityIndex) const
{
    const QList<MovieInfo> entries = episodeEntries(type, episodeIndex);
    // Resolved before the range check, so an episode without entries still ends in the empty text.
    if (qualityIndex == -1)
        qualityIndex = defaultStreamQualityIndex(entries, PlaybackQualityPrefs::all);
    if (qualityIndex < 0 || qualityIndex >= entries.size())
        return {};
    return entries.at(qualityIndex).link();
}

QString SeriesDownloadBox::getName(MovieType type, int episodeIndex) const
{
    const QList<MovieInfo> entries = episodeEntries(type, episodeIndex);
    if (entries.isEmpty())
        return {};
    return entries.at(defaultStreamQualityIndex(entries, PlaybackQualityPrefs::all)).name();
}

int SeriesDownloadBox::getDefaultQualityIndex(MovieType type, int episodeIndex, int preference) const
{
    return defaultStreamQualityIndex(episodeEntries(type, episodeIndex), preference);
}

namespace {

// Episodes offered under keys: a new key is stored and appended to the key order; a stored episode
// without link gives way to an offered one with a link.
template <typename Key>
struct Offers
{
    QList<Key> order;
    QHash<Key, MovieInfo> stored;

    // The first offer stays unless it has no link, so callers offer in order of preference. A
    // replacement keeps the key's place in the order, which therefore holds each key once.
    void offer(const Key &key, const MovieInfo &episode)
    {
        auto it = stored.find(key);
        if (it == stored.end()) {
            stored.insert(key, episode);
            order.append(key);
        } else if (it->link().isEmpty() && !episode.link().isEmpty()) {
            *it = episode;
        }
    }
};

} // namespace

QualityInfo SeriesDownloadBox::mergeEpisodesAcrossQualities(const QList<QualityInfo> &groups)
{
    if (groups.isEmpty())
        throw std::invalid_argument("qualities must not be empty");
    // A single group comes back untouched: repeated names stay and its episodes are not reordered.
    if (groups.size() == 1)
        return groups.first();

    struct Ranked
    {
        qint64 rank;
        const QualityInfo *group;
    };
    QList<Ranked> ranked;
    ranked.reserve(groups.size());
    for (const QualityInfo &g : groups)
        ranked.append({numericKey(qualityLabel(g)), &g});
    // Stable, so groups of equal rank keep the order they came in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked &a, const Ranked &b) { return a.rank > b.rank; });

    // Named episodes and unnamed ones (by position) are kept apart, so a name can never collide
    // with a position.
    Offers<QString> named;
    qsizetype longest = 0;
    // Highest rank first: if the group of rank 1080 has "E1" without a link and that of rank 720
    // has it with one, the 720 entry is taken; with links in both, 1080 wins.
    for (const Ranked &r : ranked) {
        longest = std::max(longest, r.group->episodes().size());
        for (const MovieInfo &e : r.group->episodes()) {
            const QString name = e.name().trimmed();
            if (!name.isEmpty())
                named.offer(name, e);
        }
    }

    Offers<qsizetype> unnamed;
    // Position k counts named entries too: in "", "E2", "" the unnamed ones sit at 0 and 2. For
    // each position the highest-ranked entry with a link wins, else the highest-ranked one.
    for (qsizetype k = 0; k < longest; ++k) {
        const MovieInfo *firstAny = nullptr;
        const MovieInfo *firstLinked = nullptr;
        for (const Ranked &r : ranked) {
            const auto &eps = r.group->episodes();
            if (k >= eps.size() || !eps.at(k).name().trimmed().isEmpty())
                continue;
            if (!firstAny)
                firstAny = &eps.at(k);
            if (!eps.at(k).link().isEmpty()) {
                firstLinked = &eps.at(k);
                break;
            }
        }
        if (const MovieInfo *chosen = firstLinked ? firstLinked : firstAny)
            unnamed.offer(k, *chosen);
    }

    QList<QString> namedOrder = named.order;
    std::stable_sort(namedOrder.begin(), namedOrder.end(), numericKeyLess);

    // Named episodes come first, so an unnamed one can end up at another position than it had in
    // its group.
    QList<MovieInfo> episodes;
    episodes.reserve(namedOrder.size() + unnamed.order.size());
    for (const QString &key : namedOrder)
        episodes.append(named.stored.value(key));
    for (qsizetype k : unnamed.order) // already ascending
        episodes.append(unnamed.stored.value(k));

    return QualityInfo::withEpisodes(*ranked.first().group, std::move(episodes));
}

Season Season::fromJson(const QJsonObject &obj)
{
    Season s;
    s.m_name = json::text(obj, u"name");
    s.m_items = SeriesDownloadBox::fromJson(json::object(obj, u"items"));
    return s;
}
