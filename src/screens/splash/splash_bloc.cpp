/*
 * Runs the start-up requests one after another and the download of an update, publishing each
 * outcome as a new SplashState. Events enter through add(), which hands them to coroutines that
 * suspend at network calls. After each suspension the code checks that the bloc still exists
 * before touching members. The running download is known by m_cancelToken, which a reset or a new
 * start cancels and replaces, so an older download can tell that it no longer owns the state.
 */
#include "splash_bloc.h"

#include "data/local/temp_db.h"
#include "net/connection_checker.h"
#include "platform/external_opener.h"
#include "repository/app_repository.h"
#include "repository/url_repository.h"
#include "repository/user_repository.h"
#include "repository/video_repository.h"
#include "utils/app_update_helper.h"
#include "utils/web_address.h"

using DownloadKind = UpdateDownloadState::Kind;

SplashBloc::SplashBloc(AppRepository *appRepository, VideoRepository *videoRepository, UrlRepository *urlRepository,
                       UserRepository *userRepository, QObject *parent)
    : Bloc<SplashState>(SplashState::initial(), parent)
    , m_appRepository(appRepository)
    , m_videoRepository(videoRepository)
    , m_urlRepository(urlRepository)
    , m_userRepository(userRepository)
{
    // An installer left by an earlier run (a crash during a download, a refused file) goes now.
    AppUpdateHelper::cleanupLeftoverUpdates();
    // The call does nothing unless start-up has failed, so a network that returns during loading
    // or after success does not run the sequence again.
    ConnectionChecker::whenConnectionBack(this, [this] { retryStartup(); });
}

SplashBloc::~SplashBloc()
{
    // Tells a running download to stop; its coroutine then finds the bloc gone and leaves the
    // members alone.
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void SplashBloc::add(SplashEvent event)
{
    // Each handler runs on its own; the coroutines keep going after add() returns.
    if (std::holds_alternative<GetStartupData>(event))
        onGetStartupData();
    else if (std::holds_alternative<StartAppUpdateDownload>(event))
        onStartAppUpdateDownload();
    else if (const auto *progress = std::get_if<AppUpdateDownloadProgress>(&event))
        onAppUpdateDownloadProgress(*progress);
    else
        onResetAppUpdateDownload();
}

void SplashBloc::retryStartup()
{
    if (state().kind() == SplashState::Kind::SplashError)
        add(GetStartupData{});
}

QCoro::Task<> SplashBloc::onGetStartupData()
{
    // Taken before the first co_await, because members, this included, may not be used after a
    // suspension until it has been checked.
    const auto alive = this->alive();
    emitState(SplashState::loading());

    auto startup = co_await m_appRepository->getStartupData();
    if (!alive)
        co_return;
    // The first request uses the address already in use. Only when it fails is the address
    // resolved again and the request repeated once; a second failure ends in SplashError.
    if (startup.isError()) {
        const auto address = co_await m_urlRepository->getBaseUrl();
        if (!alive)
            co_return;
        if (address.isError()) {
            emitState(SplashState::error());
            co_return;
        }
        startup = co_await m_appRepository->getStartupData();
        if (!alive)
            co_return;
        if (startup.isError()) {
            emitState(SplashState::error());
            co_return;
        }
    }
    // A success without a bundle has no version to offer: treat it as a failed step.
    if (!startup.data()) {
        emitState(SplashState::error());
        co_return;
    }
    // Copied now, since the success state that needs it is emitted only after the remaining steps.
    const AppVersion version = startup.data()->version();

    if (TempDb::isLoggedIn().value()) {
        // The outcome of the refresh is not examined, so it does not stop start-up; a failed
        // departments request below does.
        co_await m_userRepository->refreshUserData();
        if (!alive)
            co_return;
        const auto departments = co_await m_appRepository->getDepartments();
        if (!alive)
            co_return;
        if (departments.isError()) {
            emitState(SplashState::error());
            co_return;
        }
        TempDb::departments = departments.data().value_or(QList<Department>{});
    }

    // Only success or failure matters here; the sections themselves are not passed on in the
    // state.
    const auto home = co_await m_videoRepository->getHomeSections();
    if (!alive)
        co_return;
    if (home.isError()) {
        emitState(SplashState::error());
        co_return;
    }

    const auto taxonomies = co_await m_appRepository->getSearchTaxonomies();
    if (!alive)
        co_return;
    if (taxonomies.isError()) {
        emitState(SplashState::error());
        co_return;
    }

    emitState(SplashState::success(version, UpdateDownloadState::idle()));
}

QCoro::Task<> SplashBloc::onStartAppUpdateDownload()
{
    const auto alive = this->alive();
    // The link comes from the version inside a success state, so no other state can start a
    // download. A second start during a running one is ignored.
    if (!state().isSuccess() || state().download().kind() == DownloadKind::UpdateDownloadDownloading)
        co_return;

    const QString url = state().version().directDownloadLink().trimmed();
    if (url.isEmpty()) {
        emitState(state().copyWith(UpdateDownloadState::error(QStringLiteral("لینک دانلود معتبر نیست"))));
        co_return;
    }

    // A handle can remain although the state is not downloading, so it is cancelled before being
    // replaced.
    if (m_cancelToken)
        m_cancelToken->cancel();
    QPointer<CancelToken> token = new CancelToken(this);
    m_cancelToken = token;

    // Emitted before the co_await so that another start event already sees a running download. The
    // total of 0 means the size is not known yet.
    emitState(state().copyWith(UpdateDownloadState::downloading(0, 0)));

    // The callback may be called after the bloc is destroyed, hence the weak pointer instead of
    // this.
    QPointer<SplashBloc> self = this;
    AppUpdateHelper::ProgressCallback onProgress = [self](qint64 received, qint64 total) {
        if (self)
            self->add(AppUpdateDownloadProgress{received, total});
    };
    const auto result = co_await AppUpdateHelper::downloadUpdate(token, std::move(onProgress), url);

    if (!alive) {
        if (token)
            token->deleteLater();
        co_return;
    }
    // Forget the handle only when it is still this download's: after a reset and a new start the
    // current handle, the folder and the state belong to the newer download.
    const bool cancelled = !token || token->isCancelled();
    // True only when another download has taken the handle. After a plain reset the handle is
    // null, so this stays false and the code below still runs.
    const bool superseded = m_cancelToken && m_cancelToken != token;
    if (m_cancelToken == token)
        m_cancelToken.clear();
    if (token)
        token->deleteLater();
    if (superseded)
        co_return;

    if (result.ok()) {
        // A reset during the last bytes removed the file: never offer it as ready.
        if (cancelled || !state().isSuccess())
            co_return;
        emitState(state().copyWith(UpdateDownloadState::ready(result.path)));
        co_return;
    }

    // Must stay after the superseded check, otherwise an old failure would delete the files of the
    // newer download.
    AppUpdateHelper::cleanupLeftoverUpdates();
    if (!state().isSuccess())
        co_return;
    // Cancelling is the user's choice and not an error, so the state returns to idle without a
    // message.
    if (result.kind == AppUpdateHelper::DownloadResult::Kind::Cancelled) {
        emitState(state().copyWith(UpdateDownloadState::idle()));
        co_return;
    }
    QString message = result.message;
    if (message.isEmpty())
        message = AppUpdateHelper::downloadFailedMessage();
    emitState(state().copyWith(UpdateDownloadState::error(message)));
}

void SplashBloc::onAppUpdateDownloadProgress(AppUpdateDownloadProgress event)
{
    if (!state().isSuccess())
        return;
    // A progress event delivered late must not overwrite a ready or failed download.
    const auto kind = state().download().kind();
    if (kind != DownloadKind::UpdateDownloadDownloading && kind != DownloadKind::UpdateDownloadIdle)
        return;
    emitState(state().copyWith(UpdateDownloadState::downloading(event.received, event.total)));
}

QCoro::Task<> SplashBloc::onResetAppUpdateDownload()
{
    // Cancelled before the cleanup, so that the download is told to stop before its files are
    // removed.
    if (m_cancelToken) {
        m_cancelToken->cancel();
        m_cancelToken.clear();
    }
    AppUpdateHelper::cleanupLeftoverUpdates();
    if (state().isSuccess())
        emitState(state().copyWith(UpdateDownloadState::idle()));
    co_return;
}

QString SplashBloc::openInstallerAndExit(const QString &path)
{
    return AppUpdateHelper::openInstallerAndExit(path);
}

QUrl SplashBloc::supportUrl() const
{
    return web_address::parse(supportLink).value_or(QUrl());
}

bool SplashBloc::openSupport() const
{
    const QUrl url = supportUrl();
    // An empty address ends here without calling the opener. The fully encoded form passes
    // non-ASCII characters percent-encoded.
    return !url.isEmpty() && external_opener::openWebAddress(url.toString(QUrl::FullyEncoded));
}
