#pragma once

// The start-up flow behind the splash screen: resolve the service address, fetch the start-up
// bundle, refresh the signed-in user, load the departments (signed in only), the home sections
// and the search lists; then SplashSuccess (with the update download state) or SplashError.
// Also drives the download of an application update. A process singleton, never closed.

#include "common/bloc.h"
#include "splash_event.h"
#include "splash_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

class AppRepository;
class VideoRepository;
class UrlRepository;
class UserRepository;
class CancelToken;

class SplashBloc : public Bloc<SplashState>
{
    Q_OBJECT
    Q_PROPERTY(SplashState state READ state NOTIFY stateChanged)

public:
    SplashBloc(AppRepository *appRepository, VideoRepository *videoRepository, UrlRepository *urlRepository,
               UserRepository *userRepository, QObject *parent = nullptr);
    ~SplashBloc() override;

    void add(SplashEvent event);

    // The view's events.
    Q_INVOKABLE void getStartupData() { add(GetStartupData{}); }
    Q_INVOKABLE void startAppUpdateDownload() { add(StartAppUpdateDownload{}); }
    Q_INVOKABLE void resetAppUpdateDownload() { add(ResetAppUpdateDownload{}); }
    // Runs the start-up sequence again from its first step, only after it failed. The offline
    // dialog's "تلاش مجدد" sends it, and so does the system reporting the network back.
    Q_INVOKABLE void retryStartup();

    // Checks and starts the installer, then ends the application. Returns only on failure, with
    // the text the view shows before it sends the reset.
    Q_INVOKABLE QString openInstallerAndExit(const QString &path);

    // The support address of the offline dialog: supportLink trimmed, when it is a web address
    // (http or https); otherwise an empty address (the button then does nothing).
    Q_INVOKABLE QUrl supportUrl() const;
    // Opens supportUrl() in the system's browser or messenger; false (and nothing opened) when
    // there is no such address.
    Q_INVOKABLE bool openSupport() const;

    // The view calls this when it has replaced the location with "/main".
    Q_INVOKABLE void notifyMainShown() { Q_EMIT readyForMain(); }

Q_SIGNALS:
    // The main window is showing: pending deep links may go through now.
    void readyForMain();

private:
    QCoro::Task<> onGetStartupData();
    QCoro::Task<> onStartAppUpdateDownload();
    void onAppUpdateDownloadProgress(AppUpdateDownloadProgress event);
    QCoro::Task<> onResetAppUpdateDownload();

    AppRepository *m_appRepository;
    VideoRepository *m_videoRepository;
    UrlRepository *m_urlRepository;
    UserRepository *m_userRepository;
    QPointer<CancelToken> m_cancelToken; // of the running update download, or none
};
