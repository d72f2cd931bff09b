#include "navigation/release_after_pages_close.h"

#include "navigation/router_model.h"

ReleaseAfterPagesClose::ReleaseAfterPagesClose(RouterModel *router, std::function<void()> release, int quietMs, int stillMs,
                                               QObject *parent)
    : QObject(parent), m_router(router), m_release(std::move(release)), m_quietMs(quietMs), m_stillMs(stillMs)
{
    // Each start names its wait: the quiet time after a move, or what is left of the still time.
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &ReleaseAfterPagesClose::fire);
    connect(router, &RouterModel::pageRemoved, this, [this] {
        m_pending = true;
        m_wait.start(m_quietMs);
    });
    connect(router, &RouterModel::locationChanged, this, [this] {
        if (m_pending)
            m_wait.start(m_quietMs);
    });
}

void ReleaseAfterPagesClose::fire()
{
    if (!m_pending || m_router->location() == QLatin1String("/player"))
        return;
    if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < m_stillMs) {
        // Something is moving: once it may have stopped.
        m_wait.start(int(m_stillMs - m_sinceFrame.elapsed()) + 1);
        return;
    }
    m_pending = false;
    m_release();
}
