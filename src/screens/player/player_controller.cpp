/*
 * Runs one playback session: it chooses a link for the title, drives the PlaybackEngine and
 * records progress through VideoRepository. start() loads the settings, starts the progress timer
 * and enters startup(), which opens the stream paused, waits for its duration, may ask about
 * resuming and then plays. Engine signals are copied into members and passed on to the view. Much
 * of the work is done in coroutines, and m_generation is raised by each quality or episode switch
 * so that older ones notice after a wait and stop. flush() stores the last position, and close()
 * flushes before it stops the engine.
 */
#include "player_controller.h"

#include "player/player_controls.h"
#include "player/player_menus.h"
#include "player/player_texts.h"
#include "player_settings/player_settings.h"
#include "stream_choice/stream_choice_controller.h"

#include "common/logging.h"
#include "data/local/temp_db.h"
#include "repository/app_repository.h"
#include "repository/video_repository.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <cmath>

namespace {

// The ids "auto" and "no" are selections and not real tracks, so they are kept out of the lists
// and indexes given to the view.
bool usable(const PlayerTrack &t)
{
    return t.id != QLatin1String("auto") && t.id != QLatin1String("no");
}

QList<PlayerTrack> usableOf(const QList<PlayerTrack> &tracks)
{
    QList<PlayerTrack> out;
    for (const PlayerTrack &t : tracks) {
        if (usable(t))
            out << t;
    }
    return out;
}

// The position in this list is what the view passes to selectAudioTrack or selectSubtitleTrack, so
// both sides must start from the same usableOf filter.
QVariantList trackList(const QList<PlayerTrack> &tracks)
{
    QVariantList out;
    for (const PlayerTrack &t : tracks) {
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("name"), player_texts::trackName(t.title, t.lang, t.id)},
                           {QStringLiteral("lang"), t.lang},
                           {QStringLiteral("isDefault"), t.isDefault},
                           {QStringLiteral("codec"), t.codec}};
    }
    return out;
}

// The default of one kind: the first track marked default, else the first Persian one.
QString defaultTrackId(const QList<PlayerTrack> &tracks)
{
    // Two passes let a marked default win wherever it stands: for a Persian track followed by an
    // English default, the English one is returned. With no match the id is empty and the caller
    // leaves the engine's choice alone.
    for (const PlayerTrack &t : tracks) {
        if (usable(t) && t.isDefault)
            return t.id;
    }
    for (const PlayerTrack &t : tracks) {
        if (usable(t) && (t.lang == QLatin1String("fa") || t.lang == QLatin1String("per")))
            return t.id;
    }
    return {};
}

// Gives null for a title without a season list or an index outside it, such as 2 in a list of two
// seasons. Callers must test the result.
const SeriesDownloadBox *seasonBox(const PostDetails &post, int season)
{
    const auto &seasons = post.seriesDlbox();
    if (!seasons || season < 0 || season >= seasons->size())
        return nullptr;
    return &(*seasons)[season].items();
}

} // namespace

PlayerController::PlayerController(PlayerArgs args, PlaybackEngine *engine, AppRepository *app,
                                   VideoRepository *videos, QObject *parent)
    : QObject(parent), m_args(std::move(args)), m_engine(engine), m_app(app), m_videos(videos),
      m_bloc(new PlayerBloc(app, videos, this)), m_settings(new PlayerSettings(app, this))
{
    // Working copies of the opening position. Episode switches change these, while m_args keeps
    // what the player was opened with.
    m_season = m_args.seasonIndex;
    m_episode = m_args.episodeIndex;
    m_type = m_args.movieType;
    m_tick.setSingleShot(false);
    connect(&m_tick, &QTimer::timeout, this, [this] { progressTick(); });
    m_timeLabelTimer.setSingleShot(true);
    m_timeLabelTimer.setInterval(3000);
    connect(&m_timeLabelTimer, &QTimer::timeout, this, [this] {
        m_timeLabel.clear();
        Q_EMIT timeLabelChanged();
    });
    connect(m_bloc, &BlocBase::stateChanged, this, &PlayerController::onBlocState);

    connect(engine, &PlaybackEngine::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        Q_EMIT playingChanged();
        Q_EMIT streamChanged(); // the next-episode rule reads it
    });
    // Playback can end before a tick sees the threshold, for example after a seek close to the
    // end. Both ways lead to the same handler, and m_thresholdReached lets it run once per
    // episode.
    connect(engine, &PlaybackEngine::completed, this, [this] { thresholdHandling(); });
    connect(engine, &PlaybackEngine::failed, this, [this](const QString &) {
        // An error end is never a completion: nothing is counted or reported.
        showError(player_texts::streamErrorMessage());
    });
    connect(engine, &PlaybackEngine::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        Q_EMIT positionChanged();
    });
    connect(engine, &PlaybackEngine::durationChanged, this, &PlayerController::onDuration);
    connect(engine, &PlaybackEngine::volumeChanged, this, [this](int volume) {
        m_volume = qBound(0, volume, 100);
        Q_EMIT volumeChanged();
    });
    connect(engine, &PlaybackEngine::rateChanged, this, [this](double rate) {
        m_rate = rate;
        Q_EMIT rateChanged();
    });
    connect(engine, &PlaybackEngine::bufferingChanged, this, [this](bool buffering) {
        m_buffering = buffering;
        Q_EMIT bufferingChanged();
    });
    // Defaults are applied before tracksChanged goes out, so the view is told about the list after
    // the selection has been requested.
    connect(engine, &PlaybackEngine::tracksChanged, this, [this] {
        applyDefaultTracks();
        m_tracksLoaded = true;
        Q_EMIT tracksChanged();
    });
    // The current indexes are computed from the engine's selection, so a new selection needs the
    // same notification as a new list.
    connect(engine, &PlaybackEngine::currentTracksChanged, this, &PlayerController::tracksChanged);
    connect(engine, &PlaybackEngine::subtitleLinesChanged, this, &PlayerController::subtitleLinesChanged);
    connect(engine, &PlaybackEngine::videoAspectChanged, this, &PlayerController::videoAspectChanged);
    // The stored speed when the settings load, a speed chosen in the panel or the speed menu.
    connect(m_settings, &PlayerSettings::rateChanged, this, &PlayerController::setRate);
    // Created last, when the engine connections, m_bloc and m_settings behind the controller it
    // receives are already in place.
    m_controls = new PlayerControls(this, this);
}

QObject *PlayerController::settingsObject() const
{
    return m_settings;
}

QObject *PlayerController::controlsObject() const
{
    return m_controls;
}

PlayerController::~PlayerController()
{
    // A QPointer is cleared only in the QObject destructor, which runs after this body; the flag
    // covers the time in between.
    m_closed = true;
}

QString PlayerController::title() const
{
    return player_texts::clearTitle(m_args.postDetails.title());
}

QString PlayerController::episodeLine() const
{
    const auto &seasons = m_args.postDetails.seriesDlbox();
    if (!isSeries() || !seasons || seasons->isEmpty())
        return {};
    // An m_season outside the list reads the nearest season: 5 in a list of three gives index 2.
    // The empty list is turned away above, so the upper bound is never below 0.
    const Season &season = (*seasons)[qBound(0, m_season, int(seasons->size()) - 1)];
    return QStringLiteral("فصل ") + season.name() + QStringLiteral(" - قسمت ") + season.items().getName(m_type, m_episode);
}

// A stored time beyond the known duration is cut to it: 90000 of 60000 gives 60000. A duration of
// 0 counts as unknown and leaves the time as it is.
qint64 PlayerController::resumePosition(qint64 storedTime, qint64 duration)
{
    // Rows are written in milliseconds; a stored time is never read as seconds.
    if (storedTime < 1)
        return 0;
    if (duration > 0 && storedTime > duration)
        return duration;
    return storedTime;
}

// The threshold is 80 percent, so an hour of 3600000 ms is reached at 2880000 ms. A duration of 0
// never counts, otherwise a stream that has not loaded would be finished at position 0.
bool PlayerController::atThreshold(qint64 positionMs, qint64 durationMs)
{
    return durationMs >= 1 && positionMs >= qint64(std::llround(double(durationMs) * 0.8));
}

QCoro::Task<> PlayerController::start()
{
    m_bloc->add(PlayerGetSubDefaultsEvent{});
    m_settings->load();
    // A new generation is taken before the first wait, and startup() compares against it each time
    // it wakes.
    const int generation = ++m_generation;
    // Not awaited: the watched list loads beside startup() and is merged later with marks made in
    // the meantime.
    if (!isLocal() && isSeries())
        loadWatchedEpisodes();
    m_tick.start(m_limits.tickMs);
    co_await startup(generation);
}

// Also settles the quality: an m_qualityIndex of -1 means not chosen yet and is replaced by a
// default, which then stays until an episode switch sets -1 again. Without a download box or with
// an empty link the result is empty, and the caller shows the no-link message.
std::optional<PlayerController::Link> PlayerController::resolveLink()
{
    if (isLocal())
        return Link{QUrl::fromLocalFile(m_args.filePath).toString(), {}};
    if (isSeries()) {
        const SeriesDownloadBox *box = seasonBox(m_args.postDetails, m_season);
        if (!box)
            return std::nullopt;
        if (m_qualityIndex == -1)
            m_qualityIndex = box->getDefaultQualityIndex(m_type, m_episode, m_qualityPreference);
        const QString url = box->getLink(m_type, m_episode, m_qualityIndex);
        if (url.isEmpty())
            return std::nullopt;
        // The second info entry is the quality code; value(1) gives an empty string when the list
        // is shorter.
        return Link{url, box->getEpisodeInfo(m_type, m_episode, m_qualityIndex).value(1)};
    }
    const auto &box = m_args.postDetails.moviesDlbox();
    if (!box)
        return std::nullopt;
    // A film's seasonIndex is a file position: 2 opens the third file, while -1 leaves the choice
    // to the quality preference.
    if (m_qualityIndex == -1)
        m_qualityIndex = m_args.seasonIndex >= 0 ? m_args.seasonIndex : box->getDefaultQualityIndex(m_type, m_qualityPreference);
    const QString url = box->getLink(m_type, m_qualityIndex);
    if (url.isEmpty())
        return std::nullopt;
    return Link{url, box->getItemInfo(m_type, m_qualityIndex).value(1)};
}

// saveWatchData stores entry 0 as the quality and entry 1 as its code, so the order of this list
// matters there.
QStringList PlayerController::qualityInfo() const
{
    if (isSeries()) {
        const SeriesDownloadBox *box = seasonBox(m_args.postDetails, m_season);
        return box ? box->getEpisodeInfo(m_type, m_episode, m_qualityIndex) : QStringList();
    }
    const auto &box = m_args.postDetails.moviesDlbox();
    return box ? box->getItemInfo(m_type, m_qualityIndex) : QStringList();
}

QStringList PlayerController::qualityLabels() const
{
    if (isLocal())
        return {};
    if (isSeries()) {
        const SeriesDownloadBox *box = seasonBox(m_args.postDetails, m_season);
        return box ? box->getAllQualities(m_type, m_episode) : QStringList();
    }
    const auto &box = m_args.postDetails.moviesDlbox();
    return box ? box->getQualities(m_type) : QStringList();
}

// Uses the same conditions as playNextEpisode, and the two must stay in step. At index 9 of 10
// episodes in the first of two seasons, the first test fails and the last line gives true.
bool PlayerController::hasNextEpisode() const
{
    const auto &seasons = m_args.postDetails.seriesDlbox();
    if (!isSeries() || !seasons || seasons->isEmpty())
        return false;
    const SeriesDownloadBox *box = seasonBox(m_args.postDetails, m_season);
    if (box && m_episode + 1 < box->getEpisodesCount())
        return true;
    return m_season + 1 < seasons->size();
}

void PlayerController::openStream(const QString &url, qint64 startMs, bool playNow)
{
    // The flags are reset before open(), because a duration or track list reported during that
    // call must not be wiped afterwards. waitForVideo() also depends on m_videoReadyHandled being
    // false for the new stream.
    m_defaultTracksApplied = false;
    m_videoReadyHandled = false;
    m_position = 0;
    m_duration = 0;
    if (!m_error.isEmpty()) {
        m_error.clear();
        Q_EMIT errorMessageChanged();
    }
    m_engine->open(url, startMs, playNow);
    Q_EMIT streamChanged();
}

void PlayerController::showError(const QString &message)
{
    m_error = message;
    Q_EMIT errorMessageChanged();
}

void PlayerController::showTimeLabel(qint64 ms)
{
    m_timeLabel = player_texts::formatTime(ms);
    Q_EMIT timeLabelChanged();
    // Starting a running timer restarts its three seconds, so the label stays up during a series
    // of seeks.
    m_timeLabelTimer.start();
}

// The result says whether this generation is still the current one, not whether the video is
// ready. A timeout also gives true, so the caller carries on with a slow stream.
QCoro::Task<bool> PlayerController::waitForVideo(int generation, int limitMs)
{
    QPointer<PlayerController> self(this);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(limitMs);
    // The ready flag is tested before the first wait, so a duration that arrived while the stream
    // was being opened is not missed.
    while (self && !m_closed && generation == m_generation && !m_videoReadyHandled && deadline.isActive()) {
        // Either the video becomes ready, or the time runs out (each checked again above).
        const int left = deadline.remainingTime();
        // The timeout is kept at 1 ms or more, since remainingTime() can give 0 for an overdue
        // timer and -1 for an inactive one.
        co_await qCoro(this, &PlayerController::videoReady, std::chrono::milliseconds(qMax(1, left)));
    }
    co_return self && !m_closed && generation == m_generation;
}

QCoro::Task<> PlayerController::startup(int generation)
{
    QPointer<PlayerController> self(this);
    m_qualityPreference = m_app ? m_app->getDefaultPlaybackQuality() : 3;
    std::optional<WatchData> stored;
    if (!isLocal()) {
        const qint64 postId = m_args.postDetails.id();
        // Film rows use season -1, because m_season then holds a file position. With that position
        // in the key, progress would not be found when another file of the same film is opened.
        // The saving and reporting code uses the same rule.
        const int season = isSeries() ? m_season : -1;
        DataState<WatchData> read = co_await m_videos->getWatchData(postId, season, m_episode);
        // After each wait three things may have changed: the object may be gone, the screen
        // closed, or another stream started. In each case this run must not touch the engine.
        if (!self || m_closed || generation != m_generation)
            co_return;
        stored = read.data();
        // Kept so that later saves reuse its pk.
        if (stored)
            m_watchData = stored;
        WatchedMovie opened{postId, QDateTime::currentMSecsSinceEpoch()};
        DataState<NoData> saved = co_await m_videos->saveWatchedMovie(opened);
        Q_UNUSED(saved);
        if (!self || m_closed || generation != m_generation)
            co_return;
    }
    const std::optional<Link> link = resolveLink();
    if (!link) {
        showError(player_texts::noLinkMessage());
        co_return;
    }
    m_qualityCode = link->qualityCode;
    // Opened paused at the start, so nothing plays while the resume question is open.
    openStream(link->url, 0, false);
    const bool current = co_await waitForVideo(generation, m_limits.startWaitMs);
    if (!self || !current)
        co_return;
    if (!isLocal() && stored && stored->time > 0) {
        bool resume = m_args.autoResume;
        if (!resume) {
            m_resumeQuestion = true;
            Q_EMIT resumeQuestionChanged();
            // Suspends until answerResume() emits the user's choice; the check that follows drops
            // an answer that comes after closing or a switch.
            const auto answer = co_await qCoro(this, &PlayerController::resumeAnswered);
            if (!self || m_closed || generation != m_generation)
                co_return;
            resume = answer;
        }
        if (resume) {
            // The time is limited twice, by the stored duration and then by that of the opened
            // stream: 50 minutes stored for a 60 minute file becomes 45 in a file of that length.
            qint64 at = resumePosition(stored->time, stored->duration);
            if (m_duration > 0)
                at = qMin(at, m_duration);
            if (at > 0) {
                m_engine->seek(at);
                showTimeLabel(at);
            }
        } else {
            // Starting over stores the row again with time 0, and since only times above 0 raise
            // the question, it is not asked at the next opening unless new progress is saved.
            WatchData fromStart = *stored;
            fromStart.time = 0;
            fromStart.season = isSeries() ? m_season : -1;
            fromStart.episode = m_episode;
            fromStart.type = movieTypeName(m_type);
            fromStart.updatedAt = 0;
            fromStart.isSavedRemotely = false;
            DataState<WatchData> saved = co_await m_videos->saveWatchData(fromStart);
            Q_UNUSED(saved);
            if (!self || m_closed || generation != m_generation)
                co_return;
            m_watchData.reset();
        }
    }
    if (!self || m_closed || generation != m_generation)
        co_return;
    // Reached with nothing stored, after resuming and after starting over alike; the stream has
    // been paused until now.
    m_engine->play();
}

void PlayerController::answerResume(bool resume)
{
    // An answer without an open question is ignored, so a double tap emits resumeAnswered once.
    if (!m_resumeQuestion)
        return;
    m_resumeQuestion = false;
    Q_EMIT resumeQuestionChanged();
    Q_EMIT resumeAnswered(resume);
}

void PlayerController::onDuration(qint64 ms)
{
    m_duration = ms;
    Q_EMIT durationChanged();
    Q_EMIT streamChanged();
    // The duration may be reported more than once per stream. Only the first positive value makes
    // the video ready, and the flag is set before the signal because waitForVideo() tests it on
    // waking.
    if (ms > 0 && !m_videoReadyHandled) {
        m_videoReadyHandled = true;
        Q_EMIT videoReady(m_generation);
        // An episode counts as watched as soon as its video has loaded, not at the 80 percent
        // threshold. For films the call returns without doing anything.
        if (!isLocal())
            markEpisodeWatched(m_season, m_episode);
    }
}

void PlayerController::applyDefaultTracks()
{
    // Once per opened stream: later track lists (a subtitle loaded from disk, a user's choice)
    // keep what was chosen.
    if (m_defaultTracksApplied)
        return;
    const QList<PlayerTrack> audio = m_engine->audioTracks();
    const QList<PlayerTrack> subtitles = m_engine->subtitleTracks();
    // Leaves the flag unset while both lists are empty, so the first list with content still gets
    // its defaults.
    if (audio.isEmpty() && subtitles.isEmpty())
        return;
    m_defaultTracksApplied = true;
    const QString sub = defaultTrackId(subtitles);
    if (!sub.isEmpty())
        m_engine->setSubtitleTrack(sub);
    const QString aud = defaultTrackId(audio);
    if (!aud.isEmpty())
        m_engine->setAudioTrack(aud);
}

QList<PlayerTrack> PlayerController::usableAudioTracks() const
{
    return usableOf(m_engine->audioTracks());
}

QList<PlayerTrack> PlayerController::usableSubtitleTracks() const
{
    return usableOf(m_engine->subtitleTracks());
}

QVariantList PlayerController::audioTrackList() const
{
    return trackList(usableAudioTracks());
}

QVariantList PlayerController::subtitleTrackList() const
{
    return trackList(usableSubtitleTracks());
}

int PlayerController::currentAudioIndex() const
{
    return player_menus::currentTrack(usableAudioTracks(), m_engine->currentAudioTrack());
}

int PlayerController::currentSubtitleIndex() const
{
    return player_menus::currentTrack(usableSubtitleTracks(), m_engine->currentSubtitleTrack());
}

void PlayerController::playOrPause()
{
    m_engine->playOrPause();
}

void PlayerController::play()
{
    m_engine->play();
}

void PlayerController::pause()
{
    m_engine->pause();
}

void PlayerController::seek(qint64 positionMs)
{
    // With a known duration of 100000, a request for 120000 goes to 100000 and one for -5 to 0.
    // While the duration is unknown only the lower limit applies.
    const qint64 at = m_duration > 0 ? qBound<qint64>(0, positionMs, m_duration) : qMax<qint64>(0, positionMs);
    m_engine->seek(at);
    showTimeLabel(at);
}

void PlayerController::setRate(double rate)
{
    m_engine->setRate(rate);
}

void PlayerController::setVolume(int volume)
{
    m_engine->setVolume(qBound(0, volume, 100));
}

void PlayerController::setKeepAspect(bool keep)
{
    m_engine->setKeepAspect(keep);
}

void PlayerController::selectAudioTrack(int index)
{
    const QList<PlayerTrack> tracks = usableAudioTracks();
    // The index counts usable tracks only. Choosing the track that is already active does not
    // reach the engine.
    if (index >= 0 && index < tracks.size() && tracks[index].id != m_engine->currentAudioTrack())
        m_engine->setAudioTrack(tracks[index].id);
}

void PlayerController::selectSubtitleTrack(int index)
{
    const QList<PlayerTrack> tracks = usableSubtitleTracks();
    // Any negative index turns subtitles off through the "no" selection.
    if (index < 0) {
        m_engine->setSubtitleTrack(QStringLiteral("no"));
        return;
    }
    if (index < tracks.size() && tracks[index].id != m_engine->currentSubtitleTrack())
        m_engine->setSubtitleTrack(tracks[index].id);
}

void PlayerController::loadSubtitleFile(const QString &fileUrl)
{
    const QUrl url(fileUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : fileUrl;
    if (path.isEmpty())
        return;
    m_engine->addSubtitleFile(path, QFileInfo(path).fileName());
}

void PlayerController::menuOpened()
{
    // A second report of the same menu must not overwrite m_playingBeforeMenu, since playback is
    // paused by then and would not continue on closing.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    m_playingBeforeMenu = m_playing;
    m_engine->pause();
}

void PlayerController::menuClosed()
{
    if (!m_menuOpen)
        return;
    m_menuOpen = false;
    if (m_playingBeforeMenu)
        m_engine->play();
}

void PlayerController::chooseQuality(int index)
{
    // An open menu has paused playback, so m_playing no longer tells what the user was doing and
    // the value from before the menu is used.
    const bool wasPlaying = m_menuOpen ? m_playingBeforeMenu : m_playing;
    // Cleared here so that a menuClosed() that follows does nothing and cannot start playback
    // while the new stream is still loading.
    m_menuOpen = false;
    switchQuality(index, wasPlaying);
}

QCoro::Task<> PlayerController::switchQuality(int index, bool wasPlaying)
{
    QPointer<PlayerController> self(this);
    if (isLocal())
        co_return;
    // The quality stays, so the stream is kept and only the pause made by the menu is undone.
    if (index == m_qualityIndex) {
        if (wasPlaying)
            m_engine->play();
        co_return;
    }
    const qint64 current = m_engine->position();
    // The last reported position stands in when the engine gives less than 1. Position and rate
    // are both read now, because openStream() sets m_position to 0.
    const qint64 p = current >= 1 ? current : m_position;
    const double keptRate = m_engine->rate();
    // Ends a startup() or an earlier switch that is still waiting, which would otherwise seek or
    // play in the new stream.
    const int generation = ++m_generation;
    m_qualityIndex = index;
    const std::optional<Link> link = resolveLink();
    if (!link) {
        showError(player_texts::noLinkMessage());
        co_return;
    }
    m_qualityCode = link->qualityCode;
    openStream(link->url, p, false);
    // From position 0 there is nothing to seek to, so the wait is skipped and the rate and play
    // state are restored at once.
    if (p > 0) {
        const bool still = co_await waitForVideo(generation, m_limits.switchWaitMs);
        if (!self || !still)
            co_return;
        m_engine->seek(p);
        showTimeLabel(p);
    }
    m_engine->setRate(keptRate);
    if (wasPlaying)
        m_engine->play();
}

void PlayerController::switchEpisode(int season, int episode, int movieType)
{
    // The type arrives as a plain int and is bounded to 0 to 3 before the cast.
    switchEpisodeTo(season, episode, static_cast<MovieType>(qBound(0, movieType, 3)));
}

void PlayerController::playNextEpisode()
{
    const auto &seasons = m_args.postDetails.seriesDlbox();
    if (!isSeries() || !seasons || seasons->isEmpty())
        return;
    const SeriesDownloadBox *box = seasonBox(m_args.postDetails, m_season);
    // After a season's last episode comes index 0 of the next season, with the version type kept.
    // After the last season nothing happens.
    if (box && m_episode + 1 < box->getEpisodesCount())
        switchEpisodeTo(m_season, m_episode + 1, m_type);
    else if (m_season + 1 < seasons->size())
        switchEpisodeTo(m_season + 1, 0, m_type);
}

QObject *PlayerController::createSeasonsModal()
{
    const auto &seasons = m_args.postDetails.seriesDlbox();
    if (!isSeries() || !seasons || seasons->isEmpty())
        return nullptr;
    // The old modal is removed through the event loop, so a signal it is emitting at this moment
    // can finish first.
    if (m_seasonsModal)
        m_seasonsModal->deleteLater();
    QPointer<PlayerController> self(this);
    // The check reads m_watched when it is called, so episodes marked after the modal was created
    // count too.
    m_seasonsModal = new StreamChoiceController(*seasons, m_season, m_episode, m_type, [self](int season, int position) {
        if (!self)
            return false;
        for (const WatchedEpisode &w : std::as_const(self->m_watched)) {
            if (w.season == season && w.episode == position)
                return true;
        }
        return false;
    }, this);
    connect(m_seasonsModal, &StreamChoiceController::episodeSelected, this, &PlayerController::switchEpisode);
    return m_seasonsModal;
}

QCoro::Task<> PlayerController::switchEpisodeTo(int season, int episode, MovieType type)
{
    if (season == m_season && episode == m_episode)
        co_return;
    // Raised before any state changes, so coroutines of the old episode that compare generations
    // stop when they wake.
    ++m_generation;
    m_season = season;
    m_episode = episode;
    m_type = type;
    // The new episode gets its own default quality and its own threshold. The two stored rows are
    // dropped because their pk would otherwise be written into the new episode's rows.
    m_qualityIndex = -1;
    m_thresholdReached = false;
    m_watchingEpisode.reset();
    m_watchData.reset();
    if (m_resumeQuestion) {
        // A question of the previous episode is withdrawn.
        m_resumeQuestion = false;
        Q_EMIT resumeQuestionChanged();
    }
    // Reaching the threshold stops the timer, so it has to be started again for the new episode.
    m_tick.start(m_limits.tickMs);
    m_engine->stop();
    const std::optional<Link> link = resolveLink();
    if (!link) {
        Q_EMIT streamChanged();
        showError(player_texts::noLinkMessage());
        co_return;
    }
    m_qualityCode = link->qualityCode;
    // Plays at once from the beginning; the resume question belongs to startup() only.
    openStream(link->url, 0, true);
}

QCoro::Task<> PlayerController::progressTick()
{
    if (m_closed || isLocal())
        co_return;
    if (m_thresholdReached) {
        m_tick.stop();
        co_return;
    }
    // Past the threshold the handler takes the place of the regular save, because it removes the
    // progress row.
    if (atThreshold(m_engine->position(), m_engine->duration())) {
        m_tick.stop();
        co_await thresholdHandling();
        co_return;
    }
    QPointer<PlayerController> self(this);
    const int generation = m_generation;
    co_await saveWatchData(false);
    // Films are done after the watch data. A series also keeps a row for the episode being
    // watched, unless the episode changed during the save.
    if (!self || m_closed || generation != m_generation || !isSeries())
        co_return;
    WatchingEpisode row;
    if (m_watchingEpisode)
        row.pk = m_watchingEpisode->pk;
    row.id = m_args.postDetails.id();
    row.season = m_season;
    row.episode = m_episode;
    row.time = m_engine->position();
    row.duration = m_engine->duration();
    row.type = movieTypeName(m_type);
    // The row counts as new until onBlocState has taken over the stored one for this episode; from
    // then on its pk is sent and the row is updated.
    co_await m_bloc->add(PlayerSaveWatchingEpisodeEvent{row, !m_watchingEpisode.has_value()});
}

void PlayerController::onBlocState()
{
    if (const auto *saved = std::get_if<PlayerSaveWatchingEpisodeSuccess>(&m_bloc->state())) {
        // A late answer for an episode no longer playing is not this episode's row.
        if (saved->episode.id == m_args.postDetails.id() && saved->episode.season == m_season
            && saved->episode.episode == m_episode)
            m_watchingEpisode = saved->episode;
    }
}

QCoro::Task<> PlayerController::saveWatchData(bool savedRemotely)
{
    // Once the threshold is reached the progress row is deleted, and an ordinary save would bring
    // it back.
    if (isLocal() || (m_thresholdReached && !savedRemotely))
        co_return;
    const qint64 p = m_engine->position();
    const qint64 d = m_engine->duration();
    // While the stream loads or the resume question is open the position can still be 0, and
    // saving that would overwrite the stored progress.
    if (p <= 0)
        co_return;
    const QStringList info = qualityInfo();
    WatchData row;
    if (m_watchData)
        row.pk = m_watchData->pk;
    row.id = m_args.postDetails.id();
    row.type = movieTypeName(m_type);
    // Never a null text: the columns are NOT NULL.
    row.quality = info.value(0).isNull() ? QStringLiteral("") : info.value(0);
    row.qualityCode = info.value(1).isNull() ? QStringLiteral("") : info.value(1);
    row.time = p;
    row.duration = d;
    row.season = isSeries() ? m_season : -1;
    row.episode = m_episode;
    row.audioTrack = currentAudioIndex();
    row.subtitleTrack = currentSubtitleIndex();
    row.updatedAt = 0;
    row.isSavedRemotely = savedRemotely;
    QPointer<PlayerController> self(this);
    // The row is built completely before the wait, so it describes the episode that was playing
    // even if a switch follows.
    const int generation = m_generation;
    DataState<WatchData> saved = co_await m_videos->saveWatchData(row);
    if (!self || generation != m_generation || saved.isError())
        co_return;
    // Read back so that m_watchData holds the row with its stored pk, which the next save then
    // reuses.
    DataState<WatchData> read = co_await m_videos->getWatchData(row.id, row.season, row.episode);
    if (!self || generation != m_generation)
        co_return;
    if (read.data())
        m_watchData = read.data();
}

QCoro::Task<> PlayerController::thresholdHandling()
{
    if (m_thresholdReached || isLocal())
        co_return;
    // Set before the first wait, because the timer and the engine's completed signal can both lead
    // here for the same episode.
    m_thresholdReached = true;
    m_tick.stop();
    QPointer<PlayerController> self(this);
    // Copied to locals, since the user may switch episodes during the waits below and the report
    // must still name the finished one.
    const qint64 postId = m_args.postDetails.id();
    const int season = isSeries() ? m_season : -1;
    const int episode = m_episode;
    const qint64 p = m_engine->position();
    const qint64 d = m_engine->duration();
    if (TempDb::isLoggedIn().value()) {
        // Adding 500 before dividing rounds milliseconds to the nearest second: 2880499 gives 2880
        // and 2880500 gives 2881.
        co_await m_videos->saveWatchStatusRemotely(postId, season, episode, (p + 500) / 1000, (d + 500) / 1000);
        if (!self)
            co_return;
    }
    // This episode's row is reported; rows of other episodes that were not sent yet stay.
    DataState<NoData> deleted = co_await m_videos->deleteReportedWatchData(postId, season, episode);
    if (!self || deleted.isError())
        co_return;
    // The row in memory is dropped only if the same episode is still open. For a film the season
    // test compares m_season with itself and so always holds.
    if (m_season == (isSeries() ? season : m_season) && m_episode == episode)
        m_watchData.reset();
    co_await markEpisodeWatched(isSeries() ? season : m_season, episode);
}

QCoro::Task<> PlayerController::markEpisodeWatched(int season, int episode)
{
    if (!isSeries() || isLocal())
        co_return;
    // An episode already in the list is not saved a second time, so calls from both onDuration and
    // thresholdHandling do no harm.
    for (const WatchedEpisode &w : std::as_const(m_watched)) {
        if (w.season == season && w.episode == episode)
            co_return;
    }
    QPointer<PlayerController> self(this);
    WatchedEpisode row;
    row.id = m_args.postDetails.id();
    row.season = season;
    row.episode = episode;
    row.type = QStringLiteral("subtitle");
    // In memory first, so a second marking while this one is saved does nothing.
    m_watched << row;
    DataState<NoData> saved = co_await m_videos->saveWatchedEpisode(row);
    if (!self || saved.isError())
        co_return;
    std::optional<WatchingEpisode> watching;
    // Prefers the row in memory and asks the storage only when that belongs to another episode or
    // is missing.
    if (m_watchingEpisode && m_watchingEpisode->season == season && m_watchingEpisode->episode == episode)
        watching = m_watchingEpisode;
    if (!watching) {
        DataState<WatchingEpisode> read = co_await m_videos->getWatchingEpisode(row.id, season, episode);
        if (!self)
            co_return;
        watching = read.data();
    }
    if (watching) {
        DataState<NoData> deleted = co_await m_videos->deleteWatchingEpisode(*watching);
        Q_UNUSED(deleted);
        if (!self)
            co_return;
        // Tested again after the delete, because m_watchingEpisode may by now be the row of a
        // different episode.
        if (m_watchingEpisode && m_watchingEpisode->season == season && m_watchingEpisode->episode == episode)
            m_watchingEpisode.reset();
    }
}

QCoro::Task<> PlayerController::loadWatchedEpisodes()
{
    QPointer<PlayerController> self(this);
    DataState<QList<WatchedEpisode>> read = co_await m_videos->getWatchedEpisodes(m_args.postDetails.id());
    if (!self || m_closed || !read.data())
        co_return;
    auto key = [](const WatchedEpisode &w) { return QStringLiteral("%1:%2").arg(w.season).arg(w.episode); };
    QList<WatchedEpisode> merged = *read.data();
    // Episodes marked while the list was being read exist only in memory, and a plain assignment
    // would lose them. Where both sides have the same season and episode, the row in memory wins.
    for (const WatchedEpisode &inMemory : std::as_const(m_watched)) {
        bool replaced = false;
        for (WatchedEpisode &row : merged) {
            if (key(row) == key(inMemory)) {
                row = inMemory;
                replaced = true;
            }
        }
        if (!replaced)
            merged << inMemory;
    }
    m_watched = merged;
    Q_EMIT streamChanged();
}

QCoro::Task<> PlayerController::flush()
{
    // Both leave() and close() come through here, and the flag is set before the first wait so
    // that the final save runs once.
    if (m_flushed)
        co_return;
    m_flushed = true;
    m_tick.stop();
    if (isLocal())
        co_return;
    QPointer<PlayerController> self(this);
    // After the threshold the progress row has been handled already, so only the sending of unsent
    // data remains.
    if (!m_thresholdReached) {
        co_await saveWatchData(false);
        if (!self)
            co_return;
    }
    // Comes after the local save, so that the last position is stored before unsent data is handed
    // on.
    co_await m_videos->saveUnsavedRemotelyData();
}

void PlayerController::leave()
{
    QPointer<PlayerController> self(this);
    // The pointer is a parameter and not a capture: the lambda object is gone after this
    // statement, while a coroutine keeps its parameters in its own frame until it ends.
    [](QPointer<PlayerController> self) -> QCoro::Task<> {
        co_await self->flush();
        if (self)
            Q_EMIT self->leaveReady();
    }(self);
}

void PlayerController::close()
{
    closeScreen();
}

QCoro::Task<> PlayerController::closeScreen()
{
    m_controls->close();
    m_tick.stop();
    m_timeLabelTimer.stop();
    QPointer<PlayerController> self(this);
    // Runs before the engine is stopped, because saveWatchData reads the position from it.
    co_await flush();
    if (!self)
        co_return;
    // Set before the open question is answered below. startup() then wakes with false, sees the
    // flag and returns, instead of storing time 0 over the user's progress.
    m_closed = true;
    m_bloc->close();
    if (m_resumeQuestion)
        answerResume(false);
    if (m_engine)
        m_engine->stop();
}
