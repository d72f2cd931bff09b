// SplashBloc against the running demo service over pinned HTTPS: the start-up sequence with a
// valid and a stale stored address text, signed in and out, each failing step, and an announced
// update downloaded, checked with the build's key and handed to the launcher.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/url_api_service.h"
#include "data/remote/api_service/user_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "platform/installer_verifier.h"
#include "platform/update_files.h"
#include "config/app_config.h"
#include "repository/app_repository.h"
#include "repository/url_repository.h"
#include "repository/user_repository.h"
#include "repository/video_repository.h"
#include "splash/splash_bloc.h"
#include "splash/splash_screen_controller.h"
#include "utils/aes_helper.h"
#include "utils/app_update_helper.h"
#include "fixture_server.h"
#include "repository_test_support.h"

#include <QDir>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
const QString kPassword = QStringLiteral("velmora1234");
using SKind = SplashState::Kind;
using DKind = UpdateDownloadState::Kind;

// Requests one of the demo's servers received after a mark, as "METHOD path".
class ServerLog
{
public:
    // The file is one log shared by the demo's servers; the server name picks out the entries that
    // belong to this object, such as "api", "link" or "media".
    ServerLog(QString path, QString server) : m_path(std::move(path)), m_server(std::move(server)) {}
    // Remembers how long the log is now, so that since() reports only what is appended later. A
    // log that cannot be opened yet counts as empty, and everything written to it afterwards is
    // reported.
    void mark()
    {
        QFile f(m_path);
        m_offset = f.open(QIODevice::ReadOnly) ? f.size() : 0;
    }
    // Reads the log afresh from the mark and leaves the mark where it is, so repeated calls return
    // the same entries plus newer ones. The empty piece after the last line break parses to an
    // empty object, whose server name does not match, and drops out.
    QStringList since() const
    {
        QStringList out;
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        f.seek(m_offset);
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Paths under /control are the tests' own steering requests, not something the client
            // asked for, so they stay out of the compared lists.
            if (o.value(u"server").toString() == m_server && !o.value(u"path").toString().startsWith(u"/control"))
                out.append(o.value(u"method").toString() + QLatin1Char(' ') + o.value(u"path").toString());
        }
        return out;
    }

private:
    QString m_path;
    QString m_server;
    qint64 m_offset = 0;
};

// Runs the event loop until the bloc's state satisfies the condition (ctest's limit ends a hang).
void waitUntil(SplashBloc &bloc, const std::function<bool(const SplashState &)> &done)
{
    // A state that already fits may never change again, so waiting for the next signal without
    // this check could hang.
    if (done(bloc.state()))
        return;
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with the loop and the
    // lambda cannot run later with references to locals that are gone.
    QObject::connect(&bloc, &BlocBase::stateChanged, &loop, [&]() {
        if (done(bloc.state()))
            loop.quit();
    });
    loop.exec();
}

// True for both ends of the start-up sequence, so a test can wait without knowing the outcome and
// then compare it; SplashInitial and SplashLoading keep it waiting.
bool finished(const SplashState &s)
{
    return s.kind() == SKind::SplashSuccess || s.kind() == SKind::SplashError;
}
} // namespace

// One demo service serves all tests, so its faults and update announcement outlive a single test,
// as do the process-wide values of the client code. init() puts both back before each test and
// data row, and each client gets its own folder, which keeps the rows independent of their order.
class TestSplashFlow : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    QString m_urlData;   // the valid service-address text as the client stores it
    QString m_staleData; // the same text with the API on a port where nothing listens
    // Comes from one real login in initTestCase(); makeClient() stores it for the clients that
    // shall be signed in.
    QString m_subscriberKey;
    std::unique_ptr<ServerLog> m_api;
    std::unique_ptr<ServerLog> m_link;
    std::unique_ptr<ServerLog> m_media;

    // The application's layers without its user interface, wired by hand. The members hold raw
    // pointers to one another, so the declaration order matters: members are built from top to
    // bottom and destroyed from bottom to top, which means the bloc goes before the repositories,
    // and those go before the services, DAOs, database and preferences they use.
    struct Client
    {
        MemorySecureStore secure;
        PreferenceStore store;
        // Takes the addresses of both stores, so these have to be declared above it.
        SharedPreferenceHelper prefs{&store, &secure};
        std::unique_ptr<VelmoraDatabase> db;
        std::unique_ptr<WatchDao> watch;
        std::unique_ptr<WatchedEpisodeDao> watchedEpisodes;
        std::unique_ptr<WatchedMovieDao> watchedMovies;
        std::unique_ptr<WatchingEpisodeDao> watching;
        // A single helper behind all four API services; they are declared below it because they
        // keep its address.
        DioHelper dio;
        AppApiService appApi{&dio};
        VideoApiService videoApi{&dio};
        UserApiService userApi{&dio};
        UrlApiService urlApi;
        std::unique_ptr<AppRepository> app;
        std::unique_ptr<VideoRepository> video;
        std::unique_ptr<UserRepository> user;
        std::unique_ptr<UrlRepository> url;
        std::unique_ptr<SplashBloc> bloc;

        // The database is opened before the DAOs are made from db.get(), which the member order
        // guarantees whatever the order written here.
        Client(const QString &dir, const QString &linkUrl)
            : store(QDir(dir).filePath("prefs.json"))
            , db(VelmoraDatabase::open(QDir(dir).filePath("velmora.db")))
            , watch(std::make_unique<WatchDao>(db.get()))
            , watchedEpisodes(std::make_unique<WatchedEpisodeDao>(db.get()))
            , watchedMovies(std::make_unique<WatchedMovieDao>(db.get()))
            , watching(std::make_unique<WatchingEpisodeDao>(db.get()))
            , urlApi(&dio, linkUrl)
        {
            app = std::make_unique<AppRepository>(&appApi, &prefs);
            video = std::make_unique<VideoRepository>(&videoApi, watch.get(), watchedEpisodes.get(), watchedMovies.get(),
                                                      watching.get());
            // The user repository works on the same DAO objects as the video repository, so both
            // see one set of watch tables.
            user = std::make_unique<UserRepository>(&userApi, &prefs, watch.get(), watchedEpisodes.get(),
                                                    watchedMovies.get(), watching.get());
            url = std::make_unique<UrlRepository>(&urlApi, &prefs);
            bloc = std::make_unique<SplashBloc>(app.get(), video.get(), url.get(), user.get());
        }
    };

    std::unique_ptr<Client> makeClient(const QString &urlData, bool signedIn)
    {
        // Counts through the whole run, giving client1, client2 and so on, so no preferences or
        // database rows carry over from an earlier client.
        static int n = 0;
        const QString dir = m_dir.filePath(QStringLiteral("client%1").arg(++n));
        // The folder has to exist before the Client constructor opens the database in it.
        QDir().mkpath(dir);
        auto c = std::make_unique<Client>(dir, m_service.linkUrl());
        // Storing the text beforehand makes the client look like one that has run before; with the
        // stale text its first start-up attempt goes to a dead port.
        c->prefs.setUrlData(urlData);
        if (signedIn)
            QCoro::waitFor(c->prefs.setApiKey(m_subscriberKey));
        return c;
    }

    // These values belong to the process and not to a Client, so a new client alone would not
    // clear them. For example, departments loaded by a signed-in row could still be there when the
    // next, signed-out row expects the list to be empty.
    void resetProcessState()
    {
        TempDb::resetForTesting();
        currentApiKey.clear();
        currentUsername.clear();
        currentAvatar.clear();
        supportLink.clear();
        apiBaseUrl.clear();
        apiCertificatePin.clear();
    }

    // A signed-out client that reached SplashSuccess with the update announced.
    std::unique_ptr<Client> clientWithUpdate(bool required)
    {
        // The announcement is switched on before the start-up runs, because the version in the
        // success state comes out of that sequence.
        controlRequest(m_service, "POST",
                       QStringLiteral("/control/update?announce=1&required=%1").arg(required ? 1 : 0));
        auto c = makeClient(m_urlData, false);
        c->bloc->getStartupData();
        // Returns on an error as well; the tests notice that through their own checks on the
        // state.
        waitUntil(*c->bloc, finished);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first: the link address, the API port and the log path used below are taken
        // from the running service.
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        ConnectionChecker::setOverride(true);
        m_api = std::make_unique<ServerLog>(m_service.requestLogPath(), "api");
        m_link = std::make_unique<ServerLog>(m_service.requestLogPath(), "link");
        m_media = std::make_unique<ServerLog>(m_service.requestLogPath(), "media");

        // A throwaway client fetches the address text once through the real repository, so
        // m_urlData has exactly the encrypted form that a client keeps in its preferences.
        MemorySecureStore secure;
        PreferenceStore store(m_dir.filePath(QStringLiteral("bootstrap.json")));
        SharedPreferenceHelper prefs(&store, &secure);
        DioHelper dio;
        UrlApiService urlApi(&dio, m_service.linkUrl());
        UrlRepository urlRepo(&urlApi, &prefs);
        QVERIFY(QCoro::waitFor(urlRepo.getBaseUrl()).isSuccess());
        m_urlData = prefs.getUrlData();
        const QString plain = AESHelper::instance().decrypt(m_urlData);
        const QString apiPort = QString::number(m_service.apiPort);
        // If the port were not in the text, the replacement below would change nothing and the
        // "stale" text would equal the valid one, so the stale rows would test nothing.
        QVERIFY(plain.contains(apiPort));
        // Decrypting, swapping the port and encrypting again gives a text that the client can read
        // and whose only difference is an API address where connections fail. The copy is needed
        // because replace() changes the string in place.
        m_staleData = AESHelper::instance().encrypt(
            QString(plain).replace(apiPort, QString::number(unusedLoopbackPort())));

        UserApiService userApi(&dio);
        const auto login = QCoro::waitFor(
            userApi.login(QStringLiteral("subscriber"), kPassword, QStringLiteral("Windows"), QStringLiteral("1.0.0")));
        // The result is optional, so it is checked here before the next line dereferences it.
        QVERIFY(login.status && login.result);
        m_subscriberKey = login.result->apiKey();

        QVERIFY(m_tmp.isValid());
        // Redirects temporary, cache and state files into m_tmp. Processes started later inherit
        // these values, which is why the installer script's log is looked for under "state" in
        // this folder.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(m_tmp.path()).filePath(QStringLiteral("cache"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(QDir(m_tmp.path()).filePath(QStringLiteral("state"))));
    }

    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        resetProcessState();
        clearFaults(m_service);
        // A row that stopped at a failed check while it was offline would otherwise leave the next
        // one offline.
        ConnectionChecker::setOverride(true);
        // The service remembers the announcement from an earlier clientWithUpdate(); left on, it
        // would break the checks that no update is available.
        controlRequest(m_service, "POST", QStringLiteral("/control/update?announce=0&required=0"));
        // Several tests check that the updates folder is gone, which only means something if no
        // earlier installer is left in it.
        AppUpdateHelper::cleanupLeftoverUpdates();
    }

    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    void startupSequence_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("faults");
        // The expected SKind as an int; startupSequence() casts it back for the comparison.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("apiRequests");
        QTest::addColumn<bool>("linkFetched");

        const QString st = "GET /api/startup", dep = "GET /api/report/departments", home = "GET /api/home/sections",
                      tax = "GET /api/search_taxonomies", user = "GET /api/user/data";
        const int ok = int(SKind::SplashSuccess), err = int(SKind::SplashError);
        // Signed out, the sequence is start-up, home sections, search lists. Signed in, the user
        // data and the departments come between the first two.
        QTest::newRow("valid text, signed out") << false << false << QStringList{} << ok << QStringList{st, home, tax} << false;
        QTest::newRow("valid text, signed in") << false << true << QStringList{} << ok << QStringList{st, user, dep, home, tax}
                                               << false;
        // The first attempt goes to the dead port and leaves no trace in the API log, so only one
        // start-up request is expected although two were tried.
        QTest::newRow("stale text: refetch then retry") << true << false << QStringList{} << ok
                                                        << QStringList{st, home, tax} << true;
        // Both attempts reach the API here: the first fails, the address is fetched again, the
        // second fails too and ends the sequence.
        QTest::newRow("start-up fails twice") << false << false << QStringList{"/api/startup=http-5xx:502"} << err
                                              << QStringList{st, st} << true;
        // The dead port hides the first attempt and the failed refetch prevents a second, so the
        // API sees nothing, while the link server still logs that it was asked.
        QTest::newRow("stale text, address unreachable") << true << false << QStringList{"/=reset", "/uc=reset"} << err
                                                         << QStringList{} << true;
        // An answer that arrives but reports false is treated like a failed request, with the same
        // refetch and second attempt.
        QTest::newRow("start-up says false") << false << false << QStringList{"/api/startup=status-false"} << err
                                             << QStringList{st, st} << true;
        // Needs a signed-in client, since departments are not requested otherwise. A failure after
        // the start-up step ends the sequence at once: no refetch, no retry and no later requests.
        QTest::newRow("departments fail") << false << true << QStringList{"/api/report/departments=http-4xx"} << err
                                          << QStringList{st, user, dep} << false;
        QTest::newRow("home sections fail") << false << false << QStringList{"/api/home/sections=wrong-types"} << err
                                            << QStringList{st, home} << false;
        // Even the last step counts: with everything else loaded, the outcome is still an error.
        QTest::newRow("search lists fail") << false << false << QStringList{"/api/search_taxonomies=http-5xx:500"} << err
                                           << QStringList{st, home, tax} << false;
    }
    void startupSequence()
    {
        QFETCH(bool, stale);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, faults);
        QFETCH(int, outcome);
        QFETCH(QStringList, apiRequests);
        QFETCH(bool, linkFetched);

        for (const QString &f : faults)
            QVERIFY(addFault(m_service, f));
        auto c = makeClient(stale ? m_staleData : m_urlData, signedIn);
        QCOMPARE(c->bloc->state().kind(), SKind::SplashInitial);

        QList<SKind> kinds;
        connect(c->bloc.get(), &BlocBase::stateChanged, this, [&]() { kinds.append(c->bloc->state().kind()); });
        // The marks are set right before the start, so requests from setting up the client or the
        // faults are not compared.
        m_api->mark();
        m_link->mark();
        c->bloc->getStartupData();
        waitUntil(*c->bloc, finished);

        // The whole list is compared, so a refetch and retry inside the sequence must not show up
        // as additional states.
        QCOMPARE(kinds, (QList<SKind>{SKind::SplashLoading, SKind(outcome)}));
        QStringList seen = m_api->since();
        // The order of the requests is the sequence's; the user refresh may touch more user paths.
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                                  [&](const QString &r) { return r.startsWith("GET /api/user/") && r != user(); }),
                   seen.end());
        QCOMPARE(seen, apiRequests);
        // Only whether the link server was asked is compared, not how often.
        QCOMPARE(!m_link->since().isEmpty(), linkFetched);

        if (outcome == int(SKind::SplashSuccess)) {
            const SplashState s = c->bloc->state();
            QCOMPARE(s.download().kind(), DKind::UpdateDownloadIdle);
            QVERIFY(!s.updateAvailable());
            QVERIFY(!TempDb::homeSections().value().isEmpty());
            QVERIFY(!TempDb::languages.isEmpty());
            // Departments are loaded for signed-in clients only; the check relies on init() having
            // emptied the list.
            QCOMPARE(TempDb::departments.isEmpty(), !signedIn);
        }
    }

    // After a failed start the sequence runs again from its first step: through the offline
    // dialog's "تلاش مجدد", or by itself once the system reports the network back. A retry
    // while nothing failed does nothing.
    void failedStartRunsAgain_data()
    {
        QTest::addColumn<bool>("byNetworkBack");
        QTest::newRow("retry button") << false;
        QTest::newRow("network back") << true;
    }
    void failedStartRunsAgain()
    {
        QFETCH(bool, byNetworkBack);
        auto c = makeClient(m_urlData, false);
        SplashScreenController screen(c->bloc.get());
        QSignalSpy navigations(&screen, &SplashScreenController::navigateRequested);

        // The two rows fail for different reasons: one has no network, the other gets an error
        // from the server, and each is later put right in its own way.
        if (byNetworkBack)
            ConnectionChecker::setOverride(false);
        else
            QVERIFY(addFault(m_service, QStringLiteral("/api/startup=http-5xx:502")));
        screen.start();
        waitUntil(*c->bloc, finished);
        QCOMPARE(c->bloc->state().kind(), SKind::SplashError);

        // Set after the failure, so the log below holds the second run alone.
        m_api->mark();
        if (byNetworkBack) {
            // No call to the screen follows: the change from offline to online must start the new
            // run by itself.
            ConnectionChecker::setOverride(true);
        } else {
            // The fault would hit the second run as well if it stayed.
            clearFaults(m_service);
            screen.retry();
        }
        // Read without running the event loop, so the new run has to begin inside the call above.
        QCOMPARE(c->bloc->state().kind(), SKind::SplashLoading);
        waitUntil(*c->bloc, finished);
        QCOMPARE(c->bloc->state().kind(), SKind::SplashSuccess);
        // value(0) gives an empty string for an empty list, so a run without requests fails the
        // comparison instead of reading past the end.
        QCOMPARE(m_api->since().value(0), QStringLiteral("GET /api/startup"));
        // The spy has watched both runs, so the failed one must not have navigated.
        QCOMPARE(navigations.count(), 1);
        QCOMPARE(navigations.at(0).at(0).toString(), QStringLiteral("/main"));

        m_api->mark();
        screen.retry();
        ConnectionChecker::setOverride(false);
        ConnectionChecker::setOverride(true);
        QCOMPARE(c->bloc->state().kind(), SKind::SplashSuccess);
        // Gives a request started by mistake time to reach the log before the log is checked for
        // being empty.
        QTest::qWait(100);
        QVERIFY(m_api->since().isEmpty());
    }

    // What the splash screen does with each new state of the flow.
    void screenReactions_data()
    {
        QTest::addColumn<SplashState>("state");
        QTest::addColumn<QString>("navigation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("overlay");

        AppVersion current;
        // Version 999999 against build number 1 makes an update available; the check below
        // confirms it, as the rows depend on it.
        const AppVersion announced = AppVersion::fromJson(QJsonObject{{"version", 999999}, {"version_name", "9.9.9"}})
                                         .withBuildNumber(1);
        QVERIFY(announced.updateAvailable());
        QTest::newRow("success, no update: main") << SplashState::success(current) << "/main" << "" << false;
        QTest::newRow("success, update: prompt") << SplashState::success(announced) << "" << "" << true;
        QTest::newRow("download error: message, reset")
            << SplashState::success(announced, UpdateDownloadState::error(QStringLiteral("دانلود با خطا مواجه شد")))
            << "" << "دانلود با خطا مواجه شد" << false;
        // The path names a file that was never created, so opening the installer fails. The "*"
        // stands for a message whose text is not compared.
        QTest::newRow("ready, installer missing: message, reset")
            << SplashState::success(announced, UpdateDownloadState::ready(m_dir.filePath(QStringLiteral("missing.exe"))))
            << "" << "*" << false;
        QTest::newRow("downloading: the prompt stays") << SplashState::success(announced, UpdateDownloadState::downloading(1, 2))
                                                       << "" << "" << true;
    }
    void screenReactions()
    {
        QFETCH(SplashState, state);
        QFETCH(QString, navigation);
        QFETCH(QString, message);
        QFETCH(bool, overlay);
        auto c = makeClient(m_urlData, false);
        SplashScreenController screen(c->bloc.get());
        QSignalSpy navigations(&screen, &SplashScreenController::navigateRequested);
        QSignalSpy messages(&screen, &SplashScreenController::messageRequested);
        QSignalSpy ready(c->bloc.get(), &SplashBloc::readyForMain);

        // The state is handed in directly while the client's bloc has never been started, so each
        // row tests the reaction alone.
        screen.react(state);
        QCOMPARE(navigations.count(), navigation.isEmpty() ? 0 : 1);
        if (!navigation.isEmpty()) {
            QCOMPARE(navigations.at(0).at(0).toString(), navigation);
            // readyForMain has to come exactly once together with the navigation.
            QCOMPARE(ready.count(), 1); // pending links may go through now
        }
        QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty() && message != QStringLiteral("*"))
            QCOMPARE(messages.at(0).at(0).toString(), message);
        QCOMPARE(screen.overlayShown(), overlay);
    }

    // "Later" does nothing while the update is required; otherwise it hides the prompt and goes on.
    void laterFollowsTheRequiredFlag_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("optional") << false;
        QTest::newRow("required") << true;
    }
    void laterFollowsTheRequiredFlag()
    {
        QFETCH(bool, required);
        auto c = clientWithUpdate(required);
        SplashScreenController screen(c->bloc.get());
        // The controller was made after the bloc had reached success and so missed that change;
        // the state is passed in by hand to bring up the prompt.
        screen.react(c->bloc->state());
        QVERIFY(screen.overlayShown());
        QSignalSpy navigations(&screen, &SplashScreenController::navigateRequested);
        screen.later();
        // Required: the prompt stays and nothing navigates. Optional: the prompt goes and one
        // navigation follows.
        QCOMPARE(screen.overlayShown(), required);
        QCOMPARE(navigations.count(), required ? 0 : 1);
    }

    void announcedUpdateDownloadsVerifiesAndLaunches_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("optional") << false;
        QTest::newRow("required") << true;
    }
    void announcedUpdateDownloadsVerifiesAndLaunches()
    {
        QFETCH(bool, required);
        auto c = clientWithUpdate(required);
        const SplashState s = c->bloc->state();
        QCOMPARE(s.kind(), SKind::SplashSuccess);
        QVERIFY(s.updateAvailable());
        QCOMPARE(s.updateRequired(), required);

        QList<UpdateDownloadState> downloads;
        connect(c->bloc.get(), &BlocBase::stateChanged, this, [&]() { downloads.append(c->bloc->state().download()); });
        m_media->mark();
        c->bloc->startAppUpdateDownload();
        c->bloc->startAppUpdateDownload(); // a second press while it runs does nothing
        // Works because startAppUpdateDownload() switches to downloading before it returns; from
        // an idle state this wait would end at once.
        waitUntil(*c->bloc, [](const SplashState &st) { return st.download().kind() != DKind::UpdateDownloadDownloading; });

        const SplashState done = c->bloc->state();
        QCOMPARE(done.download().kind(), DKind::UpdateDownloadReady);
        QCOMPARE(done.version(), s.version());
        const QString path = done.download().path();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(AppUpdateHelper::updatesDir()).absolutePath());
        // Taking the path of the link first leaves out any query, so only the file's own name is
        // compared.
        QCOMPARE(QFileInfo(path).fileName(), QFileInfo(QUrl(s.version().directDownloadLink()).path()).fileName());
        QCOMPARE(done.percent(), 100);
        QCOMPARE(done.shownTotal(), QFileInfo(path).size());
        // Exactly one request for the installer shows that the second press started no second
        // download.
        QCOMPARE(m_media->since().count(QStringLiteral("GET ") + QUrl(s.version().directDownloadLink()).path()), 1);

        QVERIFY(downloads.size() >= 2);
        QCOMPARE(downloads.first().kind(), DKind::UpdateDownloadDownloading);
        QCOMPARE(downloads.first().received(), qint64(0));
        // The last entry is the ready state and is left out. With four entries, indexes 1 and 2
        // are checked here and 0 above.
        for (qsizetype i = 1; i + 1 < downloads.size(); ++i)
            QCOMPARE(downloads[i].kind(), DKind::UpdateDownloadDownloading);

        // The demo signs its installer with the key this build trusts; here it is a script that
        // records its run, so the real start is seen.
        const auto verifier = InstallerVerifier::createDefault();
        QStringList started;
        QList<int> exits;
        // The first function notes the path and really starts the file; the second only notes the
        // exit code, because a real exit would end the test process.
        const AppUpdateHelper::Launcher launcher{[&](const QString &p) {
                                                     started.append(p);
                                                     return update_files::startInstallerDetached(p);
                                                 },
                                                 [&](int code) { exits.append(code); }};
        // An empty result means no error message: the installer passed the verifier and was
        // started.
        QVERIFY(AppUpdateHelper::openInstallerAndExit(path, *verifier, launcher).isEmpty());
        QCOMPARE(started, QStringList{path});
        QCOMPARE(exits, QList<int>{0});
        const QString installerLog = QDir(m_tmp.path()).filePath(QStringLiteral("state/velmora-demo/installer.log"));
        // The installer runs as a detached process, so its log appears some time after the call
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(installerLog), 10000);
        QFile logFile(installerLog);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        // The announced build is one above this one, so the installer's record must carry
        // kBuildNumber + 1.
        QVERIFY(logFile.readAll().startsWith("build " + QByteArray::number(config::kBuildNumber + 1) + " installer ran "));

        // Reset after ready: the prompt goes back to idle and the installer is gone.
        c->bloc->resetAppUpdateDownload();
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadIdle);
        QVERIFY(!QDir(AppUpdateHelper::updatesDir()).exists());
    }

    void updateDownloadFailureShowsMessageAndCleansUp()
    {
        auto c = clientWithUpdate(false);
        // Added after the start-up, so the client knows of the update and only the download itself
        // fails.
        QVERIFY(addFault(m_service, "/updates/*=http-5xx:503"));
        c->bloc->startAppUpdateDownload();
        waitUntil(*c->bloc, [](const SplashState &st) { return st.download().kind() != DKind::UpdateDownloadDownloading; });
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadError);
        // The message ends with the HTTP status the server sent, here 503.
        QCOMPARE(c->bloc->state().download().message(), QStringLiteral("دانلود با خطا مواجه شد (503)"));
        QVERIFY(!QDir(AppUpdateHelper::updatesDir()).exists());
        // A late progress event changes nothing; the reset brings the idle prompt back.
        c->bloc->add(AppUpdateDownloadProgress{10, 20});
        // The event is handled inside add(), so the state can be compared without waiting.
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadError);
        c->bloc->resetAppUpdateDownload();
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadIdle);
    }

    void resetDuringDownloadCancelsIt()
    {
        auto c = clientWithUpdate(false);
        // Slows the body down so that the download is still running when the reset comes.
        QVERIFY(addFault(m_service, "/updates/*=slow-body:4096"));
        c->bloc->startAppUpdateDownload();
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadDownloading);
        QList<DKind> after;
        // Connected before waitUntil() connects its own check. Qt calls slots in the order of
        // connection, so the list has already grown when the wait looks at its size.
        connect(c->bloc.get(), &BlocBase::stateChanged, this, [&]() { after.append(c->bloc->state().download().kind()); });
        c->bloc->resetAppUpdateDownload();
        QCOMPARE(c->bloc->state().download().kind(), DKind::UpdateDownloadIdle);
        // The cancelled download ends in the idle prompt too, never as ready or as an error.
        waitUntil(*c->bloc, [&](const SplashState &) { return after.size() >= 2; });
        // The first entry comes from the reset itself, the second from the cancelled download
        // coming to its end.
        QCOMPARE(after, (QList<DKind>{DKind::UpdateDownloadIdle, DKind::UpdateDownloadIdle}));
        QVERIFY(!QDir(AppUpdateHelper::updatesDir()).exists());
    }

    // The client never starts its sequence, so there is no announced version to act on, and all
    // three events must leave the initial state as it was.
    void eventsOutsideSuccessAreIgnored()
    {
        auto c = makeClient(m_urlData, false);
        c->bloc->startAppUpdateDownload();
        c->bloc->add(AppUpdateDownloadProgress{1, 2});
        c->bloc->resetAppUpdateDownload();
        QCOMPARE(c->bloc->state().kind(), SKind::SplashInitial);
    }

private:
    // Separate from m_dir, which holds the clients' preferences and databases; this one takes what
    // the update and the installer write.
    QTemporaryDir m_tmp;
    // Has to equal the user request listed in startupSequence_data(): the filter in
    // startupSequence() keeps just this one user path, and a different text would remove an
    // expected entry.
    static QString user() { return QStringLiteral("GET /api/user/data"); }
};

// Provides an event loop without a graphical application, so the test needs no display.
QTEST_GUILESS_MAIN(TestSplashFlow)
#include "tst_splash_flow.moc"
