#pragma once

// The playback engine over libmpv: one mpv handle per player screen. mpv's events reach this
// object through its wake-up callback and a queued call that drains them until none is left;
// nothing ever waits on mpv. The position is reported at most every 250 ms. mpv draws no text
// subtitle (the application draws their lines); it draws a selected bitmap subtitle track (PGS,
// VobSub), which the application cannot.

#include "playback_engine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <memory>
#include <mutex>

class QTemporaryDir;

struct mpv_handle;
struct mpv_event;

class MpvPlayer : public PlaybackEngine
{
    Q_OBJECT

public:
    enum class VideoOutput {
        // No picture (tests, audio only).
        None,
        // Frames go to a render context (MpvVideoItem); streams open only once it exists.
        RenderApi,
    };

    struct Options
    {
        VideoOutput video = VideoOutput::RenderApi;
        // mpv's audio output; empty = its own choice ("null" in tests).
        QString audioOutput;
    };

    explicit MpvPlayer(Options options, QObject *parent = nullptr);
    ~MpvPlayer() override;

    // False when mpv could not be created (the screen shows an error).
    bool isValid() const { return bool(m_handle); }
    // The handle, shared with the render context so it outlives it.
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }
    // Called (from any thread) once the render context exists; opens a stream asked for before.
    void renderContextReady();
    // Counts the streams opened so far (the video item notes the first frame of each).
    int streamSerial() const { return m_streamSerial; }

    void open(const QString &url, qint64 startMs, bool playNow) override;
    void play() override;
    void pause() override;
    void playOrPause() override;
    void stop() override;
    void seek(qint64 positionMs) override;
    void setRate(double rate) override;
    void setVolume(int volume) override;
    void setAudioTrack(const QString &id) override;
    void setSubtitleTrack(const QString &id) override;
    void addSubtitleFile(const QString &fileOrUri, const QString &title) override;
    void setKeepAspect(bool keep) override;
    // Ends playback and releases the stream; the handle goes with the last render context.
    void dispose();
    // What the video output keeps with this player (its render context, made before the item that
    // shows it); it goes with the player.
    std::shared_ptr<void> videoOutputState() const { return m_videoOutputState; }
    void setVideoOutputState(std::shared_ptr<void> state) { m_videoOutputState = std::move(state); }

    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    bool isPlaying() const override { return m_playing; }
    double rate() const override { return m_rate; }
    int volume() const override { return m_volume; }
    bool isBuffering() const override { return m_buffering; }
    QList<PlayerTrack> audioTracks() const override { return m_audio; }
    QList<PlayerTrack> subtitleTracks() const override { return m_subtitles; }
    QString currentAudioTrack() const override { return m_aid; }
    QString currentSubtitleTrack() const override { return m_sid; }
    QStringList subtitleLines() const override { return m_lines; }
    double videoAspect() const override { return m_aspect; }
    // Whether mpv itself draws subtitles now (only for a bitmap track).
    bool drawsSubtitles() const { return m_mpvDrawsSubtitles; }

Q_SIGNALS:
    // A frame is ready for the render context (any thread).
    void frameReady();

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void command(const QStringList &args);
    void setProperty(const char *name, const QString &value);
    void setPlaying(bool playing);
    void setBuffering(bool buffering);
    void updatePosition(qint64 ms, bool force);
    void updateSubtitleDrawing();
    void resetStream();
    void releaseFreedMemorySoon();
    // Interface thread, m_openLock held.
    void dropPendingOpen();

    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<void> m_videoOutputState;
    Options m_options;
    // The render context is made on the render thread, which then sends a waiting loadfile itself.
    std::mutex m_openLock; // guards the two below, and m_handle against its reset
    bool m_renderReady = false;
    QList<QByteArray> m_pendingOpen; // a loadfile waiting for the render context
    quint64 m_pendingRequest = 0;    // its request number
    quint64 m_lastRequest = 0;
    QHash<quint64, QByteArray> m_requests; // queued commands and property changes by request: their names
    int m_streamSerial = 0;
    bool m_releasePending = false;

    bool m_paused = true;
    bool m_idle = true;
    bool m_playing = false;
    bool m_loading = false;
    bool m_pausedForCache = false;
    bool m_buffering = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    double m_rate = 1.0;
    int m_volume = 100;
    QList<PlayerTrack> m_audio;
    QList<PlayerTrack> m_subtitles;
    QString m_aid = QStringLiteral("auto");
    QString m_sid = QStringLiteral("auto");
    QStringList m_lines;
    double m_aspect = 0;
    bool m_mpvDrawsSubtitles = false;
    qint64 m_entryId = -1; // playlist entry of the stream now loaded
    std::unique_ptr<QTemporaryDir> m_subtitleCopies; // UTF-8 copies of loaded subtitle files
    QElapsedTimer m_sincePosition;
    bool m_forcePosition = true;
};
