#pragma once

// What the player screen drives: one media stream at a time, its transport, tracks and the
// events it reports. MpvPlayer implements it over libmpv; the screen's state holder knows only
// this interface. Times are milliseconds.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// One audio or subtitle track as the engine reports it.
struct PlayerTrack
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString lang MEMBER lang CONSTANT)
    Q_PROPERTY(bool isDefault MEMBER isDefault CONSTANT)
    Q_PROPERTY(QString codec MEMBER codec CONSTANT)
    Q_PROPERTY(bool external MEMBER external CONSTANT)

public:
    QString id; // the engine's track id ("auto" and "no" are not tracks)
    QString title;
    QString lang;
    bool isDefault = false;
    QString codec;
    bool external = false; // loaded from a separate file

    bool operator==(const PlayerTrack &) const = default;
};

// Subtitle codecs whose pictures the engine draws itself: the application's text layer cannot.
bool isBitmapSubtitleCodec(const QString &codec);

class PlaybackEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens a URL or a file URI, replacing the current stream; startMs > 0 starts there. Paused
    // unless playNow.
    virtual void open(const QString &url, qint64 startMs, bool playNow) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playOrPause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(int volume) = 0;
    // A track id of audioTracks()/subtitleTracks(), or "no" for none.
    virtual void setAudioTrack(const QString &id) = 0;
    virtual void setSubtitleTrack(const QString &id) = 0;
    // A subtitle file (local path or file URI) added as a track and selected.
    virtual void addSubtitleFile(const QString &fileOrUri, const QString &title) = 0;
    // Whether the picture keeps its proportions inside the video view (off: stretched to it).
    virtual void setKeepAspect(bool keep) = 0;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual double rate() const = 0;
    virtual int volume() const = 0;
    virtual bool isBuffering() const = 0;
    virtual QList<PlayerTrack> audioTracks() const = 0;
    virtual QList<PlayerTrack> subtitleTracks() const = 0;
    // The selected track's id, "auto" or "no".
    virtual QString currentAudioTrack() const = 0;
    virtual QString currentSubtitleTrack() const = 0;
    virtual QStringList subtitleLines() const = 0;
    // The picture's display width over its height; 0 before the stream shows one.
    virtual double videoAspect() const = 0;

Q_SIGNALS:
    void playingChanged(bool playing);
    // The stream played to its normal end.
    void completed();
    // The stream could not be opened or stopped on an error (never counted as played).
    void failed(const QString &reason);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void volumeChanged(int volume);
    void bufferingChanged(bool buffering);
    void tracksChanged();
    void currentTracksChanged();
    void subtitleLinesChanged(const QStringList &lines);
    void rateChanged(double rate);
    void videoAspectChanged(double aspect);
};

Q_DECLARE_METATYPE(PlayerTrack)
