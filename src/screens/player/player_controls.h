#pragma once

// The player screen's control state over its PlayerController: the overlay's visibility with its
// auto-hide and the pointer, the lock, full screen, the picture mode and its label, the 10-second
// skips, the progress bar's and volume slider's arithmetic, the small menus (speed, subtitles,
// audio, quality: their rows, the current one, what a choice does, pausing while one is open),
// which buttons show, and the next-episode button. The view binds to it and reports pointer
// activity; every rule lives here.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class PlayerController;
struct MenuRows;

class PlayerControls : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY changed)
    // The buffering spinner: shown once buffering has lasted spinnerDelayMs (a short wait, such as
    // a file opening, shows none and leaves the window idle for the first picture).
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY changed)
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
    // Buttons shown: subtitles once the track list arrived, audio with two usable tracks or more,
    // quality unless the file is local, the series' episode buttons.
    Q_PROPERTY(bool subtitleButtonShown READ subtitleButtonShown NOTIFY changed)
    Q_PROPERTY(bool audioButtonShown READ audioButtonShown NOTIFY changed)
    Q_PROPERTY(bool qualityButtonShown READ qualityButtonShown NOTIFY changed)
    Q_PROPERTY(bool seriesButtonsShown READ seriesButtonsShown CONSTANT)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    // 0..1 of the progress bar and of the volume slider.
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(double volumeFraction READ volumeFraction NOTIFY changed)
    // The open menu ("speed", "subtitles", "audio", "quality"; "" none), its rows and current row.
    Q_PROPERTY(QString menu READ menu NOTIFY changed)
    Q_PROPERTY(QStringList menuRows READ menuRows NOTIFY changed)
    Q_PROPERTY(int menuCurrent READ menuCurrent NOTIFY changed)

public:
    // How the video fills the view, in the order a press moves through them.
    enum PictureMode { FitInside, Cover, Stretch, FitHeight, FitWidth };
    Q_ENUM(PictureMode)

    struct Timing
    {
        int autoHideMs = 5000;
        int modeLabelMs = 5000;
        int spinnerDelayMs = 400;
    };

    explicit PlayerControls(PlayerController *controller, QObject *parent = nullptr);
    void setTiming(Timing timing);

    bool controlsVisible() const { return m_visible; }
    bool spinnerShown() const { return m_spinnerShown; }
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
    bool subtitleButtonShown() const;
    bool audioButtonShown() const;
    bool qualityButtonShown() const;
    bool seriesButtonsShown() const;
    QString volumeText() const;
    double progressFraction() const;
    double volumeFraction() const;
    QString menu() const { return m_menu; }
    QStringList menuRows() const;
    int menuCurrent() const;

    static QString pictureModeName(int mode);
    // The progress bar: the position a fraction of its width stands for (whole seconds of the
    // duration, in milliseconds, within 0..duration).
    static qint64 progressTarget(double fraction, qint64 durationMs);
    // The volume slider (120 wide, 8 of margin each side): the volume at x.
    static int sliderVolume(double x);

    // Pointer movement, hover, entry, and the keys that count as such.
    Q_INVOKABLE void pointerActivity();
    // The pointer reported at a point of the view: activity only when it moved (the scene repeats
    // hover reports of a resting pointer while the video draws).
    Q_INVOKABLE void pointerAt(double x, double y);
    Q_INVOKABLE void togglePlayPause();
    // A double tap on the video: full screen on or off, unless locked.
    Q_INVOKABLE void doubleTap();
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
    // A row of the speed menu: the rate set; a rate of the saved list is stored as the speed.
    Q_INVOKABLE void chooseSpeed(int index);
    // Opens a menu (nothing while locked, nor a quality menu without qualities): playback pauses
    // while it is open.
    Q_INVOKABLE void openMenu(const QString &menu);
    // A tap outside: closed without a choice, playback resumes if it ran.
    Q_INVOKABLE void dismissMenu();
    // A row chosen: its action, the menu closed and playback resumed if it ran (the quality
    // switch resumes by itself).
    Q_INVOKABLE void chooseMenuRow(int row);
    // Where a menu of this content size opens over its button (window coordinates).
    Q_INVOKABLE static QRectF menuRect(const QRectF &button, const QSizeF &content, const QSizeF &window);
    // Where the subtitle file chooser opens: the user's home folder.
    Q_INVOKABLE static QUrl subtitleFolder();
    // Where the picture lies in the view in the current picture mode.
    Q_INVOKABLE QRectF pictureRect(double viewWidth, double viewHeight) const;
    // Keys of the player view (Qt::Key values); true when handled.
    Q_INVOKABLE bool key(int key);
    // The screen closes: timers stop; full screen is left.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    // "بارگذاری از دستگاه" was chosen: the view asks the system's file chooser.
    void subtitleFileRequested();

private:
    void setVisible(bool visible);
    void updateNextEpisode();
    void onAutoHide();
    void closeMenu(bool resume);
    MenuRows openMenuRows() const;

    PlayerController *m_controller;
    QTimer m_autoHide;
    QTimer m_modeLabel;
    QTimer m_spinnerDelay;
    bool m_spinnerShown = false;
    bool m_visible = true;
    bool m_locked = false;
    bool m_settingsOpen = false;
    bool m_fullScreen = false;
    bool m_nextShown = false;
    int m_mode = FitInside;
    QString m_modeText;
    QString m_menu;
    QPointF m_pointer{-1, -1};
};
