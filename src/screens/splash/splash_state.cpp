/*
 * Derives the numbers and text of the update prompt from the download state. The byte counts come
 * first, and the percentage, bar fraction and text are computed from them.
 */
#include "splash_state.h"

#include "utils/app_update_helper.h"

#include <QFileInfo>

qint64 SplashState::shownReceived() const
{
    switch (m_download.kind()) {
    case UpdateDownloadState::Kind::UpdateDownloadDownloading:
        return m_download.received();
    case UpdateDownloadState::Kind::UpdateDownloadReady: {
        // A finished download carries a path and no counts, so the size is read from the file; a
        // missing file gives 0.
        const QFileInfo info(m_download.path());
        return info.exists() ? info.size() : 0;
    }
    default:
        return 0;
    }
}

qint64 SplashState::shownTotal() const
{
    switch (m_download.kind()) {
    case UpdateDownloadState::Kind::UpdateDownloadDownloading:
        return m_download.total();
    case UpdateDownloadState::Kind::UpdateDownloadReady:
        return shownReceived();
    default:
        return 0;
    }
}

int SplashState::percent() const
{
    if (m_download.kind() == UpdateDownloadState::Kind::UpdateDownloadReady)
        return 100;
    const qint64 total = shownTotal();
    if (total < 1)
        return 0;
    // Whole percent, rounded down: 199 of 200 bytes gives 99. The bounds hold when more bytes
    // arrive than announced.
    return static_cast<int>(qBound(qint64(0), shownReceived() * 100 / total, qint64(100)));
}

double SplashState::progressFraction() const
{
    const qint64 received = shownReceived();
    const qint64 total = shownTotal();
    double f = total < 1 ? 0.0 : qBound(0.0, static_cast<double>(received) / static_cast<double>(total), 1.0);
    // Keeps a sliver of the bar visible once bytes arrive: 1 of 100 gives 0.01, raised to 0.02. An
    // unknown total also shows 0.02.
    if (received > 0 && f < 0.02)
        f = 0.02;
    return f;
}

QString SplashState::amountText() const
{
    const qint64 received = shownReceived();
    const qint64 total = shownTotal();
    // Without a total there is no percentage to show, only the amount received.
    if (total < 1)
        return AppUpdateHelper::formatBytes(received);
    return QStringLiteral("%1% (%2 از %3)")
        .arg(percent())
        .arg(AppUpdateHelper::formatBytes(received), AppUpdateHelper::formatBytes(total));
}
