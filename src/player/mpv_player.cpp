/*
 * Drives one mpv instance and turns its events into the signals of a playback engine. Requests go
 * out through command() and setProperty() without waiting, and state comes back through observed
 * properties: mpv's wakeup queues drainEvents(), and handleEvent() updates the members and emits
 * changes. A stream opened before the render context exists is parked in m_pendingOpen and sent by
 * renderContextReady(), possibly from another thread, so m_openLock guards that hand-over. When
 * mpv could not be created or initialised, m_handle is null and requests are not sent.
 */
#include "mpv_player.h"
#include "mpv_library.h"

#include "subtitle_file.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <mpv/client.h>

#include <clocale>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcPlayerEngine, "velmora.player")

namespace {

// Reply ids of the observed properties.
enum Observed : uint64_t {
    // These ids may equal request numbers from m_lastRequest without a clash: property changes and
    // replies arrive as different event types and are looked up separately.
    kPause = 1,
    kTimePos,
    kDuration,
    kVolume,
    kSpeed,
    kPausedForCache,
    kIdleActive,
    kTrackList,
    kAid,
    kSid,
    kSubText,
    kAspect,
};

constexpr qint64 kPositionInterval = 250; // ms between position reports
// A stream that reaches its end this far short of its duration ended early (a cut connection or
// a broken file often ends as a plain end of file).
constexpr qint64 kEndTolerance = 3000;
// After a stream ends or is replaced, the wait before its freed memory goes back to the system.
constexpr int kReleaseDelayMs = 2000;

QString nodeString(const mpv_node &node)
{
    // Track ids arrive as integers while the selected track is observed as text; turning both into
    // text lets updateSubtitleDrawing() compare them. Other formats give an empty string.
    if (node.format == MPV_FORMAT_STRING)
        return QString::fromUtf8(node.u.string);
    if (node.format == MPV_FORMAT_INT64)
        return QString::number(node.u.int64);
    return {};
}

QString trackIdText(const char *value)
{
    // Null and empty both become "no", mpv's own word for no track selected, so the rest of the
    // class has a single value to test for.
    const QString text = value ? QString::fromUtf8(value) : QString();
    return text.isEmpty() ? QStringLiteral("no") : text;
}

} // namespace

bool isBitmapSubtitleCodec(const QString &codec)
{
    static const QStringList bitmap{QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("dvd_subtitle"),
                                    QStringLiteral("dvb_subtitle"), QStringLiteral("xsub")};
    return bitmap.contains(codec);
}

MpvPlayer::MpvPlayer(Options options, QObject *parent)
    : PlaybackEngine(parent), m_options(std::move(options))
{
    // mpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *raw = mpv_create();
    if (!raw) {
        qCWarning(lcPlayerEngine) << "mpv could not be created" << mpv_library::errorText();
        return;
    }
    // The deleter ends mpv when the last owner of the pointer lets go, so anything holding a copy
    // keeps the instance alive beyond dispose().
    m_handle = std::shared_ptr<mpv_handle>(raw, [](mpv_handle *h) { mpv_terminate_destroy(h); });
    // A refused option is logged and the player still starts, without that setting.
    auto option = [raw](const char *name, const QString &value) {
        if (mpv_set_option_string(raw, name, value.toUtf8().constData()) < 0)
            qCWarning(lcPlayerEngine) << "mpv option not taken:" << name << value;
    };
    // With "libmpv" the picture is drawn through a render context that the application makes;
    // "null" decodes without showing anything.
    option("vo", m_options.video == VideoOutput::RenderApi ? QStringLiteral("libmpv") : QStringLiteral("null"));
    // No render context will come in this mode, so open() must not wait for one.
    if (m_options.video == VideoOutput::None)
        m_renderReady = true;
    if (!m_options.audioOutput.isEmpty())
        option("ao", m_options.audioOutput);
    // No usable sound device (none, or one another program holds): play the picture silently
    // instead of ending the stream with an error.
    option("audio-fallback-to-null", QStringLiteral("yes"));
    option("hwdec", QStringLiteral("auto-safe"));
    // Keeps mpv running with no file loaded, so one instance serves stream after stream.
    option("idle", QStringLiteral("yes"));
    // The end of a stream then unloads it and raises an end-of-file event; with keep-open mpv
    // would pause on the last frame and completed() would not follow.
    option("keep-open", QStringLiteral("no"));
    option("terminal", QStringLiteral("no"));
    option("input-default-bindings", QStringLiteral("no"));
    option("input-vo-keyboard", QStringLiteral("no"));
    option("osc", QStringLiteral("no"));
    option("sub-auto", QStringLiteral("no"));
    // mpv still reports the current line in "sub-text" while it draws none, which is how the
    // application gets the text. updateSubtitleDrawing() switches this for bitmap tracks.
    option("sub-visibility", QStringLiteral("no"));
    option("ytdl", QStringLiteral("no"));
    option("audio-display", QStringLiteral("no"));
    // The options above are set before this call because several of them are only read while mpv
    // starts. On failure the reset destroys the handle, and the null pointer marks the player as
    // unusable.
    if (mpv_initialize(raw) < 0) {
        qCWarning(lcPlayerEngine) << "mpv could not be initialised";
        m_handle.reset();
        return;
    }
    // mpv sends a first change event for each observed property, so the members take their
    // starting values the same way as later ones.
    mpv_observe_property(raw, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, kVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, kIdleActive, "idle-active", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(raw, kAid, "aid", MPV_FORMAT_STRING);
    mpv_observe_property(raw, kSid, "sid", MPV_FORMAT_STRING);
    mpv_observe_property(raw, kSubText, "sub-text", MPV_FORMAT_STRING);
    mpv_observe_property(raw, kAspect, "video-params/aspect", MPV_FORMAT_DOUBLE);
    // The callback runs on one of mpv's threads: it only queues a drain on this object's thread.
    mpv_set_wakeup_callback(raw, [](void *data) {
        auto *player = static_cast<MpvPlayer *>(data);
        QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
    }, this);
}

namespace {

QList<QByteArray> utf8(const QStringList &args)
{
    // Owns the encoded text; the argument array in sendCommand() only points into it.
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toUtf8();
    return bytes;
}

// Queues the command `args` (UTF-8) to mpv; thread-safe, as mpv's client functions are.
int sendCommand(mpv_handle *handle, quint64 request, const QList<QByteArray> &args)
{
    std::vector<const char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(a.constData());
    // mpv finds the end of the arguments by this null entry.
    argv.push_back(nullptr);
    return mpv_command_async(handle, request, argv.data());
}

} // namespace

MpvPlayer::~MpvPlayer()
{
    dispose();
}

void MpvPlayer::dispose()
{
    // Makes a second call harmless, as when the owner disposes of the player and the destructor
    // follows.
    if (!m_handle)
        return;
    // Taken off first, because the callback holds a bare pointer to this object and mpv's threads
    // could otherwise still use it.
    mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    {
        const std::lock_guard<std::mutex> guard(m_openLock);
        m_pendingOpen.clear();
    }
    const char *quit[] = {"stop", nullptr};
    // This one waits for mpv, unlike command(), so the stop has been carried out before the handle
    // is let go.
    mpv_command(m_handle.get(), quit);
    m_requests.clear();
    // renderContextReady() may look at the handle from another thread, so it is reset under the
    // lock.
    const std::lock_guard<std::mutex> guard(m_openLock);
    m_handle.reset();
}

void MpvPlayer::dropPendingOpen()
{
    // The caller holds m_openLock, as open() and stop() do; taking it here would block on itself.
    if (m_pendingOpen.isEmpty())
        return;
    m_pendingOpen.clear();
    m_requests.remove(m_pendingRequest); // never sent: no reply will come
}

void MpvPlayer::renderContextReady()
{
    // On the thread that made the context, at once: the interface thread is usually still
    // building the player's page, and the stream would wait for it.
    const std::lock_guard<std::mutex> guard(m_openLock);
    m_renderReady = true;
    if (m_pendingOpen.isEmpty() || !m_handle)
        return;
    // Takes the parked command out, so a second call sends nothing. open() has already entered its
    // number in m_requests, which is therefore not touched from this thread.
    const QList<QByteArray> args = std::exchange(m_pendingOpen, {});
    const int rc = sendCommand(m_handle.get(), m_pendingRequest, args);
    if (rc < 0)
        qCWarning(lcPlayerEngine) << "mpv command failed:" << args.value(0) << mpv_error_string(rc);
}

void MpvPlayer::drainEvents()
{
    // Runs until mpv has nothing left, since one wakeup may stand for several events. The handle
    // is tested on each round because a slot called from an event may have disposed of the player.
    while (m_handle) {
        // A timeout of 0 returns at once. The event's data lasts only until the next call, so each
        // event is handled before another is fetched.
        mpv_event *event = mpv_wait_event(m_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        // Remembered so that an end event can be matched to the stream it belongs to.
        m_entryId = start ? start->playlist_entry_id : -1;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_loading = false;
        // Loading is over, but the stream may still be waiting for its cache.
        setBuffering(m_pausedForCache);
        break;
    case MPV_EVENT_END_FILE: {
        releaseFreedMemorySoon();
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (!end || end->playlist_entry_id != m_entryId)
            break; // a stream replaced before it ended
        m_loading = false;
        setBuffering(false);
        // Other reasons, such as a stop, emit neither completed() nor failed().
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            // With a duration of 60000 ms, an end at 56999 counts as early and one at 57000 as
            // complete. An unknown duration (0) cannot be judged and counts as complete.
            if (m_duration > 0 && m_position < m_duration - kEndTolerance) {
                qCInfo(lcPlayerEngine) << "stream ended early at" << m_position << "of" << m_duration;
                Q_EMIT failed(QStringLiteral("ended early"));
            } else {
                // Forced, so the last report stands at the full length even if the throttle held
                // back the latest one.
                updatePosition(m_duration > 0 ? m_duration : m_position, true);
                Q_EMIT completed();
            }
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString reason = QString::fromUtf8(mpv_error_string(end->error));
            qCInfo(lcPlayerEngine) << "stream failed:" << reason;
            Q_EMIT failed(reason);
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY: {
        // Taking the entry out keeps m_requests down to the requests still awaiting a reply.
        const QByteArray what = m_requests.take(event.reply_userdata);
        if (event.error < 0)
            qCWarning(lcPlayerEngine) << (event.event_id == MPV_EVENT_COMMAND_REPLY ? "mpv command failed:" : "mpv property not set:")
                                      << what << mpv_error_string(event.error);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        // Comes when playback starts or resumes after a seek: the next position is to be reported
        // without waiting for the interval.
        m_forcePosition = true;
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        switch (event.reply_userdata) {
        case kPause:
            if (prop->format == MPV_FORMAT_FLAG) {
                m_paused = *static_cast<int *>(prop->data) != 0;
                // Playing means neither paused nor idle, so both properties feed the same sum; an
                // unpaused mpv with no file does not count as playing.
                setPlaying(!m_paused && !m_idle);
            }
            break;
        case kIdleActive:
            if (prop->format == MPV_FORMAT_FLAG) {
                m_idle = *static_cast<int *>(prop->data) != 0;
                setPlaying(!m_paused && !m_idle);
            }
            break;
        case kTimePos:
            // Seconds become whole milliseconds, rounded: 12.3456 gives 12346.
            if (prop->format == MPV_FORMAT_DOUBLE)
                updatePosition(qint64(std::llround(*static_cast<double *>(prop->data) * 1000.0)), m_forcePosition);
            break;
        case kDuration: {
            // A property without a value arrives in another format, and the duration then falls
            // back to 0, meaning unknown.
            qint64 ms = 0;
            if (prop->format == MPV_FORMAT_DOUBLE)
                ms = qint64(std::llround(*static_cast<double *>(prop->data) * 1000.0));
            if (ms != m_duration) {
                m_duration = ms;
                Q_EMIT durationChanged(ms);
            }
            break;
        }
        case kVolume:
            if (prop->format == MPV_FORMAT_DOUBLE) {
                // mpv's volume is fractional and may go above 100; 54.6 is reported as 55 and 130
                // as 100.
                const int v = qBound(0, int(std::lround(*static_cast<double *>(prop->data))), 100);
                if (v != m_volume) {
                    m_volume = v;
                    Q_EMIT volumeChanged(v);
                }
            }
            break;
        case kSpeed:
            if (prop->format == MPV_FORMAT_DOUBLE) {
                m_rate = *static_cast<double *>(prop->data);
                Q_EMIT rateChanged(m_rate);
            }
            break;
        case kAspect: {
            const double aspect = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(prop->data) : 0.0;
            if (aspect != m_aspect) {
                m_aspect = aspect > 0 ? aspect : 0.0;
                Q_EMIT videoAspectChanged(m_aspect);
            }
            break;
        }
        case kPausedForCache:
            m_pausedForCache = prop->format == MPV_FORMAT_FLAG && *static_cast<int *>(prop->data) != 0;
            // Two causes share one state: clearing the cache pause must not end the buffering
            // while the file is still loading.
            setBuffering(m_loading || m_pausedForCache);
            break;
        case kTrackList: {
            // Both lists are rebuilt from the whole property at each change; a property without a
            // value leaves them empty, which clears the old tracks.
            QList<PlayerTrack> audio;
            QList<PlayerTrack> subtitles;
            if (prop->format == MPV_FORMAT_NODE) {
                const auto *list = static_cast<const mpv_node *>(prop->data);
                if (list->format == MPV_FORMAT_NODE_ARRAY) {
                    for (int i = 0; i < list->u.list->num; ++i) {
                        const mpv_node &item = list->u.list->values[i];
                        if (item.format != MPV_FORMAT_NODE_MAP)
                            continue;
                        PlayerTrack track;
                        QString type;
                        for (int k = 0; k < item.u.list->num; ++k) {
                            const QByteArray key(item.u.list->keys[k]);
                            const mpv_node &value = item.u.list->values[k];
                            // Keys not named here are skipped, and those absent from the map leave
                            // the field at its default.
                            if (key == "id")
                                track.id = nodeString(value);
                            else if (key == "type")
                                type = nodeString(value);
                            else if (key == "title")
                                track.title = nodeString(value);
                            else if (key == "lang")
                                track.lang = nodeString(value);
                            else if (key == "codec")
                                track.codec = nodeString(value);
                            else if (key == "default" && value.format == MPV_FORMAT_FLAG)
                                track.isDefault = value.u.flag != 0;
                            else if (key == "external" && value.format == MPV_FORMAT_FLAG)
                                track.external = value.u.flag != 0;
                        }
                        // The type is known only once the whole map is read, as its keys may come
                        // in any order. Video tracks are left out.
                        if (type == QLatin1String("audio"))
                            audio << track;
                        else if (type == QLatin1String("sub"))
                            subtitles << track;
                    }
                }
            }
            if (audio != m_audio || subtitles != m_subtitles) {
                m_audio = audio;
                m_subtitles = subtitles;
                // Brought up to date before the signal, and needed here too because the codec of
                // the selected track may become known only with this list.
                updateSubtitleDrawing();
                Q_EMIT tracksChanged();
            }
            break;
        }
        case kAid:
        case kSid: {
            // For a string property the data points to a char pointer, hence the double
            // indirection.
            const QString id = prop->format == MPV_FORMAT_STRING ? trackIdText(*static_cast<char **>(prop->data)) : QStringLiteral("no");
            QString &current = event.reply_userdata == kAid ? m_aid : m_sid;
            if (id != current) {
                current = id;
                updateSubtitleDrawing();
                Q_EMIT currentTracksChanged();
            }
            break;
        }
        case kSubText: {
            QStringList lines;
            if (prop->format == MPV_FORMAT_STRING) {
                const QString text = QString::fromUtf8(*static_cast<char **>(prop->data));
                // Splitting an empty text would give one empty line; the list stays empty so that
                // no subtitle means no lines.
                if (!text.isEmpty())
                    lines = text.split(QLatin1Char('\n'));
            }
            if (lines != m_lines) {
                m_lines = lines;
                Q_EMIT subtitleLinesChanged(lines);
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::updatePosition(qint64 ms, bool force)
{
    // Stored on every update, even when no signal follows, so the end-of-stream test and later
    // reads use the latest value. If a report went out at 0 ms, updates at 40 to 240 ms are only
    // stored and the first from 250 ms on is emitted.
    m_position = ms;
    if (!force && m_sincePosition.isValid() && m_sincePosition.elapsed() < kPositionInterval)
        return;
    m_forcePosition = false;
    m_sincePosition.start();
    Q_EMIT positionChanged(ms);
}

void MpvPlayer::updateSubtitleDrawing()
{
    // mpv draws only a selected bitmap track; text tracks are drawn by the application.
    bool bitmap = false;
    // With no track selected m_sid is "no", which matches no track id, so mpv's drawing is
    // switched off.
    for (const PlayerTrack &t : std::as_const(m_subtitles)) {
        if (t.id == m_sid)
            bitmap = isBitmapSubtitleCodec(t.codec);
    }
    if (bitmap == m_mpvDrawsSubtitles)
        return;
    m_mpvDrawsSubtitles = bitmap;
    setProperty("sub-visibility", bitmap ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvPlayer::releaseFreedMemorySoon()
{
    // A stream's demuxer, decoders and their buffers are freed on mpv's threads, whose heaps keep
    // the pages for themselves: stream after stream (episode after episode) the resident memory
    // would grow though nothing is in use. Once the ended stream's parts are gone, the allocator
    // gives its free pages back (glibc; off the interface thread, as it walks every heap).
#if defined(__GLIBC__)
    if (m_releasePending)
        return;
    // Several streams ending within the delay share one release.
    m_releasePending = true;
    QTimer::singleShot(kReleaseDelayMs, this, [this] {
        m_releasePending = false;
        // Captures nothing of the player, so it may run after the player is gone; the timer itself
        // is dropped with this object.
        QThreadPool::globalInstance()->start([] { malloc_trim(0); });
    });
#endif
}

void MpvPlayer::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void MpvPlayer::setBuffering(bool buffering)
{
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

// Commands and property changes are queued to mpv, never waited for: while mpv opens a stream it
// serves no request for a few hundred milliseconds, and an interface thread waiting for one draws
// no frame, not even the stream's first, which mpv waits at most 200 ms to see drawn before it
// counts it dropped. mpv runs queued requests in their order; a failure comes back as a reply event.
void MpvPlayer::command(const QStringList &args)
{
    if (!m_handle)
        return;
    const QList<QByteArray> bytes = utf8(args);
    const quint64 request = ++m_lastRequest;
    // The number is entered in m_requests only after a successful send. The reply cannot be
    // missed, since drainEvents() reads it on this same thread later.
    const int rc = sendCommand(m_handle.get(), request, bytes);
    if (rc < 0)
        qCWarning(lcPlayerEngine) << "mpv command failed:" << args.value(0) << mpv_error_string(rc);
    else
        m_requests.insert(request, bytes.value(0));
}

void MpvPlayer::setProperty(const char *name, const QString &value)
{
    if (!m_handle)
        return;
    const QByteArray text = value.toUtf8();
    // For a string mpv expects the address of a char pointer, not the text itself.
    const char *data = text.constData();
    const quint64 request = ++m_lastRequest;
    const int rc = mpv_set_property_async(m_handle.get(), request, name, MPV_FORMAT_STRING, &data);
    if (rc < 0)
        qCWarning(lcPlayerEngine) << "mpv property not set:" << name << mpv_error_string(rc);
    else
        m_requests.insert(request, QByteArray(name));
}

void MpvPlayer::resetStream()
{
    m_position = 0;
    m_forcePosition = true;
    // Clears what belonged to the old stream, so the interface does not show its length or
    // subtitle while the new one loads.
    if (m_duration != 0) {
        m_duration = 0;
        Q_EMIT durationChanged(0);
    }
    if (!m_lines.isEmpty()) {
        m_lines.clear();
        Q_EMIT subtitleLinesChanged({});
    }
    Q_EMIT positionChanged(0);
}

void MpvPlayer::open(const QString &url, qint64 startMs, bool playNow)
{
    if (!m_handle) {
        // Queued, so the failure arrives after open() has returned, as failures from mpv do.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT failed(QStringLiteral("no player")); }, Qt::QueuedConnection);
        return;
    }
    resetStream();
    ++m_streamSerial;
    m_loading = true;
    setBuffering(true);
    // Sent ahead of the load, and mpv keeps the order, so a stream opened paused does not start
    // playing first.
    setProperty("pause", playNow ? QStringLiteral("no") : QStringLiteral("yes"));
    QStringList args{QStringLiteral("loadfile"), url, QStringLiteral("replace")};
    if (startMs > 0)
        args << QStringLiteral("start=%1").arg(double(startMs) / 1000.0, 0, 'f', 3);
    {
        const std::lock_guard<std::mutex> guard(m_openLock);
        // Only the latest open is kept: a parked one is dropped and its number forgotten. The test
        // and the parking share one lock, or the context could become ready between them and the
        // stream would never be sent.
        if (!m_renderReady) {
            dropPendingOpen();
            m_pendingOpen = utf8(args);
            m_pendingRequest = ++m_lastRequest;
            // Registered now, on this object's thread, because renderContextReady() may send it
            // from another one.
            m_requests.insert(m_pendingRequest, m_pendingOpen.value(0));
            return;
        }
    }
    command(args);
}

void MpvPlayer::play()
{
    setProperty("pause", QStringLiteral("no"));
}

void MpvPlayer::pause()
{
    setProperty("pause", QStringLiteral("yes"));
}

void MpvPlayer::playOrPause()
{
    if (m_paused)
        play();
    else
        pause();
}

void MpvPlayer::stop()
{
    {
        const std::lock_guard<std::mutex> guard(m_openLock);
        // Without this a stream still waiting for the render context would start after the stop.
        dropPendingOpen();
    }
    m_loading = false;
    setBuffering(false);
    command({QStringLiteral("stop")});
}

void MpvPlayer::seek(qint64 positionMs)
{
    m_forcePosition = true;
    // Set without waiting for mpv, so a reader sees the target at once; a negative target becomes
    // 0. A seek to 90500 sends "90.500", always with a point, since QString::number() ignores the
    // locale.
    m_position = qMax<qint64>(0, positionMs);
    command({QStringLiteral("seek"), QString::number(double(m_position) / 1000.0, 'f', 3), QStringLiteral("absolute")});
}

void MpvPlayer::setRate(double rate)
{
    setProperty("speed", QString::number(rate, 'f', 3));
}

void MpvPlayer::setVolume(int volume)
{
    setProperty("volume", QString::number(qBound(0, volume, 100)));
}

void MpvPlayer::setKeepAspect(bool keep)
{
    setProperty("keepaspect", keep ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvPlayer::setAudioTrack(const QString &id)
{
    // m_aid is not changed here: it follows when mpv reports the property, so it shows the track
    // really in use.
    setProperty("aid", id);
}

void MpvPlayer::setSubtitleTrack(const QString &id)
{
    setProperty("sid", id);
    // Paused, mpv reads no packet of the new track until playback moves on: a seek to where it
    // stands shows the chosen track's line (or picture) at once.
    if (m_paused && !m_idle && !m_loading)
        command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("relative+exact")});
}

void MpvPlayer::addSubtitleFile(const QString &fileOrUri, const QString &title)
{
    const QUrl url(fileOrUri);
    // A file: address becomes a plain path; anything else, a path or a web address, is passed on
    // as given.
    QString path = url.isLocalFile() ? url.toLocalFile() : fileOrUri;
    // A text subtitle goes to mpv as a UTF-8 copy, whatever encoding the file had.
    if (subtitle_file::isTextSubtitle(path)) {
        // Made on first use and kept as a member, because mpv reads the copy after this method has
        // returned.
        if (!m_subtitleCopies)
            m_subtitleCopies = std::make_unique<QTemporaryDir>();
        // When the folder or the copy cannot be made the result is empty, and mpv gets the
        // original file.
        const QString copy = m_subtitleCopies->isValid() ? subtitle_file::writeUtf8Copy(path, m_subtitleCopies->path()) : QString();
        if (!copy.isEmpty())
            path = copy;
    }
    // "select" makes the added subtitle the current one at once; m_sid follows through the
    // observed property.
    command({QStringLiteral("sub-add"), path, QStringLiteral("select"), title});
}
