#include "player_controls.h"

#include "player_controller.h"
#include "player_texts.h"

#include <QtMath>

namespace {

constexpr qint64 kSkipMs = 10000;
constexpr qint64 kNextEpisodeWindowMs = 5 * 60 * 1000;
constexpr double kRates[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

} // namespace

PlayerControls::PlayerControls(PlayerController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    m_autoHide.setSingleShot(true);
    m_modeLabel.setSingleShot(true);
    setTiming({});
    connect(&m_autoHide, &QTimer::timeout, this, &PlayerControls::onAutoHide);
    connect(&m_modeLabel, &QTimer::timeout, this, [this] {
        m_modeText.clear();
        Q_EMIT changed();
    });
    for (auto signal : {&PlayerController::playingChanged, &PlayerController::positionChanged, &PlayerController::durationChanged})
        connect(controller, signal, this, [this] {
            updateNextEpisode();
            Q_EMIT changed();
        });
    for (auto signal : {&PlayerController::timeLabelChanged, &PlayerController::rateChanged, &PlayerController::streamChanged})
        connect(controller, signal, this, &PlayerControls::changed);
    m_autoHide.start();
}

void PlayerControls::setTiming(Timing timing)
{
    m_autoHide.setInterval(timing.autoHideMs);
    m_modeLabel.setInterval(timing.modeLabelMs);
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
    return {QStringLiteral("0.5x"), QStringLiteral("0.75x"), QStringLiteral("1.0x"), QStringLiteral("1.25x"),
            QStringLiteral("1.5x"), QStringLiteral("2.0x"), QStringLiteral("3.0x")};
}

int PlayerControls::speedIndex() const
{
    for (int i = 0; i < int(std::size(kRates)); ++i) {
        if (qAbs(kRates[i] - m_controller->rate()) <= 0.01)
            return i;
    }
    return 2; // "1.0x"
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
    const qint64 target = qRound64(f * double(durationMs / 1000) * 1000.0);
    return qBound<qint64>(0, target, qMax<qint64>(0, durationMs));
}

int PlayerControls::sliderVolume(double x)
{
    const double fraction = qBound(0.0, (x - 8.0) / 104.0, 1.0);
    return qBound(0, int(fraction * 100.0), 100);
}

void PlayerControls::pointerActivity()
{
    if (m_locked)
        return;
    setVisible(true);
    if (!m_nextShown)
        m_autoHide.start();
}

void PlayerControls::togglePlayPause()
{
    if (m_locked)
        return;
    if (m_settingsOpen) {
        m_settingsOpen = false;
        Q_EMIT changed();
        return;
    }
    m_controller->playOrPause();
    pointerActivity();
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
    m_controller->setVolume(m_controller->volume() > 0 ? 0 : 100);
}

void PlayerControls::toggleLock()
{
    m_locked = !m_locked;
    m_settingsOpen = false;
    m_autoHide.stop();
    m_visible = false;
    if (m_locked)
        m_nextShown = false;
    else
        updateNextEpisode();
    Q_EMIT changed();
}

void PlayerControls::nextPictureMode()
{
    m_mode = (m_mode + 1) % (FitWidth + 1);
    m_modeText = pictureModeName(m_mode);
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
    if (index >= 0 && index < int(std::size(kRates)))
        m_controller->setRate(kRates[index]);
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
    m_autoHide.stop();
    m_modeLabel.stop();
    if (m_fullScreen) {
        m_fullScreen = false;
        Q_EMIT changed();
    }
}

void PlayerControls::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void PlayerControls::updateNextEpisode()
{
    const qint64 left = m_controller->duration() - m_controller->position();
    const bool shown = m_controller->isSeries() && !m_locked && m_controller->isPlaying() && m_controller->duration() > 0 && left > 0
        && left <= kNextEpisodeWindowMs && m_controller->hasNextEpisode();
    if (shown == m_nextShown)
        return;
    m_nextShown = shown;
    if (shown) {
        m_autoHide.stop();
        m_visible = true;
    } else {
        m_autoHide.start();
    }
    Q_EMIT changed();
}

void PlayerControls::onAutoHide()
{
    if (m_controller->isPlaying() && !m_settingsOpen && !m_nextShown)
        setVisible(false);
}
