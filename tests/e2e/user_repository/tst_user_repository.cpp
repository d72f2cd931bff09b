// UserRepository against the running demo service over pinned HTTPS and a real watch-history
// database: the sign-in forms, the device limit, registration, sign-out (also offline and when the
// service fails), device removal, profile and avatar, the account endpoints as the service received
// them, and the failures the caller sees. Answers the demo service never gives (an avatar reply
// without an address, empty sign-in answers) come from a pinned fixture server.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"
#include "fixture_server.h"
#include "net/connection_checker.h"
#include "repository/user_repository.h"
#include "repository_test_support.h"
#include "test_certificates.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// The cases sign in to the demo accounts with this one password, and profileEditAndAvatar changes
// a password only to the same value, so that later sign-ins and cleanup() still succeed.
const QString kPassword = QStringLiteral("velmora1234");

// A 1×1 PNG.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// The common shape for DataState<T> of any T. It lets one table hold operations with different
// result types and lets check() in failuresReachTheCaller() take them all.
struct Outcome
{
    bool success = false;
    QString message;
};
// Keeps the success flag and the message and drops the data, so whatever must be asserted about
// the data has to be looked at before this call.
template <typename T>
Outcome outcomeOf(const DataState<T> &s)
{
    return {s.isSuccess(), s.message()};
}
using Operation = std::function<QCoro::Task<Outcome>(UserRepository &)>;

// One application: its stores, its database and its repository.
struct Client
{
    // The order of these members matters. prefs takes the addresses of store and secure, and api
    // that of dio, so the pointed-to objects are declared first and are destroyed after the ones
    // that use them.
    MemorySecureStore secure;
    PreferenceStore store;
    SharedPreferenceHelper prefs{&store, &secure};
    DioHelper dio;
    UserApiService api{&dio};
    // Declared before the four DAOs because each is built from db.get(). Members are initialised
    // in declaration order and destroyed in reverse, so the DAOs go before the database they point
    // into.
    std::unique_ptr<VelmoraDatabase> db;
    std::unique_ptr<WatchDao> watch;
    std::unique_ptr<WatchedEpisodeDao> watchedEpisodes;
    std::unique_ptr<WatchedMovieDao> watchedMovies;
    std::unique_ptr<WatchingEpisodeDao> watchingEpisodes;
    // Last on purpose: the repository holds raw pointers to api, prefs and the DAOs, and being
    // declared last it is the first to be destroyed.
    std::unique_ptr<UserRepository> repo;

    // The folder must exist already, which makeClient() sees to. It holds both the preferences
    // file and the database, so two clients given the same folder would share their data.
    explicit Client(const QString &folder)
        : store(folder + QStringLiteral("/prefs.json"))
        , db(VelmoraDatabase::open(folder + QStringLiteral("/velmora.db")))
        , watch(std::make_unique<WatchDao>(db.get()))
        , watchedEpisodes(std::make_unique<WatchedEpisodeDao>(db.get()))
        , watchedMovies(std::make_unique<WatchedMovieDao>(db.get()))
        , watchingEpisodes(std::make_unique<WatchingEpisodeDao>(db.get()))
        , repo(std::make_unique<UserRepository>(&api, &prefs, watch.get(), watchedEpisodes.get(), watchedMovies.get(),
                                                watchingEpisodes.get()))
    {
    }

    // Puts one row into each of the four history tables, so that historyRows() gives {1, 1, 1, 1}
    // for an untouched history and {0, 0, 0, 0} for a cleared one. A table that a sign-out forgot
    // would show up as a single 1.
    void addHistory()
    {
        WatchData progress;
        progress.id = 1001;
        progress.time = 60000;
        progress.duration = 120000;
        progress.season = 0;
        progress.episode = 1;
        progress.type = QStringLiteral("subtitle");
        progress.quality = QStringLiteral("1080p");
        progress.qualityCode = QStringLiteral("1080");
        progress.updatedAt = 1;
        watch->insert(progress);
        WatchedEpisode watched;
        watched.id = 1001;
        watched.episode = 0;
        watched.type = QStringLiteral("subtitle");
        watchedEpisodes->insert(watched);
        watchedMovies->insert(WatchedMovie{1002, 1});
        WatchingEpisode watching;
        watching.id = 1001;
        watching.episode = 1;
        watching.type = QStringLiteral("subtitle");
        watchingEpisodes->insert(watching);
    }

    // Rows per table, in the order WatchData, WatchedEpisode, WatchedMovie, WatchingEpisode.
    QList<int> historyRows() const
    {
        QList<int> out;
        for (const char *table : {"WatchData", "WatchedEpisode", "WatchedMovie", "WatchingEpisode"}) {
            // The count runs on the client's own connection, past the DAOs, so it shows what the
            // tables hold and not what a DAO reports.
            QSqlQuery q(db->connection());
            q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
            // A query that yields no row, for example because the table is gone, gives -1. That
            // can match neither the 0 nor the 1 the cases expect, so a broken table is not taken
            // for an empty one.
            out << (q.next() ? q.value(0).toInt() : -1);
        }
        return out;
    }
};
} // namespace

// Lets the test table store an Operation in a column and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

class TestUserRepository : public QObject
{
    Q_OBJECT

    DemoService m_service;
    // Holds the clients' folders and the picture files of the avatar cases, and is removed
    // together with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<RequestLog> m_log;
    // Counts the clients made so far over all cases; makeClient() takes its folder names from it.
    int m_clients = 0;

    std::unique_ptr<Client> makeClient()
    {
        // The counter is raised first, so the folders are client1, client2 and so on. No folder is
        // used twice, which gives each client empty preferences and an empty database even within
        // one case.
        const QString folder = m_dir.filePath(QStringLiteral("client%1").arg(++m_clients));
        QDir().mkpath(folder);
        return std::make_unique<Client>(folder);
    }

    // Turns a coroutine into a plain call by running an event loop until it finishes. Other tasks
    // that have been started move on during that time too, which
    // refreshAnsweredAfterASignOutIsDropped() relies on.
    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        // A QCoro task can be moved but not copied, so a task kept in a variable has to be handed
        // over with std::move and is used up by this.
        return QCoro::waitFor(std::move(task));
    }

    // A client signed in as the given account, with some watch history.
    std::unique_ptr<Client> signedIn(const QString &account)
    {
        auto c = makeClient();
        // A failed sign-in is only logged here. QVERIFY leaves the function with a bare return,
        // which a function with a result cannot do, so the case that called finds the failure
        // through its own checks.
        const auto r = run(c->repo->loginWithUsername(account, kPassword));
        if (!r.isSuccess())
            qWarning() << "sign-in failed:" << r.message();
        // The rows are written whether or not the sign-in worked, so a history of {1, 1, 1, 1}
        // says nothing about being signed in. Cases check TempDb::isLoggedIn() for that.
        c->addHistory();
        return c;
    }

    // Checks the places where an account leaves traces: the history tables, the secure store, the
    // preference getters, the process-wide current values and the observable state in TempDb. A
    // failed check leaves only this helper; the calling case is marked as failed but runs on.
    static void verifySignedOut(Client &c)
    {
        QCOMPARE(c.historyRows(), (QList<int>{0, 0, 0, 0}));
        // The whole map has to be empty, not just the key's entry, because other account values
        // such as the user name are kept there as well.
        QVERIFY(c.secure.m_values.isEmpty());
        QVERIFY(c.prefs.getApiKey().isEmpty());
        QVERIFY(c.prefs.getUsername().isEmpty());
        QVERIFY(currentApiKey.isEmpty());
        QVERIFY(currentUsername.isEmpty());
        QVERIFY(currentAvatar.isEmpty());
        QVERIFY(!TempDb::isLoggedIn().value());
        QCOMPARE(TempDb::vipInfo().value(), TempDb::noSubscription());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing can run without the service, so a failed start ends the run here and prints the
        // service's own log as the reason.
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());
        // Called by hand once, because Qt Test runs cleanup() only after a test function. Sessions
        // the service starts out with are thus gone before the first case signs in.
        cleanup();
    }

    // Runs before each test row. The current key, name and avatar, TempDb, the online override and
    // the server address belong to the process and not to a Client, so a new client alone would
    // still see what the previous case left there.
    void init()
    {
        TempDb::resetForTesting();
        currentApiKey.clear();
        currentUsername.clear();
        currentAvatar.clear();
        clearFaults(m_service);
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
    }

    // Ends every session of the accounts the cases sign in to, so that no case meets a device
    // limit left by another (the subscriber's seeded second device goes too).
    void cleanup()
    {
        // These three steps come first because the case before may have ended early with a fault
        // set, the client offline or the address pointing at the fixture server, and the sign-ins
        // below would then fail.
        clearFaults(m_service);
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
        DioHelper dio;
        UserApiService api(&dio);
        // Only these two accounts are signed in to through signedIn(). The "limited" account is
        // left alone, since its case depends on it being at its device limit.
        for (const QString &account : {QStringLiteral("subscriber"), QStringLiteral("guest")}) {
            // The sign-in of the second pass must not carry the key of the first account.
            currentApiKey.clear();
            // Goes through the API class and not through a repository, so no database or
            // preferences are needed. The key therefore has to be put into currentApiKey by hand
            // before the next request.
            const auto login = run(api.login(account, kPassword, QStringLiteral("Windows"), QStringLiteral("1.0.0")));
            QVERIFY(login.status && login.result);
            currentApiKey = login.result->apiKey();
            // Sent with the key just set, so it acts on the account of this pass. A failure here
            // fails the case, because sessions left behind would count against the device limit in
            // a later one.
            QVERIFY(run(api.deleteDevice(-1)).status);
        }
        currentApiKey.clear();
    }

    // Without a value the override is lifted, and ConnectionChecker is no longer forced to one
    // answer.
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // --- Sign-in ---

    void signInStoresTheAccount_data()
    {
        // "login" is what the user types and "username" the account it must lead to. In the email
        // and phone rows they differ, which shows that the stored name comes from the profile and
        // not from the form.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("vip");
        QTest::newRow("subscriber by user name") << "subscriber" << "subscriber" << true;
        QTest::newRow("subscriber by email") << "subscriber@velmora.test" << "subscriber" << true;
        QTest::newRow("guest by phone") << "09120000002" << "guest" << false;
    }
    // Follows one successful sign-in through all its effects: the key in the answer, in memory and
    // in the preferences, then the profile values, then the observable state, and at the end the
    // two requests that brought them.
    void signInStoresTheAccount()
    {
        QFETCH(QString, login);
        QFETCH(QString, username);
        QFETCH(bool, vip);
        auto c = makeClient();
        // since() gives the requests logged after this mark, so the mark has to be set before the
        // call under test and after any preparation that sends requests.
        m_log->mark();
        const auto r = run(c->repo->loginWithUsername(login, kPassword));
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        QVERIFY(!r.data()->apiKey().isEmpty());
        QVERIFY(!r.data()->deviceLimit());

        QCOMPARE(currentApiKey, r.data()->apiKey());
        QCOMPARE(c->prefs.getApiKey(), r.data()->apiKey());
        QCOMPARE(currentUsername, username);
        QCOMPARE(c->prefs.getUsername(), username);
        QCOMPARE(c->prefs.getEmail(), username + QStringLiteral("@velmora.test"));
        QCOMPARE(c->repo->getEmail(), username + QStringLiteral("@velmora.test"));
        QCOMPARE(c->repo->getPhone(), username == QLatin1String("guest") ? QStringLiteral("09120000002")
                                                                         : QStringLiteral("09120000001"));
        // The two places are compared with each other and not with a fixed address, so this holds
        // whichever picture the service has for the account at that time.
        QCOMPARE(currentAvatar, c->prefs.getAvatar());
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(TempDb::vipInfo().value().haveVip(), vip);

        // The profile request already carried the new key.
        const auto requests = m_log->since();
        // Exactly two requests: the sign-in and the profile it fetches afterwards. A repeated or
        // extra request fails here.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QStringLiteral("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/login"));
        // The log writes "Bearer" for a request sent while the key was empty, as init() left it,
        // and "Bearer+key" for one that carried a key. The key itself is not compared.
        QCOMPARE(requests[0].key, QStringLiteral("Bearer"));
        QCOMPARE(requests[1].method, QStringLiteral("GET"));
        QCOMPARE(requests[1].path, QStringLiteral("/api/user/data"));
        QCOMPARE(requests[1].key, QStringLiteral("Bearer+key"));
    }

    void refusedSignInStoresNothing()
    {
        auto c = makeClient();
        const auto r = run(c->repo->loginWithUsername(QStringLiteral("subscriber"), QStringLiteral("wrong-password")));
        QVERIFY(r.isError());
        // The text is the service's own, so only its presence is checked here;
        // failuresReachTheCaller() compares exact messages.
        QVERIFY(!r.message().isEmpty());
        QVERIFY(c->secure.m_values.isEmpty());
        QVERIFY(currentApiKey.isEmpty());
        QVERIFY(!TempDb::isLoggedIn().value());
    }

    void oneTimeCodeSignIn()
    {
        auto c = makeClient();
        const QString phone = QStringLiteral("09129998877"); // unknown: the service creates the account
        m_log->mark();
        const auto sent = run(c->repo->sendOtp(phone));
        QVERIFY2(sent.isSuccess(), qPrintable(sent.message()));
        QByteArray body;
        // The control path hands out the code that was sent to the phone. It is asked for outside
        // the repository and leaves no entry in the request log, as the list of paths at the end
        // of this case shows.
        QCOMPARE(controlRequest(m_service, "GET", QStringLiteral("/control/otp?phone=") + phone, &body), 200);
        const QString code = QJsonDocument::fromJson(body).object().value(u"code").toString();
        QVERIFY(!code.isEmpty());

        // Picks a code that is sure to be wrong: normally 000000, but 111111 if the service
        // happened to issue 000000.
        const auto wrong = run(c->repo->verifyOtp(phone, QStringLiteral("000000") == code ? QStringLiteral("111111")
                                                                                           : QStringLiteral("000000")));
        QVERIFY(wrong.isError());
        QVERIFY(c->secure.m_values.isEmpty());

        // The right code must still work after one wrong attempt, so the repository and the
        // service may not drop it on a refusal.
        const auto r = run(c->repo->verifyOtp(phone, code));
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(c->prefs.getApiKey(), currentApiKey);
        QCOMPARE(c->prefs.getPhone(), phone);

        QStringList paths;
        for (const auto &l : m_log->since())
            paths << l.method + QLatin1Char(' ') + l.path;
        // Two verify requests but one profile request: the refused code never gets as far as the
        // profile.
        QCOMPARE(paths, (QStringList{"POST /api/send-otp", "POST /api/verify-otp", "POST /api/verify-otp",
                                     "GET /api/user/data"}));
    }

    // At the device limit the service does give a key, but the sign-in counts as failed. The key
    // stays in currentApiKey alone, because the user has to see and remove devices with it before
    // signing in properly, and nothing on disk may suggest a finished sign-in.
    void deviceLimitKeepsTheKeyInMemoryOnly()
    {
        auto c = makeClient();
        const auto r = run(c->repo->loginWithUsername(QStringLiteral("limited"), kPassword));
        QVERIFY(r.isError());
        QCOMPARE(r.message(), QStringLiteral("device_limit"));
        QVERIFY(!TempDb::isLoggedIn().value());
        QVERIFY(c->secure.m_values.isEmpty());
        // The plain store is looked at directly as well, because the secure map and the getter
        // would not tell whether the key had been written to the wrong one of the two stores.
        QVERIFY(!c->store.contains(QStringLiteral("apiKey")));
        QVERIFY(c->prefs.getApiKey().isEmpty());
        QVERIFY(!currentApiKey.isEmpty());

        // The device list is asked for on behalf of the account.
        m_log->mark();
        const auto devices = run(c->repo->getDevices());
        QVERIFY2(devices.isSuccess(), qPrintable(devices.message()));
        QCOMPARE(devices.data()->size(), 2);
        const auto requests = m_log->since();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/api/devices"));
        QCOMPARE(requests[0].key, QStringLiteral("Bearer+key"));
        // Using the key for a request must not store it either.
        QVERIFY(c->secure.m_values.isEmpty());
    }

    void registration_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("phone");
        // The service refuses an empty "phone" field, so the first row also shows none is sent.
        QTest::newRow("without phone") << "newviewer" << QString();
        QTest::newRow("with phone") << "phoneviewer" << "09125550001";
    }
    // A row needs a user name that the service does not know yet. The account stays there after
    // the first half, and the second half depends on this to be refused.
    void registration()
    {
        QFETCH(QString, username);
        QFETCH(QString, phone);
        auto c = makeClient();
        const auto r = run(c->repo->registerUser(username + QStringLiteral("@velmora.test"), username, kPassword,
                                                  kPassword, phone));
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        QVERIFY(!r.data()->isEmpty());
        QCOMPARE(currentApiKey, *r.data());
        // Registration signs in at the same time: the data of the result is the key itself, and it
        // has to be in memory and in the preferences without a separate sign-in.
        QCOMPARE(c->prefs.getApiKey(), *r.data());
        QCOMPARE(c->prefs.getUsername(), username);
        // In the row without a phone the expected value is a null QString, which compares equal to
        // an empty one, so it does not matter which of the two the preferences return.
        QCOMPARE(c->prefs.getPhone(), phone);
        QVERIFY(TempDb::isLoggedIn().value());

        // The same account again is refused with the service's message.
        TempDb::isLoggedIn().setValue(false);
        // A second client with stores of its own, so the empty secure store below speaks of the
        // refused attempt and not of the first registration. The signed-in flag is shared by both,
        // which is why it was set back just before.
        auto again = makeClient();
        const auto twice = run(again->repo->registerUser(username + QStringLiteral("@velmora.test"), username,
                                                          kPassword, kPassword, phone));
        QVERIFY(twice.isError());
        QCOMPARE(twice.message(), QStringLiteral("این نام کاربری قبلا ثبت شده است"));
        QVERIFY(again->secure.m_values.isEmpty());
        QVERIFY(!TempDb::isLoggedIn().value());
    }

    // --- Sign-out ---

    void signOutClearsLocalDataWhateverTheServiceSays_data()
    {
        QTest::addColumn<QString>("fault");   // empty: none
        QTest::addColumn<bool>("online");
        // Whether the service really ended the session. It is true in the online row alone,
        // although the local result has to be the same in all four.
        QTest::addColumn<bool>("sessionEndsAtService");
        QTest::newRow("online") << QString() << true << true;
        QTest::newRow("offline") << QString() << false << false;
        QTest::newRow("connection reset") << "reset" << true << false;
        QTest::newRow("server error page") << "http-5xx:500" << true << false;
    }
    // The user must be able to sign out in any situation, so logout() has to succeed and clear
    // everything locally in each row. What differs is the number of requests sent and whether the
    // old key still works afterwards.
    void signOutClearsLocalDataWhateverTheServiceSays()
    {
        QFETCH(QString, fault);
        QFETCH(bool, online);
        QFETCH(bool, sessionEndsAtService);
        auto c = signedIn(QStringLiteral("guest"));
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(c->historyRows(), (QList<int>{1, 1, 1, 1}));
        // Kept because logout() empties currentApiKey, and the probe at the end needs the old key.
        const QString key = currentApiKey;
        if (!fault.isEmpty())
            QVERIFY(addFault(m_service, QStringLiteral("/api/logout=") + fault));
        // Set only now, since signedIn() needs the connection. It is put back right after the
        // call, before any check can leave the case and because the probe goes to the service
        // again.
        ConnectionChecker::setOverride(online);
        m_log->mark();
        const auto r = run(c->repo->logout());
        ConnectionChecker::setOverride(true);
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        verifySignedOut(*c);

        // Offline nothing is sent; otherwise only sign-out requests (a reset one may be repeated).
        const auto requests = m_log->since();
        // Holds in both directions: no request when offline and at least one when online. The loop
        // below then has nothing to do in the offline row.
        QCOMPARE(requests.isEmpty(), !online);
        for (const LoggedRequest &l : requests) {
            QCOMPARE(l.method, QStringLiteral("GET"));
            QCOMPARE(l.path, QStringLiteral("/api/logout"));
            QCOMPARE(l.key, QStringLiteral("Bearer+key"));
        }
        // Only a completed sign-out ends the session at the service.
        clearFaults(m_service);
        // The old key is tried through the API class on the client's DioHelper. Going through the
        // repository would write the profile back into the preferences that were just found empty.
        currentApiKey = key;
        UserApiService probe(&c->dio);
        const auto stillValid = run(probe.getUserData());
        currentApiKey.clear();
        // In the online row the session has ended, so the probe must be refused; in the other
        // three sessionEndsAtService is false and the same key must still be accepted.
        QCOMPARE(stillValid.status, !sessionEndsAtService);
    }

    // A history that cannot be cleared still ends the sign-in, and says so in Persian.
    void signOutWithABrokenHistoryStillSignsOut()
    {
        auto c = signedIn(QStringLiteral("guest"));
        QSqlQuery drop(c->db->connection());
        // With one of the four tables missing, clearing the history fails in the middle of the
        // sign-out.
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE `WatchedEpisode`")));
        const auto r = run(c->repo->logout());
        // The caller gets an error although the user is signed out, so an error from logout() must
        // not be read as "still signed in". The message is a fixed text and not the database's
        // own.
        QVERIFY(r.isError());
        QCOMPARE(r.message(), QStringLiteral("خطایی رخ داده است"));
        QVERIFY(c->secure.m_values.isEmpty());
        QVERIFY(currentApiKey.isEmpty());
        QVERIFY(!TempDb::isLoggedIn().value());
    }

    // A profile refresh still on its way (a payment link's, for example) when the user signs out,
    // or when the next account has signed in, must not write the old account back.
    void refreshAnsweredAfterASignOutIsDropped_data()
    {
        QTest::addColumn<QString>("nextAccount"); // signs in before the refresh is answered; empty: none
        QTest::newRow("signed out") << QString();
        QTest::newRow("another account signed in") << QStringLiteral("guest");
    }
    void refreshAnsweredAfterASignOutIsDropped()
    {
        QFETCH(QString, nextAccount);
        auto c = signedIn(QStringLiteral("subscriber"));
        QVERIFY(TempDb::vipInfo().value().haveVip());
        // times=1 limits the delay to the next profile request, which is the refresh below. It is
        // added after signedIn(), whose own profile request would otherwise use it up, and the
        // next account's profile is then answered at once.
        QVERIFY(addFault(m_service, QStringLiteral("/api/user/data=latency:3000,times=1")));
        // A QCoro task starts running when it is created, so the request is under way before
        // logout() is called, although nothing waits for it yet.
        auto refresh = c->repo->refreshUserData(); // asked now, answered in 3 s (a sign-out takes milliseconds)
        const auto signedOut = run(c->repo->logout());
        QVERIFY2(signedOut.isSuccess(), qPrintable(signedOut.message()));
        // With another account signed in there is a valid key again when the late answer arrives.
        // Checking merely that someone is signed in would not be enough to drop it; the answer has
        // to belong to the present session.
        if (!nextAccount.isEmpty()) {
            const auto signedInAgain = run(c->repo->loginWithUsername(nextAccount, kPassword));
            QVERIFY2(signedInAgain.isSuccess(), qPrintable(signedInAgain.message()));
        }
        // Waits until the delayed answer has been dealt with. False means that it was not taken
        // over; the checks below would prove nothing if they ran before this.
        QVERIFY(!run(std::move(refresh)));

        if (nextAccount.isEmpty()) {
            verifySignedOut(*c);
            // verifySignedOut() reads the secure store and the getters. This looks into the plain
            // store too, where none of the protected keys may have been written by the late
            // answer.
            for (const QString &key : SharedPreferenceHelper::protectedKeys())
                QVERIFY2(!c->store.contains(key), qPrintable(key));
            return;
        }
        QCOMPARE(currentUsername, nextAccount);
        QCOMPARE(c->prefs.getUsername(), nextAccount);
        QCOMPARE(c->secure.m_values.value(QStringLiteral("username")), nextAccount);
        QCOMPARE(c->prefs.getEmail(), nextAccount + QStringLiteral("@velmora.test"));
        // The subscriber had a subscription and the guest has none, so a late answer that was let
        // through would be seen here even if the names were right.
        QVERIFY(!TempDb::vipInfo().value().haveVip());
        QVERIFY(TempDb::isLoggedIn().value());
    }

    void removingThisDeviceSignsOut()
    {
        auto c = signedIn(QStringLiteral("guest"));
        m_log->mark();
        // -1 stands for this device, while other devices are given by their position in the list.
        const auto r = run(c->repo->deleteDevice(-1));
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        verifySignedOut(*c);
        const auto requests = m_log->since();
        // The removal is the one request sent: the local clearing that follows does not call the
        // sign-out endpoint as well.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("DELETE"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/devices/-1"));
        QCOMPARE(requests[0].query, QStringLiteral("method=delete"));
    }

    // Two clients of the same account share currentApiKey, which belongs to the one that signed in
    // last. The case therefore notes both keys and swaps them by hand to speak for one or the
    // other.
    void removingAnotherDeviceKeepsThisOne()
    {
        auto other = signedIn(QStringLiteral("guest"));
        const QString otherKey = currentApiKey;
        auto c = signedIn(QStringLiteral("guest"));
        const QString key = currentApiKey;
        QVERIFY(key != otherKey);

        const auto devices = run(c->repo->getDevices());
        QVERIFY2(devices.isSuccess(), qPrintable(devices.message()));
        // Looks for the place in the list of the device that is not this one. With [current,
        // other] it becomes 1, with [other, current] 0; the list order is not relied on.
        int position = -1;
        for (int i = 0; i < devices.data()->size(); ++i)
            if (!devices.data()->at(i).isCurrent())
                position = i;
        // Has to hold before the next call, because an unchanged -1 would remove this device
        // instead of the other.
        QVERIFY(position >= 0);
        const auto r = run(c->repo->deleteDevice(position));
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));

        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(currentApiKey, key);
        QCOMPARE(c->prefs.getApiKey(), key);
        QCOMPARE(c->historyRows(), (QList<int>{1, 1, 1, 1}));
        // Asks the service itself whether this session is still valid; the local values above
        // would look the same if it had been ended there.
        QVERIFY(run(c->repo->refreshUserData()));
        // The other application's key no longer works.
        currentApiKey = otherKey;
        // The client only lends its repository here; the request goes out with the key set on the
        // line before, and the refusal shows as false.
        QVERIFY(!run(other->repo->refreshUserData()));
    }

    void failedDeviceRemovalKeepsTheSession()
    {
        auto c = signedIn(QStringLiteral("guest"));
        // The star covers the last part of the path, so the fault applies to /api/devices/-1.
        QVERIFY(addFault(m_service, QStringLiteral("/api/devices/*=http-5xx:500")));
        const auto r = run(c->repo->deleteDevice(-1));
        QVERIFY(r.isError());
        // The answer is a web page and not JSON, and its text reaches the caller unchanged as the
        // message.
        QCOMPARE(r.message(), nginxPage(500, QStringLiteral("Internal Server Error")));
        QVERIFY(TempDb::isLoggedIn().value());
        QVERIFY(!c->prefs.getApiKey().isEmpty());
        QCOMPARE(c->historyRows(), (QList<int>{1, 1, 1, 1}));
    }

    // --- Profile ---

    void profileEditAndAvatar()
    {
        auto c = signedIn(QStringLiteral("subscriber"));
        // The order is that of the editProfile() arguments and of the list that stored() builds,
        // so one comparison covers all seven fields. Persian text, including a zero-width
        // non-joiner, has to survive the form, the service and the preferences.
        const QStringList fields{QStringLiteral("سارا"), QStringLiteral("رضایی"), QStringLiteral("sara"),
                                 QStringLiteral("subscriber@velmora.test"), QStringLiteral("تهران"),
                                 QStringLiteral("09120000001"), QStringLiteral("علاقه‌مند به مستند")};
        const auto edited = run(c->repo->editProfile(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                                     fields[6]));
        QVERIFY2(edited.isSuccess(), qPrintable(edited.message()));
        // A lambda and not a value, because the preferences have to be read again after each step.
        const auto stored = [&] {
            return QStringList{c->repo->getFirstName(), c->repo->getLastName(), c->repo->getNickname(),
                               c->repo->getEmail(),     c->repo->getCity(),     c->repo->getPhone(),
                               c->repo->getDescription()};
        };
        QCOMPARE(stored(), fields);
        // The service kept them too: a reload from it gives the same values.
        QVERIFY(run(c->repo->updatePassword(kPassword, kPassword, kPassword)).isSuccess());
        // Overwrites the local profile with the service's copy. Without this the comparison would
        // only show that editProfile() stored its own arguments.
        QVERIFY(run(c->repo->refreshUserData()));
        QCOMPARE(stored(), fields);

        // A refused edit stores nothing.
        QVERIFY(addFault(m_service, QStringLiteral("/api/user/update_profile=status-false")));
        const auto refused = run(c->repo->editProfile(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                                                      QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                                                      QStringLiteral("x")));
        QVERIFY(refused.isError());
        // The values are unchanged, so the preferences are written after the service's answer and
        // not before it.
        QCOMPARE(stored(), fields);
        clearFaults(m_service);

        // Avatar: a missing file is refused before any request; a real picture is uploaded.
        m_log->mark();
        const auto missing = run(c->repo->updateAvatar(m_dir.filePath(QStringLiteral("no-such.png"))));
        QVERIFY(missing.isError());
        QCOMPARE(missing.message(), QStringLiteral("فایل تصویر معتبر نیست"));
        QVERIFY(m_log->since().isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("face.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPng);
        // Closing writes the buffered bytes to disk; an upload started earlier could read an empty
        // or partial picture.
        f.close();
        const QString before = currentAvatar;
        // A path can come as a plain file name or as a file URL, and both have to lead to the same
        // file.
        for (const QString &given : {path, QUrl::fromLocalFile(path).toString()}) {
            const auto uploaded = run(c->repo->updateAvatar(given));
            QVERIFY2(uploaded.isSuccess(), qPrintable(uploaded.message()));
            // Success carries an empty string and not the new address, which goes to currentAvatar
            // and the preferences. The "?" tells an empty string from no data at all.
            QCOMPARE(uploaded.data().value_or(QStringLiteral("?")), QString());
            QVERIFY(currentAvatar.contains(QLatin1String("/img/uploads/avatar-")));
            QVERIFY(currentAvatar != before);
            QCOMPARE(c->prefs.getAvatar(), currentAvatar);
        }

        // The name ends in .png but the content is text, so the refusal has to rest on the
        // content. The avatar in use must stay as it was.
        const QString notAPicture = m_dir.filePath(QStringLiteral("notes.png"));
        QFile n(notAPicture);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write("plain text");
        n.close();
        const QString kept = currentAvatar;
        const auto refusedPicture = run(c->repo->updateAvatar(notAPicture));
        QVERIFY(refusedPicture.isError());
        QCOMPARE(refusedPicture.message(), QStringLiteral("فایل انتخاب شده تصویر معتبر نیست (png یا jpg)"));
        QCOMPARE(currentAvatar, kept);
    }

    void resetPasswordCarriesTheServiceMessage()
    {
        auto c = makeClient();
        const auto ok = run(c->repo->sendResetPasswordEmail(QStringLiteral("guest@velmora.test")));
        QVERIFY(ok.isSuccess());
        // A success carries a message as well here, because the text with the address is what the
        // user is shown.
        QCOMPARE(ok.message(), QStringLiteral("لینک بازیابی رمز عبور به ایمیل guest@velmora.test ارسال شد"));
        const auto unknown = run(c->repo->sendResetPasswordEmail(QStringLiteral("nobody@velmora.test")));
        QVERIFY(unknown.isError());
        QCOMPARE(unknown.message(), QStringLiteral("کاربری با این ایمیل پیدا نشد"));
    }

    void tvApprovalAtTheDeviceLimit()
    {
        // Three sessions reach the subscriber's limit of three devices.
        auto first = signedIn(QStringLiteral("subscriber"));
        auto second = signedIn(QStringLiteral("subscriber"));
        auto c = signedIn(QStringLiteral("subscriber"));
        const auto r = run(c->repo->tvRemoteLogin(QStringLiteral("ABC123")));
        QVERIFY(r.isError());
        // The same message as for a sign-in at the limit, but here the user is already signed in,
        // so the session and the stored key must stay untouched.
        QCOMPARE(r.message(), QStringLiteral("device_limit"));
        // Nothing of this account changed.
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(c->prefs.getApiKey(), currentApiKey);

        // Frees one of the three places, so that the next refusal is about the unknown code and
        // not about the limit again.
        QVERIFY(run(c->repo->deleteDevice(0)).isSuccess());
        const auto unknown = run(c->repo->tvRemoteLogin(QStringLiteral("ZZZZZZ")));
        QVERIFY(unknown.isError());
        QCOMPARE(unknown.message(), QStringLiteral("کد وارد شده معتبر نیست یا منقضی شده است"));
    }

    // --- The account endpoints ---

    void endpointsAsTheServiceReceivesThem_data()
    {
        // An operation may send several requests. The method, path and query columns describe the
        // last of them, and a star in the path stands for a number.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");

        // Turns a success with an empty list into a failure, so these rows also show that entries
        // were read from the answer and not just that the status was good. The data is looked at
        // only after isSuccess().
        auto nonEmpty = [](auto state, const char *what) -> Outcome {
            if (state.isSuccess() && state.data()->isEmpty())
                return {false, QString::fromLatin1(what)};
            return outcomeOf(state);
        };
        // The explicit Operation is needed because a column takes values of exactly its declared
        // type, and a lambda has a type of its own.
        QTest::newRow("devices") << Operation([nonEmpty](UserRepository &r) -> QCoro::Task<Outcome> {
            const auto s = co_await r.getDevices();
            co_return nonEmpty(s, "no devices");
        }) << "GET" << "/api/devices" << "";
        QTest::newRow("dashboard") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            const auto s = co_await r.getDashboard();
            co_return outcomeOf(s);
        }) << "GET" << "/api/dashboard" << "";
        QTest::newRow("play status, always page 1") << Operation([nonEmpty](UserRepository &r) -> QCoro::Task<Outcome> {
            const auto s = co_await r.getPlayStatus();
            co_return nonEmpty(s, "no progress");
        }) << "GET" << "/api/play_status" << "page=1";
        QTest::newRow("requests") << Operation([nonEmpty](UserRepository &r) -> QCoro::Task<Outcome> {
            const auto s = co_await r.getRequests();
            co_return nonEmpty(s, "no requests");
        }) << "GET" << "/api/request" << "";
        QTest::newRow("send request") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            QString title = QStringLiteral("Arrival");
            QString release = QStringLiteral("2016");
            QString type = QStringLiteral("movie");
            const auto s = co_await r.sendRequest(std::move(title), std::move(release), std::move(type));
            co_return outcomeOf(s);
        }) << "POST" << "/api/request" << "";
        QTest::newRow("lists page 2") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            const auto s = co_await r.getUserLists(2);
            co_return outcomeOf(s);
        }) << "GET" << "/api/lists" << "page=2";
        QTest::newRow("create list") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            QString title = QStringLiteral("آخر هفته");
            QString content = QStringLiteral("برای دیدن");
            const auto s = co_await r.createList(std::move(title), std::move(content));
            co_return outcomeOf(s);
        }) << "POST" << "/api/lists/create" << "";
        // The list operations act on the subscriber's first list.
        auto firstList = [](UserRepository &r) -> QCoro::Task<qint64> {
            const auto lists = co_await r.getUserLists(1);
            // Gives 0 when the lists could not be loaded or there are none, so first() is not
            // called on an empty list.
            co_return lists.isSuccess() && !lists.data()->isEmpty() ? lists.data()->first().id() : 0;
        };
        // Sends two requests, the list overview for the id and then the change. The check reads
        // the last one, so the first does not disturb it.
        QTest::newRow("edit list") << Operation([firstList](UserRepository &r) -> QCoro::Task<Outcome> {
            const qint64 id = co_await firstList(r);
            QString title = QStringLiteral("تازه");
            QString content = QStringLiteral("متن");
            const auto s = co_await r.editList(id, std::move(title), std::move(content));
            co_return outcomeOf(s);
        }) << "PUT" << "/api/lists/*/update" << "_method=put";
        QTest::newRow("add to list") << Operation([firstList](UserRepository &r) -> QCoro::Task<Outcome> {
            const qint64 id = co_await firstList(r);
            const auto s = co_await r.addToList(id, 1003);
            co_return outcomeOf(s);
        }) << "PUT" << "/api/lists/*/add_post" << "_method=put";
        QTest::newRow("remove from list") << Operation([firstList](UserRepository &r) -> QCoro::Task<Outcome> {
            const qint64 id = co_await firstList(r);
            const auto s = co_await r.removeFromList(id, 1003);
            co_return outcomeOf(s);
        }) << "PUT" << "/api/lists/*/remove_post" << "_method=put";
        // Comes after the rows that need a first list, since it takes one away and the service
        // keeps running from row to row.
        QTest::newRow("delete list") << Operation([firstList](UserRepository &r) -> QCoro::Task<Outcome> {
            const qint64 id = co_await firstList(r);
            const auto s = co_await r.deleteList(id);
            co_return outcomeOf(s);
        }) << "DELETE" << "/api/lists/*/delete" << "method=delete";
        QTest::newRow("watch-status shelf") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            QString key = QStringLiteral("watched");
            const auto s = co_await r.getWatchStatusPosts(std::move(key), 1);
            co_return outcomeOf(s);
        }) << "GET" << "/api/watch_status_posts/watched" << "page=1";
        QTest::newRow("remove from shelf") << Operation([](UserRepository &r) -> QCoro::Task<Outcome> {
            QString key = QStringLiteral("watching");
            // The key is copied into this call and moved only in the last one, because it is
            // needed twice.
            const auto shelf = co_await r.getWatchStatusPosts(key, 1);
            // Without this, first() would be called on an empty list. The failure text names the
            // cause, which is the missing entry and not the removal.
            if (!shelf.isSuccess() || shelf.data()->isEmpty())
                co_return Outcome{false, QStringLiteral("empty shelf")};
            const qint64 postId = shelf.data()->first().id();
            const auto s = co_await r.deleteWatchStatusPost(std::move(key), postId);
            co_return outcomeOf(s);
        }) << "DELETE" << "/api/watch_status_posts/watching/*/delete" << "method=delete";
    }
    void endpointsAsTheServiceReceivesThem()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        auto c = signedIn(QStringLiteral("subscriber"));
        m_log->mark();
        // The lambda's captures live in the function object and not in the coroutine, so operation
        // has to stay alive until the task has finished. As a local of this case it does.
        const Outcome o = run(operation(*c->repo));
        QVERIFY2(o.success, qPrintable(o.message));
        const auto requests = m_log->since();
        QVERIFY(!requests.isEmpty());
        const LoggedRequest &last = requests.last();
        QCOMPARE(last.method, method);
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(path).replace(QStringLiteral("\\*"), QStringLiteral("[0-9]+"))));
        QVERIFY2(pattern.match(last.path).hasMatch(), qPrintable(last.path));
        QCOMPARE(last.query, query);
        QCOMPARE(last.key, QStringLiteral("Bearer+key"));
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // empty: any text naming the bad key "status"
        QTest::newRow("status false") << "status-false" << "سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید";
        QTest::newRow("422 with message") << "http-4xx:422" << "درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید";
        // An error page is passed on word for word, while the 422 row shows that a JSON error
        // answer is reduced to its message.
        QTest::newRow("500 page") << "http-5xx:500" << nginxPage(500, QStringLiteral("Internal Server Error"));
        QTest::newRow("wrong types") << "wrong-types" << QString();
        QTest::newRow("list body") << "list" << "پاسخ سرور نامعتبر است";
        QTest::newRow("reset") << "reset" << "سرور اتصال را قطع کرد";
    }
    // Sends the same fault through three stages: the sign-in request, the profile request after a
    // good sign-in, and ordinary calls of a signed-in account. The message has to be the same in
    // all, and none may leave a half-changed state.
    void failuresReachTheCaller()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // QVERIFY2 inside a lambda leaves only the lambda, so the case goes on after a failed
        // check. "what" names the call in the output, as the row name alone does not tell which
        // one it was.
        auto check = [&](const char *what, const Outcome &o) {
            QVERIFY2(!o.success, what);
            if (message.isEmpty())
                QVERIFY2(o.message.contains(QLatin1String("status")), qPrintable(o.message));
            else
                QVERIFY2(o.message == message, qPrintable(QLatin1String(what) + QLatin1String(": ") + o.message));
        };

        // A sign-in whose answer fails stores nothing.
        {
            auto c = makeClient();
            QVERIFY(addFault(m_service, QStringLiteral("/api/login=") + fault));
            check("login", outcomeOf(run(c->repo->loginWithUsername(QStringLiteral("guest"), kPassword))));
            QVERIFY(c->secure.m_values.isEmpty());
            QVERIFY(!TempDb::isLoggedIn().value());
            clearFaults(m_service);
        }
        // A sign-in whose profile request fails is taken back: no key stored, the one before it
        // current again, not signed in.
        {
            auto c = makeClient();
            // A made-up key that was current before. With an empty one, putting the old key back
            // could not be told from simply clearing it.
            currentApiKey = QStringLiteral("key-before");
            QVERIFY(addFault(m_service, QStringLiteral("/api/user/data=") + fault));
            check("profile after sign-in", outcomeOf(run(c->repo->loginWithUsername(QStringLiteral("guest"), kPassword))));
            QVERIFY(c->prefs.getApiKey().isEmpty());
            QVERIFY(c->secure.m_values.isEmpty());
            QCOMPARE(currentApiKey, QStringLiteral("key-before"));
            QVERIFY(!TempDb::isLoggedIn().value());
            // The fault is still set, so a refresh on its own meets the same bad answer and
            // reports it with false.
            QVERIFY(!run(c->repo->refreshUserData()));
            clearFaults(m_service);
        }
        // The plain operations.
        auto c = signedIn(QStringLiteral("subscriber"));
        // Added after the sign-in, which has to work. The stars make one fault cover both reading
        // and changing: the device list and the removal here, the lists and their update in the
        // next line.
        QVERIFY(addFault(m_service, QStringLiteral("/api/devices*=") + fault));
        QVERIFY(addFault(m_service, QStringLiteral("/api/lists*=") + fault));
        check("devices", outcomeOf(run(c->repo->getDevices())));
        check("lists", outcomeOf(run(c->repo->getUserLists(1))));
        check("edit list", outcomeOf(run(c->repo->editList(1, QStringLiteral("t"), QStringLiteral("c")))));
        // Last: with some faults the service did remove the devices before its answer was spoilt.
        check("remove this device", outcomeOf(run(c->repo->deleteDevice(-1))));
        QVERIFY(TempDb::isLoggedIn().value()); // a removal reported as failed signs nothing out
        QCOMPARE(c->historyRows(), (QList<int>{1, 1, 1, 1}));
    }

    // Being offline is found out before a request is built, for reading, signing in and removing
    // alike, and the account that is signed in stays so, even after the attempt to sign in as
    // another one.
    void offlineSendsNothing()
    {
        auto c = signedIn(QStringLiteral("subscriber"));
        ConnectionChecker::setOverride(false);
        m_log->mark();
        const auto devices = run(c->repo->getDevices());
        const auto login = run(c->repo->loginWithUsername(QStringLiteral("guest"), kPassword));
        const auto removed = run(c->repo->deleteDevice(-1));
        // Put back before the checks, because a failed one leaves the case at once.
        ConnectionChecker::setOverride(true);
        for (const auto &m : {devices.message(), login.message(), removed.message()})
            QCOMPARE(m, ConnectionChecker::offlineMessage());
        QVERIFY(devices.isError() && login.isError() && removed.isError());
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(c->historyRows(), (QList<int>{1, 1, 1, 1}));
        QVERIFY(m_log->since().isEmpty());
    }

    // --- Answers the demo service never gives ---

    void answersFromAFixtureServer()
    {
        const TestCertificate cert = makeSelfSignedCertificate();
        QVERIFY(cert.isValid());
        FixtureServer server;
        QVERIFY(server.start(cert.certificate, cert.key));
        // Address and pin have to change together: the client accepts a server only by its pin,
        // and the fixture's certificate is made anew for this case. The next init() points the
        // client at the demo service again.
        apiBaseUrl = server.baseUrl();
        apiCertificatePin = QStringLiteral("sha256/") + cert.pin;

        server.setJson(QStringLiteral("/api/user/data"),
                       "{\"status\":true,\"result\":{\"username\":\"fx\",\"avatar\":\"https://img.test/fx.png\",\"email\":\"fx@velmora.test\"}}");
        auto c = makeClient();
        // No sign-in has taken place on this client, so the key is set by hand for the avatar
        // requests.
        currentApiKey = QStringLiteral("fixture-key");

        // Avatar reply without an address: the profile is reloaded for it and the upload succeeds.
        for (const QByteArray &reply : {QByteArray("{\"status\":true,\"result\":{\"url\":\"\"}}"),
                                        QByteArray("{\"status\":true,\"result\":{}}")}) {
            server.clearRequests();
            // Cleared for each pass; otherwise the second could pass with the address that the
            // first had loaded.
            currentAvatar.clear();
            server.setJson(QStringLiteral("/api/user/update_avatar"), reply);
            const QString path = m_dir.filePath(QStringLiteral("fixture-face.png"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kPng);
            f.close();
            const auto r = run(c->repo->updateAvatar(path));
            QVERIFY2(r.isSuccess(), qPrintable(r.message()));
            QCOMPARE(r.data().value_or(QStringLiteral("?")), QString());
            QCOMPARE(currentAvatar, QStringLiteral("https://img.test/fx.png"));
            QCOMPARE(c->prefs.getAvatar(), QStringLiteral("https://img.test/fx.png"));
            // The upload and then the profile request that supplies the missing address. The demo
            // service gives the address itself, so this second request is seen only here.
            QCOMPARE(server.requests().size(), 2);
            QCOMPARE(server.requests()[0].url.path(), QStringLiteral("/api/user/update_avatar"));
            // The form sends the bare file name and not the local path.
            QVERIFY(server.requests()[0].body.contains("name=\"avatar\"; filename=\"fixture-face.png\""));
            QCOMPARE(server.requests()[1].url.path(), QStringLiteral("/api/user/data"));
        }

        // Sign-in answers without a result or key.
        server.setJson(QStringLiteral("/api/login"), "{\"status\":true}");
        // The status is good but there is no key to sign in with. The repository must treat that
        // as an error with a message of its own, and an empty key in the registration below gives
        // the same one.
        const auto noResult = run(c->repo->loginWithUsername(QStringLiteral("fx"), kPassword));
        QVERIFY(noResult.isError());
        QCOMPARE(noResult.message(), QStringLiteral("پاسخ ورود خالی است"));
        server.setJson(QStringLiteral("/api/register"), "{\"status\":true,\"result\":{\"api_key\":\"\"}}");
        const auto noKey = run(c->repo->registerUser(QStringLiteral("fx@velmora.test"), QStringLiteral("fx"), kPassword,
                                                      kPassword, QString()));
        QVERIFY(noKey.isError());
        QCOMPARE(noKey.message(), QStringLiteral("پاسخ ورود خالی است"));
        // An empty phone leaves the field out altogether; it is not sent with an empty value.
        QVERIFY(!server.requests().last().body.contains("name=\"phone\""));

        // A profile answer without a result.
        server.setJson(QStringLiteral("/api/login"), "{\"status\":true,\"result\":{\"api_key\":\"k2\",\"device_limit\":false}}");
        server.setJson(QStringLiteral("/api/user/data"), "{\"status\":true}");
        // The sign-in answer is good this time, so the key k2 is in use when the profile turns out
        // to be empty, and it has to be taken back again.
        const auto noProfile = run(c->repo->loginWithUsername(QStringLiteral("fx"), kPassword));
        QVERIFY(noProfile.isError());
        QCOMPARE(noProfile.message(), QStringLiteral("پاسخ اطلاعات کاربر خالی است"));
        QVERIFY(c->prefs.getApiKey().isEmpty()); // the sign-in is taken back
        QVERIFY(currentApiKey != QStringLiteral("k2"));
        QVERIFY(!TempDb::isLoggedIn().value());

        // The sign-in forms: path and fields as sent, the same device description in each.
        server.setJson(QStringLiteral("/api/user/data"), "{\"status\":true,\"result\":{\"username\":\"fx\"}}");
        const QByteArray auth = "{\"status\":true,\"result\":{\"api_key\":\"k3\",\"device_limit\":false}}";
        for (const char *path : {"/api/login", "/api/easy-login", "/api/login-google", "/api/verify-otp"})
            server.setJson(QString::fromLatin1(path), auth);
        // One entry per form: its path, the fields of its own, and the call that sends it. The
        // lambdas refer to the client of this case and are used only within it.
        const QList<std::tuple<QString, QList<QPair<QByteArray, QByteArray>>, std::function<DataState<AuthResponse>()>>> forms{
            {QStringLiteral("/api/login"), {{"username", "fx"}, {"password", "pw"}},
             [&] { return run(c->repo->loginWithUsername(QStringLiteral("fx"), QStringLiteral("pw"))); }},
            {QStringLiteral("/api/easy-login"), {{"token", "qr-token"}},
             [&] { return run(c->repo->loginWithToken(QStringLiteral("qr-token"))); }},
            {QStringLiteral("/api/login-google"), {{"token", "id-token"}},
             [&] { return run(c->repo->loginWithGoogle(QStringLiteral("id-token"))); }},
            {QStringLiteral("/api/verify-otp"), {{"phone", "09120000009"}, {"code", "123456"}},
             [&] { return run(c->repo->verifyOtp(QStringLiteral("09120000009"), QStringLiteral("123456"))); }},
        };
        for (const auto &[path, fields, signIn] : forms) {
            server.clearRequests();
            // Set back because the form before has already signed in, and the check after the call
            // would hold without any effect of this one.
            TempDb::isLoggedIn().setValue(false);
            const auto r = signIn();
            QVERIFY2(r.isSuccess(), qPrintable(path + QLatin1String(": ") + r.message()));
            QVERIFY(TempDb::isLoggedIn().value());
            QCOMPARE(c->prefs.getApiKey(), QStringLiteral("k3"));
            // The form itself and then the profile, so first() is the request whose fields are
            // checked.
            QCOMPARE(server.requests().size(), 2);
            const RecordedRequest &sent = server.requests().first();
            QCOMPARE(sent.url.path(), path);
            for (const auto &[name, value] : fields)
                QCOMPARE(formField(sent.body, name), std::optional<QByteArray>(value));
            QCOMPARE(formField(sent.body, "device_model"), std::optional<QByteArray>("Windows"));
            QCOMPARE(formField(sent.body, "android_version"), std::optional<QByteArray>("1.0.0"));
        }

        // A TV approval stores nothing.
        server.setJson(QStringLiteral("/api/tv-remote-login"), "{\"status\":true,\"result\":{\"api_key\":\"tv\",\"device_limit\":false}}");
        // Set to the key of the signed-in account, so that a TV key taken over by mistake would be
        // noticed.
        currentApiKey = QStringLiteral("k3");
        const auto tv = run(c->repo->tvRemoteLogin(QStringLiteral("ABC123")));
        QVERIFY2(tv.isSuccess(), qPrintable(tv.message()));
        // The key in the answer is for the TV. The caller gets it, but unlike in the sign-in forms
        // it does not replace the current key or the stored one.
        QCOMPARE(tv.data()->apiKey(), QStringLiteral("tv"));
        QCOMPARE(currentApiKey, QStringLiteral("k3"));
        QCOMPARE(c->prefs.getApiKey(), QStringLiteral("k3"));
        QCOMPARE(formField(server.requests().last().body, "token"), std::optional<QByteArray>("ABC123"));
    }
};

// Creates a QCoreApplication, which gives the network and the coroutines an event loop without a
// display. The class with Q_OBJECT stands in a source file, so its generated code has to be
// included below.
QTEST_GUILESS_MAIN(TestUserRepository)
#include "tst_user_repository.moc"
