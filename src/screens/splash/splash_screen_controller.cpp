/*
 * Reacts to each state of the start-up flow: an error hides the prompt, a finished download starts
 * the installer, an available update shows the prompt and other successes lead to the main window.
 * Results leave as signals for the view to carry out. Once m_left is set, later states are
 * ignored, so the screen navigates away only once.
 */
#include "splash_screen_controller.h"

#include "splash_bloc.h"

using DownloadKind = UpdateDownloadState::Kind;

SplashScreenController::SplashScreenController(SplashBloc *bloc, QObject *parent) : QObject(parent), m_bloc(bloc)
{
    if (m_bloc)
        connect(m_bloc, &SplashBloc::stateChanged, this, [this] { react(m_bloc->state()); });
}

void SplashScreenController::start()
{
    if (m_bloc)
        m_bloc->getStartupData();
}

void SplashScreenController::react(const SplashState &state)
{
    if (m_left)
        return; // the screen is being replaced by the main window
    if (state.kind() == SplashState::Kind::SplashError) {
        setOverlayShown(false);
        return;
    }
    if (!state.isSuccess())
        return;
    const UpdateDownloadState download = state.download();
    if (download.kind() == DownloadKind::UpdateDownloadReady) {
        // A text comes back only when the installer could not be started. It is shown first, then
        // the reset returns the download to idle, and that new state brings the prompt back if an
        // update is available.
        const QString failure = m_bloc ? m_bloc->openInstallerAndExit(download.path()) : QString();
        if (!failure.isEmpty()) {
            Q_EMIT messageRequested(failure);
            m_bloc->resetAppUpdateDownload();
        }
    } else if (download.kind() == DownloadKind::UpdateDownloadError) {
        Q_EMIT messageRequested(download.message());
        if (m_bloc)
            m_bloc->resetAppUpdateDownload();
    } else if (state.updateAvailable()) {
        setOverlayShown(true);
    } else {
        goMain();
    }
}

void SplashScreenController::later()
{
    if (!m_bloc || m_bloc->state().updateRequired())
        return;
    // Set before the reset, because the reset emits a success state that would otherwise make
    // react() show the prompt again.
    m_left = true;
    setOverlayShown(false);
    m_bloc->resetAppUpdateDownload();
    goMain();
}

void SplashScreenController::openSupport()
{
    if (m_bloc)
        m_bloc->openSupport();
}

void SplashScreenController::openDownloads()
{
    Q_EMIT navigateRequested(QStringLiteral("/download-manager"));
}

void SplashScreenController::retry()
{
    if (m_bloc)
        m_bloc->retryStartup();
}

void SplashScreenController::setOverlayShown(bool shown)
{
    if (m_overlayShown == shown)
        return;
    m_overlayShown = shown;
    Q_EMIT overlayShownChanged();
}

void SplashScreenController::goMain()
{
    // Set first, so that states arriving during navigation are ignored. The bloc is notified after
    // the view has been asked to show the main window.
    m_left = true;
    Q_EMIT navigateRequested(QStringLiteral("/main"));
    if (m_bloc)
        m_bloc->notifyMainShown();
}
