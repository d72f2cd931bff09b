/*
 * Turns media-link records into what the download chooser shows and queues. Quality groups are
 * filtered and sorted first, then offered either file by file for one episode or whole for the
 * bulk actions. Both routes pass an episode through enrichedFromGroup, so its blank fields are
 * filled before a label or a request is built from it. An episode without a link is dropped on
 * both routes. The functions keep no state between calls; what they return depends on their
 * arguments.
 */
#include "post_download_rules.h"

#include "data/remote/model/videos/media_links.h"
#include "stream_choice/stream_choice_rules.h"

#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace post_download {

namespace {

const QString separator = QStringLiteral(" - ");

QString orElse(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// False for a group with no episodes as well as for one whose links are all empty, so neither
// reaches the bulk menu.
bool hasLinkedEpisode(const QualityInfo &group)
{
    return std::any_of(group.episodes().cbegin(), group.episodes().cend(),
                       [](const MovieInfo &e) { return !e.link().isEmpty(); });
}

} // namespace

QString requestTitle(const MovieInfo &file, const RequestOrigin &origin)
{
    // The title comes first even when the other parts are missing. With season name "2", episode
    // number 5 and a blank file name, title "X" becomes "X - فصل 2 - قسمت 5"; with neither season
    // nor episode it stays "X".
    QStringList parts{origin.title};
    if (origin.seasonName && !origin.seasonName->isEmpty())
        parts.append(QStringLiteral("فصل ") + *origin.seasonName);
    // A film's file carries free text in its name: only an episode is named by it.
    if (origin.episodeNumber) {
        // Trimming comes before the emptiness test, so a name made of spaces falls back to the
        // number instead of leaving a bare "قسمت ".
        const QString name = file.name().trimmed();
        parts.append(QStringLiteral("قسمت ") + (name.isEmpty() ? QString::number(*origin.episodeNumber) : name));
    }
    return parts.join(separator);
}

QString requestQuality(const MovieInfo &file)
{
    return file.encoder().isEmpty() ? file.quality() : file.quality() + separator + file.encoder();
}

DownloadRequest downloadRequest(const MovieInfo &file, const RequestOrigin &origin)
{
    // The values are matched to DownloadRequest by position. Neighbouring fields such as poster,
    // quality and size are all strings, so reordering the struct would still compile and silently
    // swap them.
    return {file.link(), requestTitle(file, origin), origin.postId, origin.posterUrl, requestQuality(file), file.size()};
}

MovieInfo enrichedFromGroup(const MovieInfo &episode, const QualityInfo &group)
{
    // Name and link come from the episode alone: the name identifies it and the link is its own
    // file, so a group value must not replace them. The result is a new record built through the
    // JSON keys that MovieInfo reads; the episode passed in is unchanged.
    return MovieInfo::fromJson(QJsonObject{
        {QStringLiteral("name"), episode.name()},
        {QStringLiteral("link"), episode.link()},
        {QStringLiteral("quality"), orElse(episode.quality(), group.quality())},
        {QStringLiteral("main_quality"), orElse(episode.mainQuality(), group.mainQuality())},
        {QStringLiteral("quality_code"), orElse(episode.qualityCode(), group.qualityCode())},
        {QStringLiteral("subtitle_types"), orElse(episode.subtitleTypes(), group.subtitleTypes())},
        {QStringLiteral("encoder"), orElse(episode.encoder(), group.encoders())},
        {QStringLiteral("size"), orElse(episode.size(), group.size())},
    });
}

QList<QualityInfo> typeGroups(const SeriesDownloadBox &box, MovieType type, const std::optional<QString> &quality)
{
    QList<QualityInfo> groups;
    for (const QualityInfo &group : box.groups(type)) {
        // The filter compares the displayed label, not the raw quality field, so the caller has to
        // pass a label as qualityLabel produces it.
        if (!quality || qualityLabel(group) == *quality)
            groups.append(group);
    }
    // A stable sort is needed because different labels can share a numeric key; a plain sort could
    // shuffle those groups between calls. The strict ">" gives the descending order and keeps
    // equal keys equivalent, as the sort requires.
    std::stable_sort(groups.begin(), groups.end(), [](const QualityInfo &a, const QualityInfo &b) {
        return numericKey(qualityLabel(a)) > numericKey(qualityLabel(b));
    });
    return groups;
}

QString choiceLabel(const QString &qualityLabel, const QString &encoder, const QString &size)
{
    QString label = QStringLiteral("کیفیت ") + stream_choice::isolated(qualityLabel);
    // An empty part is skipped together with its dot, so a size without an encoder still gives one
    // separator and not two in a row.
    for (const QString &part : {encoder, size}) {
        if (!part.isEmpty())
            label += QStringLiteral(" · ") + stream_choice::isolated(part);
    }
    return label;
}

// Yields at most one option per group, in the order of the groups, so a list sorted by typeGroups
// gives a menu sorted the same way.
QList<FileOption> episodeFileOptions(const QList<QualityInfo> &groups, const MovieInfo &entry, int sourcePosition)
{
    const QString name = entry.name().trimmed();
    QList<FileOption> options;
    for (const QualityInfo &group : groups) {
        const QList<MovieInfo> &episodes = group.episodes();
        const MovieInfo *candidate = nullptr;
        if (!name.isEmpty()) {
            // The first episode with the name decides for the group. If it has no link, the group
            // offers nothing, and later episodes of the same name are not tried.
            const auto it = std::find_if(episodes.cbegin(), episodes.cend(),
                                         [&](const MovieInfo &e) { return e.name().trimmed() == name; });
            candidate = it == episodes.cend() ? nullptr : &*it;
        } else if (sourcePosition >= 0 && sourcePosition < episodes.size()
                   && episodes.at(sourcePosition).name().trimmed().isEmpty()) {
            // A named episode at that position is another episode (the merge keeps them apart).
            candidate = &episodes.at(sourcePosition);
        }
        // The link can be tested before enrichment because enrichment never supplies one.
        if (!candidate || candidate->link().isEmpty())
            continue;
        const MovieInfo file = enrichedFromGroup(*candidate, group);
        // The quality label is the group's, while encoder and size come from the enriched file, so
        // an episode's own values win over the group's in the menu text.
        options.append({file, choiceLabel(qualityLabel(group), file.encoder(), file.size())});
    }
    return options;
}

QList<int> tileSourcePositions(const QualityInfo &shown, const QList<QualityInfo> &mergedFrom)
{
    const QList<MovieInfo> &tiles = shown.episodes();
    QList<int> positions;
    positions.reserve(tiles.size());
    // With one source group or none, the tiles are that group's own episodes, so tile and source
    // positions coincide.
    if (mergedFrom.size() <= 1) {
        for (int i = 0; i < tiles.size(); ++i)
            positions.append(i);
        return positions;
    }
    // The positions at which some merged group has an unnamed episode, ascending: the merge keeps
    // one unnamed episode for each, after every named one.
    qsizetype longest = 0;
    for (const QualityInfo &g : mergedFrom)
        longest = std::max(longest, g.episodes().size());
    QList<int> unnamed;
    // Worked example: groups ["1", ""] and ["", "2", ""] have unnamed episodes at 0, 1 and 2. The
    // merged tiles "1", "2" and three unnamed ones then map to 0, 1, 0, 1, 2. The break counts a
    // position once even when several groups have an unnamed episode there.
    for (qsizetype k = 0; k < longest; ++k) {
        for (const QualityInfo &g : mergedFrom) {
            if (k < g.episodes().size() && g.episodes().at(k).name().trimmed().isEmpty()) {
                unnamed.append(int(k));
                break;
            }
        }
    }
    int nextUnnamed = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        const bool named = !tiles.at(i).name().trimmed().isEmpty();
        // The counter advances only when an unnamed tile takes an entry, so named tiles use none
        // up. An unnamed tile beyond the end of the list falls back to its own position.
        positions.append(!named && nextUnnamed < unnamed.size() ? unnamed.at(nextUnnamed++) : i);
    }
    return positions;
}

QList<GroupOption> bulkGroupOptions(const QList<QualityInfo> &groups)
{
    QList<GroupOption> options;
    for (int i = 0; i < groups.size(); ++i) {
        const QualityInfo &g = groups.at(i);
        // The stored index refers to the input list, not to the options. If only groups 0 and 2
        // have links, the two options carry 0 and 2, and the caller must look the group up with
        // that value.
        if (hasLinkedEpisode(g))
            options.append({i, choiceLabel(qualityLabel(g), g.encoders(), g.size())});
    }
    return options;
}

QList<DownloadRequest> groupRequests(const QualityInfo &group, const RequestOrigin &origin)
{
    QList<DownloadRequest> requests;
    const QList<MovieInfo> &episodes = group.episodes();
    for (int i = 0; i < episodes.size(); ++i) {
        if (episodes.at(i).link().isEmpty())
            continue;
        // Each episode gets its own copy of the origin, so the number set here overrides one given
        // by the caller without leaking into the next request.
        RequestOrigin episodeOrigin = origin;
        // Episodes without a link still count: links at positions 0 and 2 are numbered 1 and 3.
        // The number shows in the title only when the file has no name.
        episodeOrigin.episodeNumber = i + 1;
        requests.append(downloadRequest(enrichedFromGroup(episodes.at(i), group), episodeOrigin));
    }
    return requests;
}

QString groupLinksText(const QualityInfo &group)
{
    QStringList links;
    for (const MovieInfo &e : group.episodes()) {
        if (!e.link().isEmpty())
            links.append(e.link());
    }
    // Joining puts no line break after the last link, and a group without links gives an empty
    // string.
    return links.join(u'\n');
}

QString chooserTitle()
{
    return QStringLiteral("باکس دانلود");
}

QString emptyText()
{
    return QStringLiteral("لینک دانلودی موجود نیست");
}

QString seasonEmptyText()
{
    return QStringLiteral("موردی برای دانلود موجود نیست");
}

QString downloadOrCopyQuestion()
{
    return QStringLiteral("می‌خواهید این مورد را دانلود کنید یا لینک آن را کپی کنید؟");
}

QString linkCopiedText()
{
    return QStringLiteral("لینک کپی شد");
}

QString allLinksCopiedText()
{
    return QStringLiteral("همه لینک‌ها کپی شدند");
}

QString episodesQueuedText(int count)
{
    return QString::number(count) + QStringLiteral(" قسمت به دانلود اضافه شد");
}

} // namespace post_download
