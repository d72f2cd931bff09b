#pragma once

// The player screen's state: opens the stream of its PlayerArgs, asks whether to resume, switches
// quality and episode, picks the default tracks once per stream, saves progress every 10 seconds,
// reports the title as watched past 80 % (or at a normal end), marks watched episodes and sends
// unsent progress when the screen is left. A downloaded file plays without touching the history.
//
// Every step that waits belongs to the stream it was started for (a generation counted up by each
// open): a step of a stream that was replaced meanwhile is dropped.

#include "player/player_args.h"
#include "player/player_bloc.h"

#include "repository/video_repository.h" // WatchData, WatchedEpisode
#include "playback_engine.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <optional>

class AppRepository;
class PlayerControls;
class PlayerSettings;
class StreamChoiceController;
class VideoRepository;

class PlayerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *engine READ engineObject CONSTANT)
    Q_PROPERTY(QObject *bloc READ bloc CONSTANT)
    // The subtitle style and speed (read from the preferences at start) and the control bar's state.
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject *controls READ controlsObject CONSTANT)
    // The picture's display aspect, 0 before the stream shows one.
    Q_PROPERTY(double videoAspect READ videoAspect NOTIFY videoAspectChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString episodeLine READ episodeLine NOTIFY streamChanged)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(bool isLocal READ isLocal CONSTANT)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(int seasonIndex READ seasonIndex NOTIFY streamChanged)
    Q_PROPERTY(int episodeIndex READ episodeIndex NOTIFY streamChanged)
    Q_PROPERTY(int qualityIndex READ qualityIndex NOTIFY streamChanged)
    Q_PROPERTY(QString qualityCode READ qualityCode NOTIFY streamChanged)
    Q_PROPERTY(QStringList qualityLabels READ qualityLabels NOTIFY streamChanged)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY streamChanged)
    Q_PROPERTY(bool tracksLoaded READ tracksLoaded NOTIFY tracksChanged)
    // Usable tracks as {id, name, lang, isDefault, codec}; the current one by position, -1 none.
    Q_PROPERTY(QVariantList audioTracks READ audioTrackList NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTrackList NOTIFY tracksChanged)
    Q_PROPERTY(int currentAudioIndex READ currentAudioIndex NOTIFY tracksChanged)
    Q_PROPERTY(int currentSubtitleIndex READ currentSubtitleIndex NOTIFY tracksChanged)
    Q_PROPERTY(QStringList subtitleLines READ subtitleLines NOTIFY subtitleLinesChanged)
    // The same lines as one text, a line break between them (the subtitle layer's input).
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleLinesChanged)
    Q_PROPERTY(bool resumeQuestion READ resumeQuestion NOTIFY resumeQuestionChanged)
    // Not empty when nothing can be played: shown in place of the video with a way out.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // The time just sought to, "" when none (the view shows it for 3 seconds).
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY timeLabelChanged)

public:
    struct Limits
    {
        int startWaitMs = 30000;   // first positive duration after opening
        int switchWaitMs = 20000;  // the same after a quality switch
        int tickMs = 10000;        // progress saving
    };

    // The controller owns neither the engine nor the repositories; it owns its PlayerBloc.
    PlayerController(PlayerArgs args, PlaybackEngine *engine, AppRepository *app, VideoRepository *videos,
                     QObject *parent = nullptr);
    ~PlayerController() override;

    void setLimits(Limits limits) { m_limits = limits; }

    // Opening the screen: reads the style, starts the stream, loads the watched episodes and
    // starts the progress timer. The returned task ends when the start-up has (resume included).
    QCoro::Task<> start();

    QObject *engineObject() const { return m_engine; }
    PlaybackEngine *engine() const { return m_engine; }
    QObject *bloc() const { return m_bloc; }
    PlayerSettings *settings() const { return m_settings; }
    QObject *settingsObject() const;
    PlayerControls *controls() const { return m_controls; }
    QObject *controlsObject() const;
    double videoAspect() const { return m_engine ? m_engine->videoAspect() : 0.0; }
    QString title() const;
    QString episodeLine() const;
    bool isSeries() const { return m_args.isSeries(); }
    bool isLocal() const { return m_args.isLocalPlayback(); }
    bool isPlaying() const { return m_playing; }
    bool isBuffering() const { return m_buffering; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    int volume() const { return m_volume; }
    double rate() const { return m_rate; }
    int seasonIndex() const { return m_season; }
    int episodeIndex() const { return m_episode; }
    MovieType movieType() const { return m_type; }
    int qualityIndex() const { return m_qualityIndex; }
    QString qualityCode() const { return m_qualityCode; }
    QStringList qualityLabels() const;
    bool hasNextEpisode() const;
    bool tracksLoaded() const { return m_tracksLoaded; }
    QList<PlayerTrack> usableAudioTracks() const;
    QList<PlayerTrack> usableSubtitleTracks() const;
    QVariantList audioTrackList() const;
    QVariantList subtitleTrackList() const;
    int currentAudioIndex() const;
    int currentSubtitleIndex() const;
    QStringList subtitleLines() const { return m_engine->subtitleLines(); }
    QString subtitleText() const { return m_engine->subtitleLines().join(QLatin1Char('\n')); }
    bool resumeQuestion() const { return m_resumeQuestion; }
    QString errorMessage() const { return m_error; }
    QString timeLabel() const { return m_timeLabel; }
    QList<WatchedEpisode> watchedEpisodes() const { return m_watched; }
    bool thresholdReached() const { return m_thresholdReached; }
    bool isTicking() const { return m_tick.isActive(); }

    // The resume position of a stored row: milliseconds, never past a known duration.
    static qint64 resumePosition(qint64 storedTime, qint64 duration);
    // The at-threshold test: at least 80 % of a known duration played.
    static bool atThreshold(qint64 positionMs, qint64 durationMs);

    // The answer to the resume question (no = from the start).
    Q_INVOKABLE void answerResume(bool resume);
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void setRate(double rate);
    Q_INVOKABLE void setVolume(int volume);
    void setKeepAspect(bool keep);
    Q_INVOKABLE void selectAudioTrack(int index);
    // index of subtitleTracks, or -1 for none.
    Q_INVOKABLE void selectSubtitleTrack(int index);
    // A subtitle file chosen on disk (file URL or path).
    Q_INVOKABLE void loadSubtitleFile(const QString &fileUrl);
    // A menu that pauses while open (speed, subtitles, audio, quality): opening remembers whether
    // playback ran; closing without a choice resumes it.
    Q_INVOKABLE void menuOpened();
    Q_INVOKABLE void menuClosed();
    // A quality chosen in the quality menu (closes it).
    Q_INVOKABLE void chooseQuality(int index);
    Q_INVOKABLE void switchEpisode(int season, int episode, int movieType);
    Q_INVOKABLE void playNextEpisode();
    // The seasons modal's state for a series (null otherwise): where the player is, the episodes
    // watched, and a chosen episode switched to. Owned by this controller; the previous one goes.
    Q_INVOKABLE QObject *createSeasonsModal();
    // Back: saves and sends the progress, then asks the view to close (leaveReady).
    Q_INVOKABLE void leave();
    // The view goes away: closeScreen without waiting for it.
    Q_INVOKABLE void close();

    // The steps, for the view's timers and for tests.
    QCoro::Task<> switchQuality(int index, bool wasPlaying);
    QCoro::Task<> switchEpisodeTo(int season, int episode, MovieType type);
    QCoro::Task<> progressTick();
    QCoro::Task<> flush();
    // Cancels the timers and the listening, flushes, and stops the engine.
    QCoro::Task<> closeScreen();

Q_SIGNALS:
    void streamChanged();
    void playingChanged();
    void bufferingChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void rateChanged();
    void tracksChanged();
    void subtitleLinesChanged();
    void resumeQuestionChanged();
    void errorMessageChanged();
    void timeLabelChanged();
    void videoAspectChanged();
    void leaveReady();
    // The current stream reported its first positive duration (internal wait).
    void videoReady(int generation);
    void resumeAnswered(bool resume);

private:
    struct Link
    {
        QString url;
        QString qualityCode;
    };
    bool gone() const { return m_closed; }
    std::optional<Link> resolveLink();
    QCoro::Task<bool> waitForVideo(int generation, int limitMs);
    QCoro::Task<> startup(int generation);
    QCoro::Task<> loadWatchedEpisodes();
    QCoro::Task<> markEpisodeWatched(int season, int episode);
    QCoro::Task<> thresholdHandling();
    QCoro::Task<> saveWatchData(bool savedRemotely);
    void openStream(const QString &url, qint64 startMs, bool playNow);
    void showError(const QString &message);
    void showTimeLabel(qint64 ms);
    void applyDefaultTracks();
    void onDuration(qint64 ms);
    void onBlocState();
    QStringList qualityInfo() const;

    PlayerArgs m_args;
    QPointer<PlaybackEngine> m_engine;
    AppRepository *m_app;
    VideoRepository *m_videos;
    PlayerBloc *m_bloc;
    PlayerSettings *m_settings;
    PlayerControls *m_controls = nullptr;
    QPointer<StreamChoiceController> m_seasonsModal;
    Limits m_limits;
    QTimer m_tick;
    QTimer m_timeLabelTimer;

    int m_generation = 0;
    int m_season = 0;
    int m_episode = -1;
    MovieType m_type = MovieType::subtitle;
    int m_qualityIndex = -1;
    int m_qualityPreference = 3;
    QString m_qualityCode;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_tracksLoaded = false;
    int m_volume = 100;
    double m_rate = 1.0;
    QList<WatchedEpisode> m_watched;
    std::optional<WatchingEpisode> m_watchingEpisode;
    std::optional<WatchData> m_watchData;
    bool m_videoReadyHandled = false;
    bool m_thresholdReached = false;
    bool m_flushed = false;
    bool m_defaultTracksApplied = false;
    bool m_resumeQuestion = false;
    bool m_playingBeforeMenu = false;
    bool m_menuOpen = false;
    bool m_closed = false;
    QString m_error;
    QString m_timeLabel;
};
