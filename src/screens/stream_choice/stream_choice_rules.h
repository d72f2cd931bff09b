#pragma once

// The rules both stream choosers share (the online-play overlay on a title page and the seasons
// modal inside the player): which version types pass the two toggles, which qualities are offered,
// what each version-type card holds after filtering, which seasons show, and the texts of pills,
// menus, tiles and empty states. Pure functions of the media-link records.

#include "repository/video_repository.h"
#include "data/remote/model/videos/movie_download_box.h"
#include "data/remote/model/videos/series_download_box.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace stream_choice {

// "زیرنویس فارسی" and "دوبله فارسی".
struct TypeToggles
{
    bool subtitle = false;
    bool dubbed = false;
};

// The version-type cards in the order they are shown: dubbed, subtitle, screen, native.
inline constexpr std::array<MovieType, 4> cardOrder{MovieType::dubbed, MovieType::subtitle, MovieType::screen,
                                                    MovieType::native_};

// With neither toggle on every type passes; otherwise subtitle only with its toggle, dubbed only
// with its toggle, native and screen never.
bool typePasses(MovieType type, TypeToggles toggles);

// The distinct non-empty quality labels of the files of every passing type, highest numeric key
// first (equal keys in the order met).
QStringList filmQualityOptions(const MovieDownloadBox &box, TypeToggles toggles);
// The same over the quality groups of the seasons: all of them for option 0, season k-1 alone for
// option k (an option out of range is clamped into it).
QStringList seriesQualityOptions(const QList<Season> &seasons, int seasonOption, TypeToggles toggles);

// The selected quality when it is one of the options, else none.
std::optional<QString> effectiveQuality(const std::optional<QString> &selected, const QStringList &options);

// One version-type card of a film: the positions, in the type's full list, of the files it shows.
struct FilmSection
{
    MovieType type = MovieType::subtitle;
    QList<int> positions;
    bool operator==(const FilmSection &) const = default;
};
QList<FilmSection> filmSections(const MovieDownloadBox &box, TypeToggles toggles,
                                const std::optional<QString> &quality);

// How the quality groups kept in a series card become its one group.
enum class GroupChoice {
    // The overlay: merged across the qualities when no quality is chosen, else the highest group.
    MergeWhenAll,
    // The seasons modal: always the group with the highest numeric key (the first of equals).
    Highest,
};

// One version-type card of a season.
struct SeriesSection
{
    MovieType type = MovieType::subtitle;
    QualityInfo group;
};
QList<SeriesSection> seriesSections(const SeriesDownloadBox &box, TypeToggles toggles,
                                    const std::optional<QString> &quality, GroupChoice choice);

// The overlay's quality filter at open: the first option holding the preferred height of the
// stored preference (none for "all", or when no option holds it).
std::optional<QString> defaultQualityFilter(const QStringList &options, int preference);

// "season:episode", the key of the watched set.
QString watchedKey(int season, int episode);
QSet<QString> watchedKeys(const QList<WatchedEpisode> &rows);

// The season options: the "all" entry, then "فصل " and each season's name.
QStringList seasonOptionTexts(const QList<Season> &seasons, const QString &allText);
// An option made to lie within 0..count-1.
int clampSeasonOption(int option, int count);
// One step back (-1) or on (+1), wrapping around; unchanged with one option or none.
int stepSeasonOption(int option, int count, int step);

// The value of the quality menu's first row ("همه کیفیت‌ها", meaning no filter).
inline constexpr QStringView allQualitiesValue = u"__all__";
QString qualityPillText(const std::optional<QString> &quality);
struct MenuRow
{
    QString text;
    QString value;
    bool operator==(const MenuRow &) const = default;
};
QList<MenuRow> qualityMenuRows(const QStringList &options);
// A menu value back to a selection: "__all__" (or nothing) is none.
std::optional<QString> qualityFromMenuValue(const QString &value);

// The seasons shown: every season with a non-empty card list for option 0, season k-1 alone (when
// its list is not empty) for option k.
QList<int> visibleSeasons(const QList<Season> &seasons, int seasonOption, TypeToggles toggles,
                          const std::optional<QString> &quality, GroupChoice choice);

// The episode index an overlay tile stands for: the entry's index by name, or its position.
int tileEpisodeIndex(const SeriesDownloadBox &box, MovieType type, const MovieInfo &entry, int position);

// The text between first-strong isolate marks: it keeps its own direction inside right-to-left
// text ("2.1 GB" would read "GB 2.1" otherwise).
QString isolated(const QString &text);

// The lines of a film file in its card: label and value.
struct InfoLine
{
    QString label;
    QString value;
    // "label: value", the value isolated.
    QString text() const;
    bool operator==(const InfoLine &) const = default;
};
QList<InfoLine> filmEntryLines(MovieType type, const MovieInfo &entry);

// Artwork of a version-type card.
QString cardIcon(MovieType type);

// Texts.
QString overlayTitle(bool isSeries);
QString seasonsModalTitle();
QString overlayAllSeasonsText();
QString modalAllSeasonsText();
QString overlayEmptyText();
QString modalEmptyText();
QString seasonTitle(const Season &season);

} // namespace stream_choice
