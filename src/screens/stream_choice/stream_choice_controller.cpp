/*
 * Holds the choices made in a stream chooser and rebuilds the full view map from them on each
 * read. The two constructors set the mode: the title overlay ends in PlayerArgs, the modal in the
 * episodeSelected signal. The filtering rules come from the stream_choice functions, which get the
 * season option, toggles and quality as arguments. An action stores its value and emits changed(),
 * so a bound view reads the map again. open() follows construction: it sets the default quality,
 * then starts the history read, whose answer is dropped once m_open is false.
 */
#include "stream_choice_controller.h"

#include "player/player_args.h"
#include "repository/video_repository.h"

#include <QPointer>

using namespace stream_choice;

namespace {

// A film has a single list of cards, so one fixed key is enough. It cannot clash with a season
// key, which is "s" and a number.
const QString movieKey = QStringLiteral("movie");

// Run before an int from the view is cast to MovieType. cardView sends movieTypeIndex(type) out
// and the cast brings it back, so index and enum value have to agree.
bool validType(int type)
{
    return type >= 0 && type < int(allMovieTypes.size());
}

} // namespace

// The number is the zero-based index, not the season's name: the first season gives "s0".
QString StreamChoiceController::seasonKey(int season)
{
    return QStringLiteral("s") + QString::number(season);
}

// position is the card's place in the filtered list, and the view hands it back with key to
// toggleSection. The open card is therefore remembered by place, not by version type.
QVariantMap StreamChoiceController::cardView(const QString &key, int position, MovieType type, bool expanded)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("position"), position},
            {QStringLiteral("type"), movieTypeIndex(type)},
            {QStringLiteral("label"), movieTypeLabel(type)},
            {QStringLiteral("icon"), cardIcon(type)},
            {QStringLiteral("expanded"), expanded}};
}

StreamChoiceController::StreamChoiceController(std::optional<PostDetails> details, bool isSeries,
                                               std::optional<MovieDownloadBox> box, QList<Season> seasons,
                                               QObject *parent)
    : QObject(parent)
    , m_details(std::move(details))
    , m_isSeries(isSeries)
    , m_box(std::move(box))
    , m_seasons(std::move(seasons))
{
}

// A series without a box becomes an empty season list, which the view shows as its empty text. The
// caller owns the result when parent is null.
StreamChoiceController *StreamChoiceController::forDetails(const PostDetails &details, QObject *parent)
{
    const bool series = details.isSeries();
    return new StreamChoiceController(details, series, details.moviesDlbox(),
                                      details.seriesDlbox().value_or(QList<Season>()), parent);
}

// m_details stays empty in this mode, so filmArgs and episodeArgs return nothing and open() skips
// the history read. Watched marks come from the predicate instead.
StreamChoiceController::StreamChoiceController(QList<Season> seasons, int currentSeason, int currentEpisode,
                                               MovieType currentType, WatchedPredicate watched, QObject *parent)
    : QObject(parent)
    , m_isSeries(true)
    , m_modal(true)
    , m_seasons(std::move(seasons))
    , m_currentSeason(currentSeason)
    , m_currentEpisode(currentEpisode)
    , m_currentType(currentType)
    , m_watchedPredicate(std::move(watched))
{
    m_expandedSeason = currentSeason;
    // Checked because at() needs a valid index. An unknown season such as -1 just leaves no card
    // open.
    if (currentSeason >= 0 && currentSeason < m_seasons.size()) {
        // Uses the arguments of an unfiltered modal view, with Highest as in groupChoice(), so
        // that i is the place the card will have there. If the current type is the second section
        // of season 2, "s2" maps to 1.
        const QList<SeriesSection> sections =
            seriesSections(m_seasons.at(currentSeason).items(), toggles(), std::nullopt, GroupChoice::Highest);
        for (int i = 0; i < sections.size(); ++i) {
            if (sections.at(i).type == currentType) {
                m_expandedSections.insert(seasonKey(currentSeason), i);
                break;
            }
        }
        // The current type may have no section in this season; the first card opens then.
        if (!m_expandedSections.contains(seasonKey(currentSeason)) && !sections.isEmpty())
            m_expandedSections.insert(seasonKey(currentSeason), 0);
    }
}

void StreamChoiceController::open(int qualityPreference, VideoRepository *history)
{
    // The options are computed with the filters as they stand, so on a fresh controller the
    // preference is matched against all seasons and types. The view is told at once and does not
    // wait for the history.
    m_selectedQuality = defaultQualityFilter(qualityOptions(), qualityPreference);
    Q_EMIT changed();
    if (m_isSeries && history && m_details)
        loadWatched(history, m_details->id());
}

QCoro::Task<> StreamChoiceController::loadWatched(VideoRepository *history, qint64 postId)
{
    // The controller can be destroyed while the read is suspended, and the coroutine would resume
    // with a dangling this. QPointer turns null in that case.
    QPointer<StreamChoiceController> self(this);
    const DataState<QList<WatchedEpisode>> rows = co_await history->getWatchedEpisodes(postId);
    // self has to be tested first, since m_open is read through this. A failed or empty answer
    // keeps the marks as they were.
    if (!self || !m_open || !rows.isSuccess() || !rows.data())
        co_return;
    m_watched = watchedKeys(*rows.data());
    Q_EMIT changed();
}

// The modal reports a plain position, so it shows one real quality group. The overlay may merge
// groups while no quality is chosen, and maps positions back through tileEpisodeIndex.
GroupChoice StreamChoiceController::groupChoice() const
{
    return m_modal ? GroupChoice::Highest : GroupChoice::MergeWhenAll;
}

QStringList StreamChoiceController::qualityOptions() const
{
    if (m_isSeries)
        return seriesQualityOptions(m_seasons, m_seasonOption, toggles());
    if (!m_box)
        return {};
    return filmQualityOptions(*m_box, toggles());
}

// The stored choice is kept even when the other filters remove its label. If "720p" is chosen and
// a toggle hides it, no quality filter applies; once the toggle is off, "720p" is in force again.
std::optional<QString> StreamChoiceController::currentQuality() const
{
    return effectiveQuality(m_selectedQuality, qualityOptions());
}

std::optional<int> StreamChoiceController::expandedSection(const QString &key) const
{
    const auto it = m_expandedSections.constFind(key);
    if (it == m_expandedSections.cend())
        return std::nullopt;
    return *it;
}

void StreamChoiceController::stepSeason(int step)
{
    const int count = seasonOptionCount();
    if (count <= 1)
        return;
    // The count includes the "all" option, so two seasons give options 0, 1 and 2, and a step
    // forward from 2 wraps to 0.
    chooseSeasonOption(stepSeasonOption(m_seasonOption, count, step));
}

void StreamChoiceController::chooseSeasonOption(int option)
{
    m_seasonOption = clampSeasonOption(option, seasonOptionCount());
    // Option n stands for season index n - 1, so option 3 opens season 2. Option 0 means all
    // seasons and leaves the open season alone. The modal also opens the first card, unless that
    // season already has an open one.
    if (m_seasonOption >= 1) {
        const int season = m_seasonOption - 1;
        m_expandedSeason = season;
        if (m_modal && !m_expandedSections.contains(seasonKey(season)))
            m_expandedSections.insert(seasonKey(season), 0);
    }
    Q_EMIT changed();
}

void StreamChoiceController::chooseQuality(const QString &value)
{
    m_selectedQuality = qualityFromMenuValue(value);
    Q_EMIT changed();
}

void StreamChoiceController::setSubtitleToggle(bool on)
{
    m_subtitleOn = on;
    Q_EMIT changed();
}

void StreamChoiceController::setDubbedToggle(bool on)
{
    m_dubbedOn = on;
    Q_EMIT changed();
}

void StreamChoiceController::toggleSeason(int season)
{
    // One optional index means at most one season is open. Closing it keeps its entry in
    // m_expandedSections, so the same card is open when it is shown again.
    if (m_expandedSeason == season)
        m_expandedSeason.reset();
    else
        m_expandedSeason = season;
    Q_EMIT changed();
}

void StreamChoiceController::toggleSection(const QString &key, int position)
{
    // An absent entry compares unequal to any position, so a closed list goes to the insert. That
    // insert replaces the old position, which keeps one card open per key.
    if (expandedSection(key) == position)
        m_expandedSections.remove(key);
    else
        m_expandedSections.insert(key, position);
    Q_EMIT changed();
}

QVariant StreamChoiceController::filmArgs(int type, int position) const
{
    if (!m_details || !m_box || !validType(type))
        return {};
    const auto movieType = static_cast<MovieType>(type);
    // An empty link yields an invalid QVariant, which tells the caller there is nothing to play.
    if (m_box->getLink(movieType, position).isEmpty())
        return {};
    PlayerArgs args;
    args.postDetails = *m_details;
    args.movieType = movieType;
    // For a film seasonIndex carries the file's position, and episodeIndex is -1. The third file
    // gives 2 and -1.
    args.seasonIndex = position;
    args.episodeIndex = -1;
    return QVariant::fromValue(args);
}

QVariant StreamChoiceController::episodeArgs(int season, int type, int episodeIndex) const
{
    // The season range is tested before at() is reached. episodeIndex is the "episode" value of a
    // tile, not its "position"; the two can differ in the overlay.
    if (!m_details || !validType(type) || season < 0 || season >= m_seasons.size())
        return {};
    const auto movieType = static_cast<MovieType>(type);
    if (m_seasons.at(season).items().getLink(movieType, episodeIndex, -1).isEmpty())
        return {};
    PlayerArgs args;
    args.postDetails = *m_details;
    args.movieType = movieType;
    args.seasonIndex = season;
    args.episodeIndex = episodeIndex;
    return QVariant::fromValue(args);
}

void StreamChoiceController::selectEpisode(int season, int position, int type)
{
    if (!validType(type))
        return;
    Q_EMIT episodeSelected(season, position, type);
}

bool StreamChoiceController::tileWatched(int season, int position, int episodeIndex) const
{
    // The modal asks by tile position, and a missing predicate counts as unwatched. The overlay
    // looks up the history keys, which use the episode index.
    if (m_modal)
        return m_watchedPredicate && m_watchedPredicate(season, position);
    return m_watched.contains(watchedKey(season, episodeIndex));
}

QVariantMap StreamChoiceController::filterView() const
{
    QVariantList menu;
    for (const MenuRow &row : qualityMenuRows(qualityOptions()))
        menu.append(QVariantMap{{QStringLiteral("text"), row.text}, {QStringLiteral("value"), row.value}});

    QVariantMap v{
        {QStringLiteral("qualityPill"), qualityPillText(currentQuality())},
        {QStringLiteral("qualityMenu"), menu},
        {QStringLiteral("subtitleOn"), m_subtitleOn},
        {QStringLiteral("dubbedOn"), m_dubbedOn},
    };
    if (m_isSeries) {
        const QStringList options =
            seasonOptionTexts(m_seasons, m_modal ? modalAllSeasonsText() : overlayAllSeasonsText());
        v.insert(QStringLiteral("seasonOptions"), options);
        // options holds at least the "all" text, so the clamped index is valid even without
        // seasons.
        v.insert(QStringLiteral("seasonPill"), options.at(clampSeasonOption(m_seasonOption, int(options.size()))));
        v.insert(QStringLiteral("seasonSteps"), options.size() > 1);
    }
    return v;
}

QVariantMap StreamChoiceController::view() const
{
    // Worked out once and passed down, so all cards of one map are built with the same filter.
    const std::optional<QString> quality = currentQuality();
    QVariantMap v = filterView();
    v.insert(QStringLiteral("title"), m_modal ? seasonsModalTitle() : overlayTitle(m_isSeries));
    if (m_isSeries) {
        const QVariantList seasons = seasonsView(quality);
        v.insert(QStringLiteral("seasons"), seasons);
        if (seasons.isEmpty())
            v.insert(QStringLiteral("emptyText"), m_modal ? modalEmptyText() : overlayEmptyText());
    } else {
        const QVariantList sections = filmView(quality);
        v.insert(QStringLiteral("sections"), sections);
        if (sections.isEmpty())
            v.insert(QStringLiteral("emptyText"), overlayEmptyText());
    }
    return v;
}

QVariantList StreamChoiceController::filmView(const std::optional<QString> &quality) const
{
    QVariantList cards;
    if (!m_box)
        return cards;
    const QList<FilmSection> sections = filmSections(*m_box, toggles(), quality);
    const std::optional<int> open = expandedSection(movieKey);
    for (int i = 0; i < sections.size(); ++i) {
        const FilmSection &section = sections.at(i);
        QVariantMap card = cardView(movieKey, i, section.type, open == i);
        QVariantList entries;
        // position indexes the type's full list, not the filtered one, because filmArgs looks the
        // link up there. With files 1080p, 720p and 480p and the filter on 720p, the one entry has
        // position 1.
        for (int position : section.positions) {
            QVariantList lines;
            for (const InfoLine &line : filmEntryLines(section.type, m_box->items(section.type).at(position)))
                lines.append(QVariantMap{{QStringLiteral("label"), line.label},
                                         {QStringLiteral("value"), line.value},
                                         {QStringLiteral("text"), line.text()}});
            entries.append(QVariantMap{{QStringLiteral("position"), position}, {QStringLiteral("lines"), lines}});
        }
        card.insert(QStringLiteral("entries"), entries);
        cards.append(card);
    }
    return cards;
}

QVariantList StreamChoiceController::seasonsView(const std::optional<QString> &quality) const
{
    QVariantList seasons;
    // Gets the same toggles, quality and group choice as sectionsView, so the seasons kept are
    // those with cards to show. index is the place in m_seasons, whatever seasons are hidden.
    for (int index : visibleSeasons(m_seasons, m_seasonOption, toggles(), quality, groupChoice())) {
        const QVariantList sections = sectionsView(index, quality);
        seasons.append(QVariantMap{
            {QStringLiteral("index"), index},
            {QStringLiteral("title"), seasonTitle(m_seasons.at(index))},
            {QStringLiteral("expanded"), m_expandedSeason == index},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("emptyText"), sections.isEmpty() ? overlayEmptyText() : QString()},
        });
    }
    return seasons;
}

QVariantList StreamChoiceController::sectionsView(int season, const std::optional<QString> &quality) const
{
    const SeriesDownloadBox &box = m_seasons.at(season).items();
    const QList<SeriesSection> sections = seriesSections(box, toggles(), quality, groupChoice());
    const QString key = seasonKey(season);
    const std::optional<int> open = expandedSection(key);
    QVariantList cards;
    for (int i = 0; i < sections.size(); ++i) {
        const SeriesSection &section = sections.at(i);
        QVariantMap card = cardView(key, i, section.type, open == i);
        QVariantList tiles;
        const QList<MovieInfo> &episodes = section.group.episodes();
        for (int position = 0; position < episodes.size(); ++position) {
            const MovieInfo &entry = episodes.at(position);
            // A merged overlay list need not follow the box's own order, so the index is looked up
            // there. The modal uses the position as it is.
            const int episode = m_modal ? position : tileEpisodeIndex(box, section.type, entry, position);
            const bool current =
                m_modal && season == m_currentSeason && position == m_currentEpisode && section.type == m_currentType;
            tiles.append(QVariantMap{
                {QStringLiteral("label"), entry.episodeLabel(position + 1)},
                {QStringLiteral("episode"), episode},
                {QStringLiteral("position"), position},
                {QStringLiteral("watched"), tileWatched(season, position, episode)},
                {QStringLiteral("current"), current},
            });
        }
        card.insert(QStringLiteral("tiles"), tiles);
        cards.append(card);
    }
    return cards;
}
