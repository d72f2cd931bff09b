/*
 * Turns clicks in a title's chooser into queued files or copied links. Filters and open cards live
 * in a child StreamChoiceController, whose changed signal is passed on, and view() is rebuilt from
 * it on each read. Episode and group actions find their target through shown(), which applies the
 * same filters as the drawn cards. When a choice is needed, the rest of the action waits in
 * m_pending while a signal asks the question, and answer() runs it. The access gate comes after
 * that choice, just before a link is queued or copied.
 */
#include "post_download_controller.h"

#include "post_details/media_access.h"
#include "stream_choice/stream_choice_controller.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace post_download;
using stream_choice::GroupChoice;
using stream_choice::SeriesSection;

namespace {

const QString gateAction = QStringLiteral("دانلود");

// The view sends a version type as a plain int; it has to pass here before it is cast to MovieType
// and used for a lookup.
bool validType(int type)
{
    return type >= 0 && type < int(allMovieTypes.size());
}

QVariantMap menuRow(const QString &text, int value)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

} // namespace

// The filters are built from m_box and m_seasons, not from the parameters, which have been moved
// from by then. This depends on m_filters being declared after both members, since members are
// initialized in declaration order.
PostDownloadController::PostDownloadController(bool isSeries, std::optional<MovieDownloadBox> box, qint64 postId,
                                               QString posterUrl, QList<Season> seasons, QString title,
                                               QObject *parent)
    : QObject(parent)
    , m_isSeries(isSeries)
    , m_box(std::move(box))
    , m_postId(postId)
    , m_posterUrl(std::move(posterUrl))
    , m_seasons(std::move(seasons))
    , m_title(std::move(title))
    , m_filters(new StreamChoiceController(std::nullopt, isSeries, m_box, m_seasons, this))
{
    connect(m_filters, &StreamChoiceController::changed, this, &PostDownloadController::changed);
}

// The new controller belongs to parent; with a null parent the caller has to delete it. A record
// without season boxes gives an empty season list.
PostDownloadController *PostDownloadController::forDetails(const PostDetails &details, const QString &title,
                                                           const QString &posterUrl, QObject *parent)
{
    return new PostDownloadController(details.isSeries(), details.moviesDlbox(), details.id(), posterUrl,
                                      details.seriesDlbox().value_or(QList<Season>()), title, parent);
}

void PostDownloadController::stepSeason(int step)
{
    m_filters->stepSeason(step);
}

void PostDownloadController::chooseSeasonOption(int option)
{
    m_filters->chooseSeasonOption(option);
}

void PostDownloadController::chooseQuality(const QString &value)
{
    m_filters->chooseQuality(value);
}

void PostDownloadController::setSubtitleToggle(bool on)
{
    m_filters->setSubtitleToggle(on);
}

void PostDownloadController::setDubbedToggle(bool on)
{
    m_filters->setDubbedToggle(on);
}

void PostDownloadController::toggleSeason(int season)
{
    m_filters->toggleSeason(season);
}

void PostDownloadController::toggleSection(const QString &key, int position)
{
    m_filters->toggleSection(key, position);
}

void PostDownloadController::close()
{
    // Nothing sets this back to true, so a closed controller cannot be reopened, and even a
    // question asked after closing has its answer dropped.
    m_open = false;
    m_pending = nullptr;
    m_filters->close();
}

QVariantMap PostDownloadController::view() const
{
    QVariantMap v = m_filters->filterView();
    v.insert(QStringLiteral("title"), chooserTitle());
    v.insert(QStringLiteral("fileAction"), QStringLiteral("دانلود"));
    v.insert(QStringLiteral("downloadAllText"), QStringLiteral("دانلود تمامی لینک ها"));
    v.insert(QStringLiteral("copyAllText"), QStringLiteral("کپی تمامی لینک ها"));
    // A film fills "sections" and a series fills "seasons"; "emptyText" is present only when that
    // list is empty.
    const QVariantList items = m_isSeries ? seasonsView() : m_filters->filmView(m_filters->currentQuality());
    v.insert(m_isSeries ? QStringLiteral("seasons") : QStringLiteral("sections"), items);
    if (items.isEmpty())
        v.insert(QStringLiteral("emptyText"), emptyText());
    return v;
}

QVariantList PostDownloadController::seasonsView() const
{
    QVariantList seasons;
    const auto visible = stream_choice::visibleSeasons(m_seasons, m_filters->seasonOption(), m_filters->toggles(),
                                                       m_filters->currentQuality(), GroupChoice::MergeWhenAll);
    for (int index : visible) {
        // Built for closed seasons too, because the season's empty text depends on it. The index
        // is the position in m_seasons, not the row: if seasons 0 and 2 pass the filters, the
        // second row carries 2, and that is what the actions expect back.
        const QVariantList sections = sectionsView(index);
        seasons.append(QVariantMap{
            {QStringLiteral("index"), index},
            {QStringLiteral("title"), stream_choice::seasonTitle(m_seasons.at(index))},
            {QStringLiteral("expanded"), m_filters->expandedSeason() == index},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("emptyText"), sections.isEmpty() ? seasonEmptyText() : QString()},
        });
    }
    return seasons;
}

QVariantList PostDownloadController::sectionsView(int season) const
{
    const QString key = StreamChoiceController::seasonKey(season);
    // Counts within the filtered sections, so it compares with i below; when no card is open it
    // equals no i. Tiles are built just for the open card.
    const std::optional<int> open = m_filters->expandedSection(key);
    const QList<SeriesSection> sections = stream_choice::seriesSections(
        m_seasons.at(season).items(), m_filters->toggles(), m_filters->currentQuality(), GroupChoice::MergeWhenAll);
    QVariantList cards;
    for (int i = 0; i < sections.size(); ++i) {
        const SeriesSection &section = sections.at(i);
        QVariantMap card = StreamChoiceController::cardView(key, i, section.type, open == i);
        if (open == i) {
            const std::optional<Shown> s = shown(season, movieTypeIndex(section.type));
            QVariantList tiles;
            const QList<MovieInfo> &episodes = section.group.episodes();
            for (int position = 0; position < episodes.size(); ++position) {
                // The label follows the source position, while the actions get the position in the
                // shown group. With sources 0 and 2, the second tile is labelled as episode 3 but
                // still carries position 1. A missing source falls back to the tile's own
                // position.
                const int source = s ? s->sources.value(position, position) : position;
                tiles.append(QVariantMap{
                    {QStringLiteral("label"), episodes.at(position).episodeLabel(source + 1)},
                    {QStringLiteral("episode"), source},
                    {QStringLiteral("position"), position},
                });
            }
            card.insert(QStringLiteral("tiles"), tiles);
        }
        cards.append(card);
    }
    return cards;
}

// Rebuilds the card of one version type with the toggles, quality and grouping that sectionsView
// uses, so a tile's position points at the same episode here as on screen. Change these arguments
// in both places together, or a click picks another file. Gives nothing for a bad type or season,
// or when the filters hide the type.
std::optional<PostDownloadController::Shown> PostDownloadController::shown(int season, int type) const
{
    if (!validType(type) || season < 0 || season >= m_seasons.size())
        return std::nullopt;
    const SeriesDownloadBox &box = m_seasons.at(season).items();
    const std::optional<QString> quality = m_filters->currentQuality();
    const auto movieType = static_cast<MovieType>(type);
    for (const SeriesSection &section :
         stream_choice::seriesSections(box, m_filters->toggles(), quality, GroupChoice::MergeWhenAll)) {
        if (section.type != movieType)
            continue;
        Shown s{movieType, section.group, typeGroups(box, movieType, quality), {}, quality.has_value()};
        // Filled in second because it reads the group and groups just stored in s.
        s.sources = tileSourcePositions(s.group, s.qualityChosen ? QList<QualityInfo>() : s.groups);
        return s;
    }
    return std::nullopt;
}

void PostDownloadController::answer(int value)
{
    if (!m_pending)
        return;
    // Taken out and cleared before it runs: the continuation may lead to a new question, which
    // clearing afterwards would wipe out. The explicit null is needed because a moved-from
    // std::function has no defined content. A second answer to the same question finds nothing and
    // is ignored.
    const std::function<void(int)> then = std::move(m_pending);
    m_pending = nullptr;
    if (m_open)
        then(value);
}

void PostDownloadController::ask(const QVariantList &rows, std::function<void(int)> then)
{
    // Stored before the signal, since a directly connected view may answer while the signal is
    // still being emitted. There is one slot, so a new question replaces an unanswered one.
    m_pending = std::move(then);
    Q_EMIT pickAsked(rows);
}

// Reads the access state anew on each call and announces a refusal itself, so callers just stop on
// false. Calling it twice for one action could show the refusal twice.
bool PostDownloadController::passGate()
{
    const QVariantMap answer = mediaAccessPrompt(currentMediaAccess(), gateAction);
    const bool granted = answer.value(QStringLiteral("granted")).toBool();
    if (!granted)
        Q_EMIT accessRefused(answer);
    return granted;
}

RequestOrigin PostDownloadController::origin(std::optional<QString> seasonName, std::optional<int> episode) const
{
    return {m_title, m_postId, m_posterUrl, std::move(seasonName), episode};
}

void PostDownloadController::enqueue(const MovieInfo &file, std::optional<QString> seasonName,
                                     std::optional<int> episode)
{
    send(downloadRequest(file, origin(std::move(seasonName), episode)));
}

void PostDownloadController::send(const DownloadRequest &r)
{
    Q_EMIT enqueueRequested(r.url, r.title, r.postId, r.posterUrl, r.quality, r.sizeLabel);
}

void PostDownloadController::copyLink(const QString &link)
{
    // The gate is asked first, so a refused user gets the dialog even for a file without a link;
    // with access, an empty link ends quietly and leaves the clipboard alone.
    if (!passGate() || link.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(link);
    Q_EMIT message(linkCopiedText());
}

void PostDownloadController::downloadFilm(int type, int position)
{
    if (!m_box || !validType(type))
        return;
    // This is the type's unfiltered list, so the position has to count every file of the type,
    // including those a chosen quality hides.
    const QList<MovieInfo> &files = m_box->items(static_cast<MovieType>(type));
    if (position < 0 || position >= files.size())
        return;
    const MovieInfo file = files.at(position);
    // The file is captured by value because the answer comes after this call has returned. Any
    // answer other than copy counts as download. The copy branch leaves the gate to copyLink.
    m_pending = [this, file](int action) {
        if (action == int(DownloadOrCopyAction::copy)) {
            copyLink(file.link());
        } else if (passGate() && !file.link().isEmpty()) {
            enqueue(file, std::nullopt, std::nullopt);
        }
    };
    Q_EMIT downloadOrCopyAsked(downloadOrCopyQuestion());
}

// Calls then at most once: at once when the file is certain, or later from answer() when a menu is
// needed. It is not called for a bad position, a missing card, no options or a dismissed menu.
void PostDownloadController::chooseEpisodeFile(int season, int type, int position,
                                               std::function<void(const MovieInfo &, int)> then)
{
    const std::optional<Shown> s = shown(season, type);
    if (!s || position < 0 || position >= s->group.episodes().size())
        return;
    const MovieInfo &entry = s->group.episodes().at(position);
    const int source = s->sources.value(position, position);
    const int number = source + 1;
    // A chosen quality leaves one group to take the file from, so there is nothing to ask.
    if (s->qualityChosen) {
        then(enrichedFromGroup(entry, s->group), number);
        return;
    }
    const QList<FileOption> options = episodeFileOptions(s->groups, entry, source);
    if (options.size() == 1)
        then(options.first().file, number);
    // Also ends the single-option case, which has already run above.
    if (options.size() <= 1)
        return;
    QVariantList rows;
    for (int i = 0; i < options.size(); ++i)
        rows.append(menuRow(options.at(i).label, i));
    // Options and number are copied, so a filter changed while the menu is open does not alter
    // what its rows mean. The row is checked because pick() accepts any int.
    ask(rows, [options, number, then](int row) {
        if (row >= 0 && row < options.size())
            then(options.at(row).file, number);
    });
}

void PostDownloadController::downloadEpisode(int season, int type, int position)
{
    // The season index is still valid when this runs late: shown() has checked it, and m_seasons
    // does not change after construction.
    chooseEpisodeFile(season, type, position, [this, season](const MovieInfo &file, int number) {
        if (passGate() && !file.link().isEmpty())
            enqueue(file, m_seasons.at(season).name(), number);
    });
}

void PostDownloadController::copyEpisode(int season, int type, int position)
{
    chooseEpisodeFile(season, type, position, [this](const MovieInfo &file, int) { copyLink(file.link()); });
}

// Works like chooseEpisodeFile, but hands over a whole group: the shown one when a quality is
// chosen, otherwise the single option or the one picked from a menu.
void PostDownloadController::chooseGroup(int season, int type, std::function<void(const QualityInfo &)> then)
{
    const std::optional<Shown> s = shown(season, type);
    if (!s)
        return;
    if (s->qualityChosen) {
        then(s->group);
        return;
    }
    const QList<GroupOption> options = bulkGroupOptions(s->groups);
    if (options.size() == 1)
        then(s->groups.at(options.first().index));
    if (options.size() <= 1)
        return;
    QVariantList rows;
    // The menu value is the option's index in s->groups, not its row. If the options carry indexes
    // 0 and 2, picking the second row sends 2 and takes groups.at(2).
    for (const GroupOption &option : options)
        rows.append(menuRow(option.label, option.index));
    const QList<QualityInfo> groups = s->groups;
    ask(rows, [groups, then](int index) {
        if (index >= 0 && index < groups.size())
            then(groups.at(index));
    });
}

void PostDownloadController::downloadAll(int season, int type)
{
    chooseGroup(season, type, [this, season](const QualityInfo &group) {
        // Asked once for the whole group, so a refusal gives one dialog and queues nothing, rather
        // than one dialog per episode.
        if (!passGate())
            return;
        // No episode number is passed, as the origin is shared by the whole group. The message
        // counts the requests made, and an empty group gives none.
        const QList<DownloadRequest> requests = groupRequests(group, origin(m_seasons.at(season).name(), std::nullopt));
        for (const DownloadRequest &r : requests)
            send(r);
        if (!requests.isEmpty())
            Q_EMIT message(episodesQueuedText(int(requests.size())));
    });
}

void PostDownloadController::copyAll(int season, int type)
{
    chooseGroup(season, type, [this](const QualityInfo &group) {
        if (!passGate())
            return;
        const QString links = groupLinksText(group);
        // A group without links leaves the clipboard as it was and shows no message.
        if (links.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(links);
        Q_EMIT message(allLinksCopiedText());
    });
}
