#pragma once

#include <QObject>
#include <QCoroTask>

class QQuickWindow;
class SingleInstance;

// Runs the bootstrap (the registry of services) as soon as the event loop starts, shows the
// window once it has ended (or after kLoadingViewAfterMs), and tells the root view what to show:
// the loading view, the error screen, or the application.
class BootstrapController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Set once ready: the start-up flow's state holder and the router.
    Q_PROPERTY(QObject *splash READ splash NOTIFY changed)
    Q_PROPERTY(QObject *router READ router CONSTANT)

public:
    // router: the application's router; links: where later links arrive; startLink: the link the
    // process was started with (empty when none).
    BootstrapController(QObject *router, SingleInstance *links, QString startLink, QObject *parent = nullptr);

    QObject *splash() const { return m_splash; }
    // A fresh main-window frame state, owned by `owner` (the frame view).
    Q_INVOKABLE QObject *createMainFrame(QObject *owner) const;
    // The home page's state for one visit, owned by `owner` (the page's view).
    Q_INVOKABLE QObject *createHomeScreen(QObject *owner) const;
    // The listings' holders for one visit, owned by `owner` (the page's view): the categories;
    // a taxonomy listing for the route argument; the search screen's state for the route
    // argument, with its SearchBloc as `bloc`; a top-250 list, "movies" or "series".
    Q_INVOKABLE QObject *createCategoriesScreen(QObject *owner) const;
    Q_INVOKABLE QObject *createTaxonomyPostsBloc(const QVariant &argument, QObject *owner) const;
    Q_INVOKABLE QObject *createSearchScreen(const QVariant &argument, QObject *owner) const;
    Q_INVOKABLE QObject *createTop250Bloc(const QString &kind, QObject *owner) const;
    // The title page's state for one visit (route argument: the card), its PostDetailsBloc as
    // `bloc`, owned by `owner` (the page's view); and the gate of playback and downloads.
    Q_INVOKABLE QObject *createPostDetailsScreen(const QVariant &argument, QObject *owner) const;
    Q_INVOKABLE QObject *createMediaAccessGuard(QObject *owner) const;
    // The online-play chooser over a title's record (PostDetails), already open: the quality
    // preference read, the watched episodes asked for. Null without a record.
    Q_INVOKABLE QObject *createPostOnlinePlay(const QVariant &details, QObject *owner) const;
    // The download chooser over a title's record (PostDetails) with the title text and poster
    // address the page shows. Null without a record.
    // The run's download manager state holder (not owned by the caller); null before the start.
    Q_INVOKABLE QObject *downloadManager() const;
    // A title page's downloads tray state over that holder, owned by `owner` (the page's view).
    Q_INVOKABLE QObject *createDownloadsTray(QObject *owner) const;
    Q_INVOKABLE QObject *createPostDownload(const QVariant &details, const QString &title, const QString &posterUrl,
                                            QObject *owner) const;
    // The sign-in screen's controller with a fresh AuthBloc for one visit, owned by `owner`.
    Q_INVOKABLE QObject *createAuthScreen(QObject *owner) const;
    // The player's state for one visit of "/player" (route argument: PlayerArgs) with its libmpv
    // engine, both owned by `owner` (the player view); started at once. Null without arguments.
    Q_INVOKABLE QObject *createPlayerScreen(const QVariant &argument, QObject *owner) const;
    // The splash screen's own state for one visit, owned by `owner` (the splash view).
    Q_INVOKABLE QObject *createSplashScreen(QObject *owner) const;
    QObject *router() const { return m_router; }

    bool isReady() const { return m_ready; }
    bool isFailed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    void start(QQuickWindow *window);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();

    // How long the build may take before the window shows its loading view.
    static constexpr int kLoadingViewAfterMs = 400;
    QQuickWindow *m_window = nullptr;
    QObject *m_router = nullptr;
    QObject *m_splash = nullptr;
    SingleInstance *m_links = nullptr;
    QString m_startLink;
    bool m_started = false;
    bool m_ready = false;
    QString m_error;
};
