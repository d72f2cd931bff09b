/*
 * Fills the service registry in order of dependency: preferences, the database and its DAOs, the
 * HTTP helper and the API services over it, the repositories, and last the state holders. The
 * registry takes ownership of each singleton, while the services hold plain pointers to one
 * another, so an entry has to be registered before a later one fetches it with get. The coroutine
 * waits only for the preferences to load; an exception from any step ends it there, with the
 * earlier entries still registered.
 */
#include "setup_locator.h"

#include "common/service_locator.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/ticket_api_service.h"
#include "data/remote/api_service/url_api_service.h"
#include "data/remote/api_service/user_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "net/dio_helper.h"
#include "net/google_auth.h"
#include "platform/secure_store.h"
#include "repository/app_repository.h"
#include "repository/download_repository.h"
#include "repository/ticket_repository.h"
#include "repository/url_repository.h"
#include "repository/user_repository.h"
#include "repository/video_repository.h"
#include "auth/auth_bloc.h"
#include "download_manager/download_manager_bloc.h"
#include "state/snackbar_controller.h"
#include "utils/download_completion_notifier.h"
#include "splash/splash_bloc.h"

#include <QDesktopServices>
#include <QSqlDatabase>
#include <stdexcept>

namespace {

// Service that carries no operations; kept so every entry of the registry exists.
class RootApiService
{
};

// Called before anything is registered, so a Qt installation without the SQLite driver stops the
// set-up at once; the exception reaches whoever awaits setupLocator.
void initSqlite()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw std::runtime_error("SQLite driver is not available");
}

} // namespace

QCoro::Task<> setupLocator()
{
    ServiceLocator &l = locator();
    initSqlite();

    auto *store = l.registerSingleton(std::make_unique<PreferenceStore>());
    // The explicit template argument registers the store under its interface, so users ask for
    // SecureStore and do not depend on the keychain class.
    auto *secure = l.registerSingleton<SecureStore>(std::make_unique<KeychainSecureStore>());
    auto prefs = std::make_unique<SharedPreferenceHelper>(store, secure);
    // The helper stays in a local until its init has finished, so code that runs during the wait
    // cannot fetch a half-loaded one from the registry.
    co_await prefs->init();
    l.registerSingleton(std::move(prefs));

    // The four DAOs below share this one database object through a plain pointer, so it has to
    // stay alive as long as they are used.
    auto *db = l.registerSingleton(VelmoraDatabase::open(VelmoraDatabase::defaultPath()));
    l.registerSingleton(std::make_unique<WatchDao>(db));
    l.registerSingleton(std::make_unique<WatchedEpisodeDao>(db));
    l.registerSingleton(std::make_unique<WatchedMovieDao>(db));
    l.registerSingleton(std::make_unique<WatchingEpisodeDao>(db));

    auto *dio = l.registerSingleton(std::make_unique<DioHelper>());
    l.registerSingleton(std::make_unique<AppApiService>(dio));
    l.registerSingleton(std::make_unique<VideoApiService>(dio));
    l.registerSingleton(std::make_unique<UserApiService>(dio));
    l.registerSingleton(std::make_unique<TicketApiService>(dio));
    l.registerSingleton(std::make_unique<UrlApiService>(dio));
    l.registerSingleton(std::make_unique<RootApiService>());

    // The local prefs was emptied by the move into the registry, so the helper is fetched again
    // from there.
    auto *prefsHelper = l.get<SharedPreferenceHelper>();
    l.registerSingleton(std::make_unique<AppRepository>(l.get<AppApiService>(), prefsHelper));
    l.registerSingleton(std::make_unique<VideoRepository>(l.get<VideoApiService>(), l.get<WatchDao>(), l.get<WatchedEpisodeDao>(),
                                                          l.get<WatchedMovieDao>(), l.get<WatchingEpisodeDao>()));
    // Takes the same four DAO objects as the video repository, not copies of its own.
    l.registerSingleton(std::make_unique<UserRepository>(l.get<UserApiService>(), prefsHelper, l.get<WatchDao>(),
                                                         l.get<WatchedEpisodeDao>(), l.get<WatchedMovieDao>(),
                                                         l.get<WatchingEpisodeDao>()));
    l.registerSingleton(std::make_unique<TicketRepository>(l.get<TicketApiService>()));
    l.registerSingleton(std::make_unique<UrlRepository>(l.get<UrlApiService>(), prefsHelper));
    // The download queue: one for the whole run, loaded on its first use. Its one manager state
    // holder lives as long, starts at once and hands every list to the completion notice.
    auto *downloads = l.registerSingleton(std::make_unique<DownloadRepository>(prefsHelper));
    // Connected before the manager starts, so a signal sent during that start is not missed. The
    // repository is sender and context at once, which ends the connection with it.
    QObject::connect(downloads, &DownloadRepository::downloadsDirectoryUnavailable, downloads, [] {
        showVelmoraSnackbarMessage(QStringLiteral("پوشه‌ی دانلود انتخاب‌شده ساخته نشد؛ فایل‌ها در پوشه‌ی پیش‌فرض ذخیره می‌شوند"));
    });
    // The notifier is a process-wide instance outside the registry; it is initialised before the
    // manager that receives its address can use it.
    DownloadCompletionNotifier::instance().init();
    auto *manager = l.registerSingleton(std::make_unique<DownloadManagerBloc>(downloads, &DownloadCompletionNotifier::instance()));
    manager->start();

    // Google sign-in opens the authorization page in the user's own browser.
    l.registerSingleton(std::make_unique<GoogleSignIn>(GoogleAuthConfig::fromBuild(),
                                                       [](const QUrl &address) { return QDesktopServices::openUrl(address); }));

    // A fresh sign-in state holder for each visit of the sign-in screen.
    auto *users = l.get<UserRepository>();
    // The lambda keeps a plain pointer to the registry's repository, so an AuthBloc must not be
    // used after the registry has been reset.
    l.registerFactory<AuthBloc>([users] { return std::make_unique<AuthBloc>(users); });

    // Comes last because it draws on four repositories, which all have to be registered by now.
    l.registerSingleton(std::make_unique<SplashBloc>(l.get<AppRepository>(), l.get<VideoRepository>(),
                                                     l.get<UrlRepository>(), l.get<UserRepository>()));
}
