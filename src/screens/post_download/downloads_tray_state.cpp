/*
 * Compares the manager's enqueue count with the last one seen on each state change and shows the
 * tray on growth; without a manager it stays hidden.
 */
#include "post_download/downloads_tray_state.h"

#include "download_manager/download_manager_bloc.h"

DownloadsTrayState::DownloadsTrayState(DownloadManagerBloc *downloads, QObject *parent)
    : QObject(parent)
    , m_downloads(downloads)
{
    if (!downloads)
        return;
    // Files queued before construction do not open the tray.
    m_seenTick = downloads->state().enqueueTick;
    connect(downloads, &BlocBase::stateChanged, this, &DownloadsTrayState::onState);
}

QObject *DownloadsTrayState::downloads() const
{
    return m_downloads;
}

void DownloadsTrayState::onState()
{
    const int tick = m_downloads->state().enqueueTick;
    const bool grew = tick > m_seenTick;
    // Updated even while visible, so closing does not reopen it for files already counted.
    m_seenTick = tick;
    if (grew && !m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged();
    }
}

void DownloadsTrayState::close()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}
