/*
 * Brings up the application's services and then makes the objects behind each screen. start()
 * queues run(), which awaits setupLocator, wires up the deep links and ends either with m_ready
 * set or with the failure text in m_error; both ways it emits changed and shows the window. The
 * factory methods draw their dependencies from the locator, so those that need it return null
 * until m_ready is set. They pass on the caller's owner, which ties the new objects to the
 * screen's lifetime.
 */
#include "bootstrap.h"

#include "common/logging.h"
#include "common/service_locator.h"
#include "platform/single_instance.h"
#include "repository/user_repository.h"
#include "repository/video_repository.h"
#include "auth/auth_bloc.h"
#include "auth/auth_screen_controller.h"
#include "categories/categories_screen_model.h"
#include "net/google_auth.h"
#include "home/home_screen_controller.h"
#include "search/search_bloc.h"
#include "search/search_screen_controller.h"
#include "taxonomy_posts/taxonomy_posts_bloc.h"
#include "top250/top250_bloc.h"
#include "post_details/media_access.h"
#include "post_details/post_details_screen_controller.h"
#include "stream_choice/stream_choice_controller.h"
#include "post_download/post_download_controller.h"
#include "repository/app_repository.h"
#include "main/main_frame.h"
#include "splash/splash_bloc.h"
#include "splash/splash_screen_controller.h"
#include "download_manager/download_manager_bloc.h"
#include "post_download/downloads_tray_state.h"
#include "state/snackbar_controller.h"
#include "utils/deep_link_handler.h"
#include "data/local/preference_store.h"
#include "desktop_window.h"
#include "memory_release.h"
#include "navigation/router_model.h"
#include "player_launch.h"
#include "setup_locator.h"
#include "mpv_library.h"
#include "mpv_player.h"
#include "mpv_video_item.h"
#include "player/player_controller.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <exception>
#include <memory>

// Only stores its arguments; nothing is built before start(). The links pointer may be null, and
// run() then doesn't listen for links from it.
BootstrapController::BootstrapController(QObject *router, SingleInstance *links, QString startLink, QObject *parent)
    : QObject(parent), m_router(router), m_links(links), m_startLink(std::move(startLink))
{
}

// Works once; later calls return without effect. Both the timer below and run() may ask for the
// window to be shown, so that helper is called more than once when the build is quick.
void BootstrapController::start(QQuickWindow *window)
{
    if (m_started)
        return;
    m_started = true;
    m_window = window;
    // The window shows once the build has ended, with the splash (or the error) as its first
    // frame: a usual build ends within a few tens of milliseconds, and the window's first frame
    // is the dearest of all (a few hundred milliseconds on a software renderer), so the loading
    // view is drawn only when the build takes longer than kLoadingViewAfterMs.
    QTimer::singleShot(kLoadingViewAfterMs, this, [this] { ensureDesktopWindowVisible(m_window); });
    // Queued so that start() returns to its caller before the build begins.
    QTimer::singleShot(0, this, [this] { run(); });
}

QCoro::Task<> BootstrapController::run()
{
    // The coroutine can be suspended in setupLocator, and this object may be destroyed before it
    // resumes; the guarded pointer is what reveals that later on.
    QPointer<BootstrapController> self(this);
    QString error;
    try {
        co_await setupLocator();
        // Links of the application's scheme: registered for this user, pending until the main
        // window shows and a user is signed in.
        auto &deepLinks = DeepLinkHandler::instance();
        auto *users = locator().get<UserRepository>();
        // The handler gets this as a callback, so it can refresh the user's data without knowing
        // the repository.
        deepLinks.setRefreshUserData([users] { return users->refreshUserData(); });
        connect(&deepLinks, &DeepLinkHandler::message, this, [](const QString &text) { showVelmoraSnackbarMessage(text); });
        connect(locator().get<SplashBloc>(), &SplashBloc::readyForMain, this, [] { DeepLinkHandler::instance().markReady(); });
        openPlayerFromEnvironment(locator().get<SplashBloc>(), qobject_cast<RouterModel *>(m_router));
        if (m_links)
            deepLinks.listenTo(m_links);
        // Comes last, after the callback, the message connection and the listener are in place, so
        // whatever the start link sets off finds its receivers.
        deepLinks.init(m_startLink);
    } catch (const PreferenceTypeError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        // The text must not be empty, because an empty string is what marks success below.
        error = QStringLiteral("unknown error");
    }
    // The lines below use members, so the coroutine stops here if the object is gone.
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        qCCritical(lcUi).noquote() << "Bootstrap failed: " + error;
        m_error = error;
        Q_EMIT changed();
        ensureDesktopWindowVisible(m_window);
        co_return;
    }
    // The splash object and the ready flag are both set before changed is emitted, so whoever
    // reacts to the signal can call the factory methods at once.
    m_splash = locator().get<SplashBloc>();
    m_ready = true;
    Q_EMIT changed();
    ensureDesktopWindowVisible(m_window);
}

QObject *BootstrapController::createSplashScreen(QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    return new SplashScreenController(locator().get<SplashBloc>(), owner);
}

QObject *BootstrapController::createMainFrame(QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    return new MainFrame(locator().get<UserRepository>(), locator().get<VideoRepository>(), owner);
}

QObject *BootstrapController::createHomeScreen(QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    auto *home = new HomeScreenController(owner);
    // The allocator keeps large blocks returnable once the start is over (see memory_release.h).
    connect(home, &HomeScreenController::shown, home, &keepLargeBlocksReturnable);
    return home;
}

QObject *BootstrapController::createCategoriesScreen(QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    return new CategoriesScreenModel(owner);
}

QObject *BootstrapController::createTaxonomyPostsBloc(const QVariant &argument, QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    return new TaxonomyPostsBloc(locator().get<VideoRepository>(), TaxonomyPostsArgs::fromExtra(argument), owner);
}

QObject *BootstrapController::createSearchScreen(const QVariant &argument, QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    auto *bloc = new SearchBloc(locator().get<VideoRepository>(), owner);
    return new SearchScreenController(bloc, argument, owner);
}

QObject *BootstrapController::createTop250Bloc(const QString &kind, QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    // Anything other than "series" falls back to movies.
    const Top250Type type = kind == QLatin1String("series") ? Top250Type::series : Top250Type::movies;
    return new Top250Bloc(locator().get<VideoRepository>(), type, owner);
}

QObject *BootstrapController::createPostDetailsScreen(const QVariant &argument, QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    // A title page is where playing starts: the player's library is opened meanwhile.
    mpv_library::preload();
    auto *bloc = new PostDetailsBloc(locator().get<VideoRepository>(), owner);
    auto *controller = new PostDetailsScreenController(bloc, argument, owner);
    controller->setAppRepository(locator().get<AppRepository>());
    return controller;
}

// Takes nothing from the locator, so it works even before the build has ended.
QObject *BootstrapController::createMediaAccessGuard(QObject *owner) const
{
    return new MediaAccessGuard(owner);
}

QObject *BootstrapController::createPostOnlinePlay(const QVariant &details, QObject *owner) const
{
    // Demands exactly this type. An empty or foreign variant gives null here instead of a chooser
    // built on default details.
    if (!m_ready || details.metaType() != QMetaType::fromType<PostDetails>())
        return nullptr;
    auto *chooser = StreamChoiceController::forDetails(details.value<PostDetails>(), owner);
    chooser->open(locator().get<AppRepository>()->getDefaultPlaybackQuality(), locator().get<VideoRepository>());
    return chooser;
}

QObject *BootstrapController::createPostDownload(const QVariant &details, const QString &title,
                                                 const QString &posterUrl, QObject *owner) const
{
    if (!m_ready || details.metaType() != QMetaType::fromType<PostDetails>())
        return nullptr;
    auto *chooser = PostDownloadController::forDetails(details.value<PostDetails>(), title, posterUrl, owner);
    // forDetails may return null, which is passed on to the caller. Otherwise the choice made in
    // the chooser is sent to the shared download manager, which outlasts it.
    if (chooser) {
        auto *manager = locator().get<DownloadManagerBloc>();
        connect(chooser, &PostDownloadController::enqueueRequested, manager, &DownloadManagerBloc::enqueue);
    }
    return chooser;
}

// Returns the one shared manager and not a new object, which is why it takes no owner.
QObject *BootstrapController::downloadManager() const
{
    return m_ready ? locator().get<DownloadManagerBloc>() : nullptr;
}

QObject *BootstrapController::createDownloadsTray(QObject *owner) const
{
    return m_ready ? new DownloadsTrayState(locator().get<DownloadManagerBloc>(), owner) : nullptr;
}

QObject *BootstrapController::createPlayerScreen(const QVariant &argument, QObject *owner) const
{
    // Accepts whatever converts to the player's arguments, where the methods above insist on the
    // exact type.
    if (!m_ready || !argument.canConvert<PlayerArgs>())
        return nullptr;
    qCDebug(lcPlayer) << "Player screen made";
    auto *engine = new MpvPlayer(MpvPlayer::Options{}, owner);
    // The render context is made while the player's page is built: the stream opens sooner.
    MpvVideoItem::prepareRenderContext(engine, m_window);
    auto *controller = new PlayerController(argument.value<PlayerArgs>(), engine, locator().get<AppRepository>(),
                                            locator().get<VideoRepository>(), owner);
    // Started before it is returned, so playback is already under way when the page receives its
    // controller.
    controller->start();
    return controller;
}

QObject *BootstrapController::createAuthScreen(QObject *owner) const
{
    if (!m_ready)
        return nullptr;
    // release() gives up the owning pointer because the screen needs the object first. Until
    // setParent below makes the screen its owner, nothing else would delete it.
    AuthBloc *bloc = locator().create<AuthBloc>().release();
    auto *screen = new AuthScreenController(bloc, locator().get<GoogleSignIn>(), owner);
    bloc->setParent(screen);
    return screen;
}
