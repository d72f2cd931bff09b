#pragma once

// The player screen's control state over its PlayerController: the overlay's visibility with its
// auto-hide and the pointer, the lock, full screen, the picture mode and its label, the 10-second
// skips, the progress bar's and volume slider's arithmetic, the speed menu and the next-episode
// button. The view binds to it and reports pointer activity; every rule lives here.

#include <QObject>
#include <QStringList>
#include <QTimer>

class PlayerController;

class PlayerControls : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool settingsOpen READ settingsOpen NOTIFY changed)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY changed)
    Q_PROPERTY(int pictureMode READ pictureMode NOTIFY changed)
    // The mode label (5 s after a change), else the controller's time label, else "".
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool nextEpisodeShown READ nextEpisodeShown NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString playTooltip READ playTooltip NOTIFY changed)
    Q_PROPERTY(QString fullScreenTooltip READ fullScreenTooltip NOTIFY changed)
    Q_PROPERTY(QStringList speedOptions READ speedOptions CONSTANT)
    Q_PROPERTY(int speedIndex READ speedIndex NOTIFY changed)

public:
    // How the video fills the view, in the order a press moves through them.
    enum PictureMode { FitInside, Cover, Stretch, FitHeight, FitWidth };
    Q_ENUM(PictureMode)

    struct Timing
    {
        int autoHideMs = 5000;
        int modeLabelMs = 5000;
    };

    explicit PlayerControls(PlayerController *controller, QObject *parent = nullptr);
    void setTiming(Timing timing);

    bool controlsVisible() const { return m_visible; }
    bool cursorVisible() const { return m_visible || m_locked; }
    bool locked() const { return m_locked; }
    bool settingsOpen() const { return m_settingsOpen; }
    bool fullScreen() const { return m_fullScreen; }
    int pictureMode() const { return m_mode; }
    QString label() const;
    bool nextEpisodeShown() const { return m_nextShown; }
    QString positionText() const;
    QString durationText() const;
    QString playTooltip() const;
    QString fullScreenTooltip() const;
    static QStringList speedOptions();
    int speedIndex() const;

    static QString pictureModeName(int mode);
    // The progress bar: the position a fraction of its width stands for (whole seconds of the
    // duration, in milliseconds, within 0..duration).
    static qint64 progressTarget(double fraction, qint64 durationMs);
    // The volume slider (120 wide, 8 of margin each side): the volume at x.
    static int sliderVolume(double x);

    // Pointer movement, hover, entry, and the keys that count as such.
    Q_INVOKABLE void pointerActivity();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void skipBack();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void seekToFraction(double fraction);
    Q_INVOKABLE QString hoverTime(double fraction) const;
    Q_INVOKABLE void setVolumeAt(double x);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleLock();
    Q_INVOKABLE void nextPictureMode();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void toggleSettings();
    Q_INVOKABLE void chooseSpeed(int index);
    // Keys of the player view (Qt::Key values); true when handled.
    Q_INVOKABLE bool key(int key);
    // The screen closes: timers stop; full screen is left.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    void setVisible(bool visible);
    void updateNextEpisode();
    void onAutoHide();

    PlayerController *m_controller;
    QTimer m_autoHide;
    QTimer m_modeLabel;
    bool m_visible = true;
    bool m_locked = false;
    bool m_settingsOpen = false;
    bool m_fullScreen = false;
    bool m_nextShown = false;
    int m_mode = FitInside;
    QString m_modeText;
};
