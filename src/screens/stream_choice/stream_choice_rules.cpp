/*
 * Stateless rules that work out what a stream chooser shows from a film's or series' box, the two
 * toggles and an optional quality label. Entries pass the type toggles first, then the label
 * match, and cardOrder sets the order of the resulting cards. Labels are compared as whole
 * strings, so options and sections both take them from qualityLabel. Season options count from 0
 * for "all", with season index n at option n + 1. The remaining functions make watched keys, menu
 * values and display texts.
 */
#include "stream_choice_rules.h"

#include "data/local/playback_quality_prefs.h"
#include "data/remote/model/videos/media_links.h"

#include <algorithm>

namespace stream_choice {

namespace {

// Distinct non-empty labels, highest numeric key first, equal keys in the order met.
QStringList orderedOptions(const QStringList &labels)
{
    QStringList options;
    for (const QString &label : labels) {
        if (!label.isEmpty() && !options.contains(label))
            options.append(label);
    }
    // A plain sort could swap labels with equal keys; the stable one keeps the order in which the
    // cards met them.
    std::stable_sort(options.begin(), options.end(),
                     [](const QString &a, const QString &b) { return numericKey(a) > numericKey(b); });
    return options;
}

// Repeated and empty labels are added as they come; orderedOptions drops them afterwards.
void appendGroupLabels(const SeriesDownloadBox &box, TypeToggles toggles, QStringList &labels)
{
    for (MovieType type : cardOrder) {
        if (!typePasses(type, toggles))
            continue;
        for (const QualityInfo &group : box.groups(type))
            labels.append(qualityLabel(group));
    }
}

// The first group with the highest numeric key of its label.
const QualityInfo &highestGroup(const QList<const QualityInfo *> &groups)
{
    // first() needs a non-empty list, which seriesSections ensures by skipping types with nothing
    // kept. The strict comparison below keeps the earlier group on a tie.
    const QualityInfo *best = groups.first();
    for (const QualityInfo *g : groups) {
        if (numericKey(qualityLabel(*g)) > numericKey(qualityLabel(*best)))
            best = g;
    }
    return *best;
}

} // namespace

bool typePasses(MovieType type, TypeToggles toggles)
{
    // Both toggles off means no type filter. With either on, native_ and screen are dropped; with
    // both on, subtitle and dubbed remain.
    if (!toggles.subtitle && !toggles.dubbed)
        return true;
    switch (type) {
    case MovieType::subtitle: return toggles.subtitle;
    case MovieType::dubbed: return toggles.dubbed;
    case MovieType::native_:
    case MovieType::screen: return false;
    }
    return false;
}

QStringList filmQualityOptions(const MovieDownloadBox &box, TypeToggles toggles)
{
    QStringList labels;
    for (MovieType type : cardOrder) {
        if (!typePasses(type, toggles))
            continue;
        for (const MovieInfo &file : box.items(type))
            labels.append(qualityLabel(file));
    }
    return orderedOptions(labels);
}

QStringList seriesQualityOptions(const QList<Season> &seasons, int seasonOption, TypeToggles toggles)
{
    QStringList labels;
    // The count is one more than the seasons because of the "all" option. With three seasons,
    // option 7 is clamped to 3 and reads seasons.at(2); with none, it becomes 0 and the result is
    // empty.
    const int option = clampSeasonOption(seasonOption, int(seasons.size()) + 1);
    if (option >= 1) {
        appendGroupLabels(seasons.at(option - 1).items(), toggles, labels);
    } else {
        for (const Season &season : seasons)
            appendGroupLabels(season.items(), toggles, labels);
    }
    return orderedOptions(labels);
}

std::optional<QString> effectiveQuality(const std::optional<QString> &selected, const QStringList &options)
{
    // A label that is no longer offered counts as no filter, so a stale choice cannot empty the
    // list.
    if (selected && options.contains(*selected))
        return selected;
    return std::nullopt;
}

QList<FilmSection> filmSections(const MovieDownloadBox &box, TypeToggles toggles, const std::optional<QString> &quality)
{
    QList<FilmSection> sections;
    for (MovieType type : cardOrder) {
        if (!typePasses(type, toggles))
            continue;
        // Positions refer to the type's full file list, so they stay valid for link lookups when a
        // quality hides some files. A type with no match gets no card.
        FilmSection section{type, {}};
        const QList<MovieInfo> &files = box.items(type);
        for (int i = 0; i < files.size(); ++i) {
            if (!quality || qualityLabel(files.at(i)) == *quality)
                section.positions.append(i);
        }
        if (!section.positions.isEmpty())
            sections.append(section);
    }
    return sections;
}

QList<SeriesSection> seriesSections(const SeriesDownloadBox &box, TypeToggles toggles,
                                    const std::optional<QString> &quality, GroupChoice choice)
{
    QList<SeriesSection> sections;
    for (MovieType type : cardOrder) {
        if (!typePasses(type, toggles))
            continue;
        // The pointers lead into the box's own groups, so the box must stay alive and unchanged
        // while they are used.
        QList<const QualityInfo *> kept;
        for (const QualityInfo &group : box.groups(type)) {
            if (!quality || qualityLabel(group) == *quality)
                kept.append(&group);
        }
        if (kept.isEmpty())
            continue;
        // Merging applies just when no quality is set. With one set, all kept labels are equal and
        // highestGroup returns the first. Given groups with keys 1080 and 720 and no filter,
        // MergeWhenAll joins their episodes while Highest takes the 1080 group.
        if (choice == GroupChoice::MergeWhenAll && !quality) {
            QList<QualityInfo> groups;
            for (const QualityInfo *g : kept)
                groups.append(*g);
            sections.append({type, SeriesDownloadBox::mergeEpisodesAcrossQualities(groups)});
        } else {
            sections.append({type, highestGroup(kept)});
        }
    }
    return sections;
}

std::optional<QString> defaultQualityFilter(const QStringList &options, int preference)
{
    const std::optional<QString> height = PlaybackQualityPrefs::preferredHeight(preference);
    if (!height)
        return std::nullopt;
    // Matches part of a label, so a height of "720" finds "720p". The options come sorted with the
    // highest key first, and the first hit wins. Without a hit the list stays unfiltered.
    for (const QString &option : options) {
        if (option.contains(*height))
            return option;
    }
    return std::nullopt;
}

// The colon keeps pairs apart that would otherwise run together: 1 and 12 give "1:12", 11 and 2
// give "11:2".
QString watchedKey(int season, int episode)
{
    return QString::number(season) + u':' + QString::number(episode);
}

QSet<QString> watchedKeys(const QList<WatchedEpisode> &rows)
{
    QSet<QString> keys;
    // The row's numbers are used unchanged, so they have to count seasons and episodes the way the
    // lookup in the controller does.
    for (const WatchedEpisode &row : rows)
        keys.insert(watchedKey(row.season, row.episode));
    return keys;
}

QStringList seasonOptionTexts(const QList<Season> &seasons, const QString &allText)
{
    // The "all" text has to come first: it puts season i at option i + 1, as the other functions
    // expect.
    QStringList texts{allText};
    for (const Season &season : seasons)
        texts.append(seasonTitle(season));
    return texts;
}

int clampSeasonOption(int option, int count)
{
    // std::clamp is undefined when the upper bound is below the lower, as it would be for a count
    // of 0.
    if (count <= 0)
        return 0;
    return std::clamp(option, 0, count - 1);
}

int stepSeasonOption(int option, int count, int step)
{
    const int current = clampSeasonOption(option, count);
    if (count <= 1)
        return current;
    // In C++ the remainder of a negative number is negative or zero, hence the added count. With
    // four options, a step of -1 from 0 gives -1, then 3; a step of 1 from 3 gives 0.
    return ((current + step) % count + count) % count;
}

QString qualityPillText(const std::optional<QString> &quality)
{
    if (!quality)
        return QStringLiteral("همه کیفیت‌ها");
    return QStringLiteral("کیفیت ") + *quality;
}

QList<MenuRow> qualityMenuRows(const QStringList &options)
{
    // The row's value is the bare label, or the reserved value for "all"; qualityFromMenuValue
    // turns it back into a filter.
    QList<MenuRow> rows{{qualityPillText(std::nullopt), allQualitiesValue.toString()}};
    for (const QString &option : options)
        rows.append({qualityPillText(option), option});
    return rows;
}

std::optional<QString> qualityFromMenuValue(const QString &value)
{
    if (value.isEmpty() || value == allQualitiesValue)
        return std::nullopt;
    return value;
}

QList<int> visibleSeasons(const QList<Season> &seasons, int seasonOption, TypeToggles toggles,
                          const std::optional<QString> &quality, GroupChoice choice)
{
    const int option = clampSeasonOption(seasonOption, int(seasons.size()) + 1);
    QList<int> visible;
    for (int i = 0; i < seasons.size(); ++i) {
        if (option >= 1 && i != option - 1)
            continue;
        // A season without a card under the current filters is left out. The group choice does not
        // affect this, since it decides what a section holds and not whether it exists.
        if (!seriesSections(seasons.at(i).items(), toggles, quality, choice).isEmpty())
            visible.append(i);
    }
    return visible;
}

int tileEpisodeIndex(const SeriesDownloadBox &box, MovieType type, const MovieInfo &entry, int position)
{
    const int index = box.indexOfEpisode(type, entry);
    // An entry the box cannot find falls back to its place in the shown list.
    return index == -1 ? position : index;
}

QString isolated(const QString &text)
{
    // U+2068 and U+2069 are Unicode's first strong isolate and its closing mark. They keep a Latin
    // value such as "1.5 GB" from being reordered by the right-to-left text around it.
    return QChar(0x2068) + text + QChar(0x2069);
}

QString InfoLine::text() const
{
    return label + QStringLiteral(": ") + isolated(value);
}

QList<InfoLine> filmEntryLines(MovieType type, const MovieInfo &entry)
{
    QString quality = entry.quality();
    // The separator is added only with an encoder, so a quality of "1080p" stays without a
    // trailing dash.
    if (!entry.encoder().isEmpty())
        quality += QStringLiteral(" - ") + entry.encoder();
    QList<InfoLine> lines{{QStringLiteral("کیفیت"), quality},
                          {QStringLiteral("حجم"), entry.size()},
                          {QStringLiteral("انکدر"), entry.encoder()}};
    if (!entry.subtitleTypes().isEmpty()) {
        // The general label serves native_ and screen; dubbed and subtitle files get a more exact
        // one.
        QString label = QStringLiteral("جزئیات");
        if (type == MovieType::dubbed)
            label = QStringLiteral("دوبله");
        else if (type == MovieType::subtitle)
            label = QStringLiteral("نوع زیرنویس");
        lines.append({label, entry.subtitleTypes()});
    }
    return lines;
}

QString cardIcon(MovieType type)
{
    // With no default case, compilers that check enum switches can warn when a new type lacks an
    // icon.
    switch (type) {
    case MovieType::dubbed: return QStringLiteral("qrc:/Velmora/Ui/assets/img/post_dubbed.svg");
    case MovieType::subtitle: return QStringLiteral("qrc:/Velmora/Ui/assets/img/post_subtitle.svg");
    case MovieType::screen: return QStringLiteral("qrc:/Velmora/Screens/stream_choice/img/cinema_film.svg");
    case MovieType::native_: return QStringLiteral("qrc:/Velmora/Screens/stream_choice/img/play.svg");
    }
    return {};
}

QString overlayTitle(bool isSeries)
{
    return isSeries ? seasonsModalTitle() : QStringLiteral("پخش آنلاین");
}

QString seasonsModalTitle()
{
    return QStringLiteral("انتخاب قسمت");
}

QString overlayAllSeasonsText()
{
    return QStringLiteral("همه‌ی فصل‌ها");
}

QString modalAllSeasonsText()
{
    return QStringLiteral("همه لینک ها");
}

QString overlayEmptyText()
{
    return QStringLiteral("موردی برای پخش موجود نیست");
}

QString modalEmptyText()
{
    return QStringLiteral("قسمتی برای پخش موجود نیست");
}

QString seasonTitle(const Season &season)
{
    return QStringLiteral("فصل ") + season.name();
}

} // namespace stream_choice
