#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class RouterModel;

// When the memory of closed pages is given back: once pages have been removed, the person has
// then stayed on one page for `quietMs` (each move postpones it, so it never lands in the middle
// of opening the next page) and the window has drawn nothing for `stillMs` (so it never lands
// while something scrolls or moves); never while the player shows (playback gives its own memory
// back; leaving the player removes its page and arms the release again). One release per arming.
class ReleaseAfterPagesClose : public QObject
{
    Q_OBJECT

public:
    ReleaseAfterPagesClose(RouterModel *router, std::function<void()> release, int quietMs, int stillMs,
                           QObject *parent = nullptr);

    bool pending() const { return m_pending; }
    // The window has drawn a frame.
    void noteFrame() { m_sinceFrame.start(); }

private:
    void fire();

    RouterModel *m_router;
    std::function<void()> m_release;
    int m_quietMs;
    int m_stillMs;
    QTimer m_wait;
    QElapsedTimer m_sinceFrame;
    bool m_pending = false;
};
