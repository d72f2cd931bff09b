/*
 * Measures how evenly a window draws and writes the result to the debug log. Each swapped frame
 * reaches frame(), which widens the longest gap, restarts the idle timer and reports once a period
 * has passed; idle() closes the run when frames stop. A separate beat timer measures how long the
 * interface thread was blocked, and report() prints the counters and clears them for the next
 * line.
 */
#include "frame_log.h"

#include "common/logging.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qint64 kPeriodMs = 1000;
constexpr int kIdleMs = 250;
// A wait for the idle timer this much past its time means the interface thread was busy.
constexpr qint64 kLateMs = 50;
// The interface thread's beat: how late it comes is how long the thread was held up.
constexpr int kBeatMs = 10;

class FrameLog : public QObject
{
public:
    explicit FrameLog(QQuickWindow *window)
        : QObject(window)
    {
        m_clock.start();
        m_idle.setSingleShot(true);
        m_idle.setInterval(kIdleMs);
        m_idle.setTimerType(Qt::PreciseTimer);
        connect(&m_idle, &QTimer::timeout, this, &FrameLog::idle);
        // frameSwapped may be emitted on the render thread; the queued connection runs frame() on
        // the interface thread, so the counters need no lock.
        connect(window, &QQuickWindow::frameSwapped, this, &FrameLog::frame, Qt::QueuedConnection);
        m_beat.setInterval(kBeatMs);
        m_beat.setTimerType(Qt::PreciseTimer);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            // A beat that comes 35 ms after the previous one counts as a 25 ms stall.
            m_longestStall = std::max(m_longestStall, now - m_lastBeat - kBeatMs);
            m_lastBeat = now;
        });
        m_beat.start();
    }

private:
    void frame()
    {
        const qint64 now = m_clock.elapsed();
        if (m_running) {
            m_longest = std::max(m_longest, now - m_last);
        } else {
            m_running = true;
            m_periodStart = now;
        }
        m_last = now;
        ++m_frames;
        m_idle.start();
        if (now - m_periodStart >= kPeriodMs) {
            report(now);
            m_periodStart = now;
        }
    }

    void idle()
    {
        if (!m_running)
            return;
        m_running = false;
        const qint64 now = m_clock.elapsed();
        const qint64 waited = now - m_last;
        // A wait of 320 ms is past the 300 ms bound and counts as a gap; one of 260 ms is taken as
        // a pause and left out.
        if (waited > kIdleMs + kLateMs)
            m_longest = std::max(m_longest, waited);
        // Ending at the last frame keeps the idle wait out of the reported duration.
        if (m_longest > 0) // a lone frame has no gap to tell
            report(m_last);
        m_frames = 0;
    }

    void report(qint64 end)
    {
        qCDebug(lcUi).nospace() << "Frames: " << m_frames << " in " << end - m_periodStart << " ms, longest frame gap "
                                << m_longest << " ms, interface thread held up at most " << m_longestStall << " ms";
        m_frames = 0;
        m_longest = 0;
        m_longestStall = 0;
    }

    QElapsedTimer m_clock;
    QTimer m_idle;
    QTimer m_beat;
    qint64 m_lastBeat = 0;
    qint64 m_longestStall = 0;
    qint64 m_periodStart = 0;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_frames = 0;
    bool m_running = false;
};

} // namespace

void installFrameLog(QQuickWindow *window)
{
    if (window && qEnvironmentVariableIntValue("VELMORA_FRAME_LOG") == 1)
        new FrameLog(window);
}
