/*
 * Turns input from the view (pointer, keys, taps, menu choices) into calls on the PlayerController
 * and into a few flags of its own. Values shown to the view are computed on each read from the
 * controller or those flags, so a single changed() signal refreshes them all. Three single-shot
 * timers hide the overlay, clear the mode label and delay the spinner. The lock gates pointer
 * activity, play/pause, skips, seeks and opening a menu, while volume, picture mode and
 * toggleFullScreen() work regardless. The controller hears menuOpened() when a menu opens, and the
 * usual ways of closing it end that pause through menuClosed() or chooseQuality().
 */
#include "player_controls.h"

#include "player_controller.h"
#include "player_menus.h"
#include "player_texts.h"
#include "player_settings/player_settings.h"

#include <QStandardPaths>
#include <QtMath>

namespace {

constexpr qint64 kSkipMs = 10000;
// 300000 ms: updateNextEpisode() offers the button from this much time left down to 1 ms.
constexpr qint64 kNextEpisodeWindowMs = 5 * 60 * 1000;
// openMenu() compares the view's strings with these and menu() hands them back, so both sides must
// use the same text. An empty m_menu means no menu is open.
const QString kSpeedMenu = QStringLiteral("speed");
const QString kSubtitleMenu = QStringLiteral("subtitles");
const QString kAudioMenu = QStringLiteral("audio");
const QString kQualityMenu = QStringLiteral("quality");

} // namespace

PlayerControls::PlayerControls(PlayerController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    m_autoHide.setSingleShot(true);
    m_modeLabel.setSingleShot(true);
    m_spinnerDelay.setSingleShot(true);
    // The default Timing sets the intervals before any timer starts below; a QTimer left at
    // interval 0 would fire at once.
    setTiming({});
    connect(&m_spinnerDelay, &QTimer::timeout, this, [this] {
        // Reads the state again, so a wait that is over by now leaves the spinner hidden.
        m_spinnerShown = m_controller->isBuffering();
        Q_EMIT changed();
    });
    const auto onBuffering = [this] {
        if (m_controller->isBuffering()) {
            // Repeated signals within one wait don't restart the delay, so it counts from the
            // first of them.
            if (!m_spinnerShown && !m_spinnerDelay.isActive())
                m_spinnerDelay.start();
            return;
        }
        m_spinnerDelay.stop();
        // A wait shorter than the delay ends here without a changed(), as the view never saw a
        // spinner.
        if (m_spinnerShown) {
            m_spinnerShown = false;
            Q_EMIT changed();
        }
    };
    connect(controller, &PlayerController::bufferingChanged, this, onBuffering);
    // Picks up buffering that began before the connection was made.
    onBuffering();
    connect(&m_autoHide, &QTimer::timeout, this, &PlayerControls::onAutoHide);
    connect(&m_modeLabel, &QTimer::timeout, this, [this] {
        m_modeText.clear();
        Q_EMIT changed();
    });
    // These signals move the time left or the playing state, both of which decide whether the
    // next-episode button shows, so it is updated before the view is told.
    for (auto signal : {&PlayerController::playingChanged, &PlayerController::positionChanged, &PlayerController::durationChanged})
        connect(controller, signal, this, [this] {
            updateNextEpisode();
            Q_EMIT changed();
        });
    for (auto signal : {&PlayerController::timeLabelChanged, &PlayerController::rateChanged, &PlayerController::streamChanged,
                        &PlayerController::tracksChanged, &PlayerController::volumeChanged})
        connect(controller, signal, this, &PlayerControls::changed);
    // The overlay starts visible, so its countdown must begin without waiting for the pointer.
    m_autoHide.start();
}

void PlayerControls::setTiming(Timing timing)
{
    m_autoHide.setInterval(timing.autoHideMs);
    m_modeLabel.setInterval(timing.modeLabelMs);
    m_spinnerDelay.setInterval(timing.spinnerDelayMs);
}

QString PlayerControls::label() const
{
    return m_modeText.isEmpty() ? m_controller->timeLabel() : m_modeText;
}

QString PlayerControls::positionText() const
{
    return player_texts::formatTime(m_controller->position());
}

QString PlayerControls::durationText() const
{
    return player_texts::formatTime(m_controller->duration());
}

QString PlayerControls::playTooltip() const
{
    return m_controller->isPlaying() ? QStringLiteral("توقف | Space") : QStringLiteral("پخش | Space");
}

QString PlayerControls::fullScreenTooltip() const
{
    return m_fullScreen ? QStringLiteral("خروج از تمام‌صفحه | Enter") : QStringLiteral("تمام‌صفحه | Enter");
}

QStringList PlayerControls::speedOptions()
{
    // The rate passed only affects the current row, which is dropped here; the rows are the same
    // for any rate.
    return player_menus::speed(1.0).rows;
}

int PlayerControls::speedIndex() const
{
    return player_menus::speed(m_controller->rate()).current;
}

bool PlayerControls::subtitleButtonShown() const
{
    return m_controller->tracksLoaded();
}

bool PlayerControls::audioButtonShown() const
{
    return m_controller->usableAudioTracks().size() >= 2;
}

bool PlayerControls::qualityButtonShown() const
{
    return !m_controller->isLocal();
}

bool PlayerControls::seriesButtonsShown() const
{
    return m_controller->isSeries();
}

QString PlayerControls::volumeText() const
{
    return QString::number(m_controller->volume());
}

// Gives 0 while the duration is unknown, which also avoids dividing by zero; 30000 of 120000 gives
// 0.25, and a position past the end stays at 1.
double PlayerControls::progressFraction() const
{
    const qint64 d = m_controller->duration();
    return d > 0 ? qBound(0.0, double(m_controller->position()) / double(d), 1.0) : 0.0;
}

double PlayerControls::volumeFraction() const
{
    // Clamped for the slider only: a volume of 130 fills it to 1.0, while volumeText() still
    // prints 130.
    return qBound(0, m_controller->volume(), 100) / 100.0;
}

// Built anew on each call, so rows and current row follow the controller while the menu is open.
// With no menu open the result has no rows and a current of -1.
MenuRows PlayerControls::openMenuRows() const
{
    if (m_menu == kSpeedMenu)
        return player_menus::speed(m_controller->rate());
    if (m_menu == kSubtitleMenu)
        return player_menus::subtitles(m_controller->usableSubtitleTracks(), m_controller->engine()->currentSubtitleTrack());
    if (m_menu == kAudioMenu)
        return player_menus::audio(m_controller->usableAudioTracks(), m_controller->engine()->currentAudioTrack());
    if (m_menu == kQualityMenu)
        return player_menus::quality(m_controller->qualityLabels(), m_controller->qualityIndex());
    return {};
}

QStringList PlayerControls::menuRows() const
{
    return openMenuRows().rows;
}

int PlayerControls::menuCurrent() const
{
    return openMenuRows().current;
}

QString PlayerControls::pictureModeName(int mode)
{
    switch (mode) {
    case Cover:
        return QStringLiteral("برش");
    case Stretch:
        return QStringLiteral("کشیده");
    case FitHeight:
        return QStringLiteral("ارتفاع تمام‌صفحه");
    case FitWidth:
        return QStringLiteral("عرض تمام‌صفحه");
    default:
        return QStringLiteral("بهترین تناسب");
    }
}

qint64 PlayerControls::progressTarget(double fraction, qint64 durationMs)
{
    const double f = qBound(0.0, fraction, 1.0);
    // The integer division drops the part second of the duration before scaling: 0.5 of 61500 ms
    // gives 0.5 * 61 * 1000 = 30500, and the far right gives 61000.
    const qint64 target = qRound64(f * double(durationMs / 1000) * 1000.0);
    // The inner qMax keeps the upper bound from falling below 0 for a negative duration.
    return qBound<qint64>(0, target, qMax<qint64>(0, durationMs));
}

int PlayerControls::sliderVolume(double x)
{
    // 104 is the 120 width less both margins: x = 60 gives 52 / 104, so 50. Anything up to 8 gives
    // 0, and 100 needs x of at least 112 because the cast rounds down.
    const double fraction = qBound(0.0, (x - 8.0) / 104.0, 1.0);
    return qBound(0, int(fraction * 100.0), 100);
}

void PlayerControls::pointerActivity()
{
    if (m_locked)
        return;
    setVisible(true);
    // The next-episode button keeps the overlay up, so no countdown may run while it shows.
    if (!m_nextShown)
        m_autoHide.start();
}

void PlayerControls::pointerAt(double x, double y)
{
    const QPointF at(x, y);
    if (at == m_pointer)
        return;
    // Stored even while locked, so a pointer that rests after moving under the lock doesn't count
    // as activity once unlocked. The initial (-1, -1) makes a first report inside the view count.
    m_pointer = at;
    pointerActivity();
}

void PlayerControls::togglePlayPause()
{
    if (m_locked)
        return;
    // With the settings open, the press only closes them and leaves playback as it is.
    if (m_settingsOpen) {
        m_settingsOpen = false;
        Q_EMIT changed();
        return;
    }
    m_controller->playOrPause();
    pointerActivity();
}

void PlayerControls::doubleTap()
{
    if (!m_locked)
        toggleFullScreen();
}

void PlayerControls::skipBack()
{
    if (m_locked)
        return;
    m_controller->seek(qMax<qint64>(0, m_controller->position() - kSkipMs));
}

void PlayerControls::skipForward()
{
    if (m_locked)
        return;
    const qint64 target = m_controller->position() + kSkipMs;
    // At 115000 of 120000 the target 125000 is cut to 120000. An unknown duration must not cap it,
    // or the skip would go to 0.
    m_controller->seek(m_controller->duration() > 0 ? qMin(target, m_controller->duration()) : target);
}

void PlayerControls::seekToFraction(double fraction)
{
    if (!m_locked)
        m_controller->seek(progressTarget(fraction, m_controller->duration()));
}

QString PlayerControls::hoverTime(double fraction) const
{
    return player_texts::formatTime(qRound64(double(m_controller->duration()) * qBound(0.0, fraction, 1.0)));
}

void PlayerControls::setVolumeAt(double x)
{
    m_controller->setVolume(sliderVolume(x));
}

void PlayerControls::toggleMute()
{
    // No earlier level is kept: anything above 0 becomes 0, and 0 becomes 100.
    m_controller->setVolume(m_controller->volume() > 0 ? 0 : 100);
}

void PlayerControls::toggleLock()
{
    // Closed first, so playback paused for the menu can resume before the lock changes.
    closeMenu(true);
    m_locked = !m_locked;
    m_settingsOpen = false;
    m_autoHide.stop();
    m_visible = false;
    // Cleared directly when locking, because updateNextEpisode() would restart the auto-hide timer
    // just stopped. When unlocking it must run after m_locked is false, and it may bring the
    // overlay back with the button.
    if (m_locked)
        m_nextShown = false;
    else
        updateNextEpisode();
    Q_EMIT changed();
}

void PlayerControls::nextPictureMode()
{
    // Wraps from FitWidth (4) to FitInside (0), which relies on FitWidth being the last
    // enumerator.
    m_mode = (m_mode + 1) % (FitWidth + 1);
    m_controller->setKeepAspect(m_mode != Stretch);
    m_modeText = pictureModeName(m_mode);
    // Restarts a running countdown, so each press shows its label for the full time.
    m_modeLabel.start();
    Q_EMIT changed();
}

void PlayerControls::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    Q_EMIT changed();
}

void PlayerControls::toggleSettings()
{
    m_settingsOpen = !m_settingsOpen;
    Q_EMIT changed();
}

void PlayerControls::chooseSpeed(int index)
{
    // The index is a row of the speed menu or of speedOptions(), both in the order of this list;
    // row 3 is 1.25.
    const QList<double> &rates = player_menus::speedRates();
    if (index < 0 || index >= rates.size())
        return;
    if (PlayerSettings *settings = m_controller->settings())
        settings->setRate(rates[index]); // stored when the saved list holds it
    else
        m_controller->setRate(rates[index]);
}

void PlayerControls::openMenu(const QString &menu)
{
    if (m_locked || !m_menu.isEmpty())
        return;
    // Checked before anything changes, so a refused name neither pauses playback nor needs a
    // matching menuClosed().
    const bool known = menu == kSpeedMenu || (menu == kSubtitleMenu && subtitleButtonShown())
        || (menu == kAudioMenu && audioButtonShown())
        || (menu == kQualityMenu && qualityButtonShown() && !m_controller->qualityLabels().isEmpty());
    if (!known)
        return;
    m_menu = menu;
    m_controller->menuOpened();
    Q_EMIT changed();
}

void PlayerControls::dismissMenu()
{
    closeMenu(true);
}

void PlayerControls::chooseMenuRow(int row)
{
    const QString menu = m_menu;
    if (menu == kQualityMenu) {
        const int count = int(m_controller->qualityLabels().size());
        // closeMenu() isn't used here because it would call menuClosed() as well as
        // chooseQuality(). A row out of range starts no switch, so menuClosed() has to end the
        // pause instead.
        m_menu.clear();
        Q_EMIT changed();
        if (row >= 0 && row < count)
            m_controller->chooseQuality(row); // resumes by itself
        else
            m_controller->menuClosed();
        return;
    }
    if (menu == kSpeedMenu) {
        chooseSpeed(row);
    } else if (menu == kAudioMenu) {
        m_controller->selectAudioTrack(row);
    } else if (menu == kSubtitleMenu) {
        const int tracks = int(m_controller->usableSubtitleTracks().size());
        switch (player_menus::subtitleRow(row, tracks)) {
        case player_menus::SubtitleRow::Track:
            m_controller->selectSubtitleTrack(row);
            break;
        case player_menus::SubtitleRow::Off:
            // -1 stands for no subtitle track.
            m_controller->selectSubtitleTrack(-1);
            break;
        case player_menus::SubtitleRow::LoadFile:
            // Sent while the menu is still open, so a directly connected handler runs before
            // closeMenu() resumes playback.
            Q_EMIT subtitleFileRequested();
            break;
        case player_menus::SubtitleRow::None:
            break;
        }
    }
    closeMenu(true);
}

// Does nothing when no menu is open, so callers needn't check and menuClosed() isn't sent without
// an open menu. The name is cleared first, so code run from menuClosed() already sees the menu as
// closed.
void PlayerControls::closeMenu(bool resume)
{
    if (m_menu.isEmpty())
        return;
    m_menu.clear();
    if (resume)
        m_controller->menuClosed();
    Q_EMIT changed();
}

QRectF PlayerControls::menuRect(const QRectF &button, const QSizeF &content, const QSizeF &window)
{
    return player_menus::menuRect(button, content, window);
}

QUrl PlayerControls::subtitleFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

QRectF PlayerControls::pictureRect(double viewWidth, double viewHeight) const
{
    return player_menus::pictureRect(m_mode, QSizeF(viewWidth, viewHeight), m_controller->videoAspect());
}

bool PlayerControls::key(int key)
{
    switch (key) {
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toggleFullScreen();
        pointerActivity();
        return true;
    case Qt::Key_Left:
        // The key counts as handled even while locked, so the caller doesn't pass it on.
        if (!m_locked) {
            skipBack();
            pointerActivity();
        }
        return true;
    case Qt::Key_Right:
        if (!m_locked) {
            skipForward();
            pointerActivity();
        }
        return true;
    default:
        return false;
    }
}

void PlayerControls::close()
{
    // Cleared without menuClosed(), so closing the screen doesn't ask for playback to resume.
    m_menu.clear();
    m_autoHide.stop();
    m_modeLabel.stop();
    m_spinnerDelay.stop();
    if (m_fullScreen) {
        m_fullScreen = false;
        Q_EMIT changed();
    }
}

void PlayerControls::setVisible(bool visible)
{
    // Keeps steady pointer movement from sending changed() each time.
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void PlayerControls::updateNextEpisode()
{
    // With 1440000 ms in all, the button appears at position 1140000, where 300000 is left.
    // Pausing, locking or reaching the end hides it.
    const qint64 left = m_controller->duration() - m_controller->position();
    const bool shown = m_controller->isSeries() && !m_locked && m_controller->isPlaying() && m_controller->duration() > 0 && left > 0
        && left <= kNextEpisodeWindowMs && m_controller->hasNextEpisode();
    if (shown == m_nextShown)
        return;
    m_nextShown = shown;
    if (shown) {
        // The overlay is held up while the button shows; once it goes, the countdown starts
        // afresh. m_visible is set directly because one changed() below covers both flags.
        m_autoHide.stop();
        m_visible = true;
    } else {
        m_autoHide.start();
    }
    Q_EMIT changed();
}

void PlayerControls::onAutoHide()
{
    // The timer is single-shot, so when a condition here keeps the overlay up, it stays until
    // pointer activity or the button's going starts a new countdown.
    if (m_controller->isPlaying() && !m_settingsOpen && !m_nextShown && m_menu.isEmpty())
        setVisible(false);
}
