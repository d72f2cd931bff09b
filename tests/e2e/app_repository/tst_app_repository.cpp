// AppRepository against the running demo service over pinned HTTPS: start-up data with its
// effects on the shared state, update flags, each application endpoint as the service received it,
// and the failures the request layer reports.

#include "config/app_config.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/url_api_service.h"
#include "data/remote/api_service/user_api_service.h"
#include "net/connection_checker.h"
#include "repository/app_repository.h"
#include "repository/url_repository.h"
#include "fixture_server.h"
#include "repository_test_support.h"
#include "test_certificates.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// Used for the sign-in in initTestCase. demoApiKey in watch_history_support.h spells out the same
// text, so a change to the demo accounts touches both places.
const QString kPassword = QStringLiteral("velmora1234");

// The outcome of one operation, reduced to what the tables compare.
struct Outcome
{
    bool success = false;
    QString message;
};

// Drops the payload type, so that operations returning different DataState<T> fit one table column
// and one check. Anything about the payload has to be tested before this call, because only the
// flag and the text survive it.
template <typename T>
Outcome outcomeOf(const DataState<T> &s)
{
    return {s.isSuccess(), s.message()};
}

using Operation = std::function<QCoro::Task<Outcome>(AppRepository &)>;
} // namespace

// Lets QTest carry an Operation as a table column and hand it back through QFETCH. The macro
// specialises a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

class TestAppRepository : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    QString m_urlData;     // the service-address text as the client stores it
    // Comes from the one sign-in in initTestCase and is shared by the cases that need an accepted
    // key.
    QString m_subscriberKey;
    // Created only after the service has started, because the log's path is asked of the service.
    std::unique_ptr<RequestLog> m_log;

    // One client's storage, network stack and repository, wired together by raw pointers. Members
    // are built in declaration order and destroyed in reverse, so `store` and `secure` come before
    // `prefs`, `dio` before `api`, and `repo` last: it goes away while everything it was given
    // still exists. Because of those inner pointers a Client must stay at one address, which is
    // why makeClient hands it out in a unique_ptr.
    struct Client
    {
        MemorySecureStore secure;
        PreferenceStore store;
        SharedPreferenceHelper prefs{&store, &secure};
        DioHelper dio;
        AppApiService api{&dio};
        std::unique_ptr<AppRepository> repo;
        explicit Client(const QString &path, QString buildNumber = {})
            : store(path)
            , repo(std::make_unique<AppRepository>(&api, &prefs, std::move(buildNumber)))
        {
        }
    };

    // Each call gets its own settings file, prefs1.json, then prefs2.json and so on, so nothing
    // saved by one case or data row shows up in another. The address text is stored but not yet
    // applied to the shared apiBaseUrl; a case either runs getStartupData or sets the address
    // itself.
    std::unique_ptr<Client> makeClient(QString buildNumber = {})
    {
        static int n = 0;
        auto c = std::make_unique<Client>(m_dir.filePath(QStringLiteral("prefs%1.json").arg(++n)), std::move(buildNumber));
        c->prefs.setUrlData(m_urlData);
        return c;
    }

    // Blocks until the coroutine has finished while an event loop keeps running, so network
    // replies can still arrive. What the task refers to, such as the repository, has to live until
    // this returns.
    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

    // Clears a stored key left by an earlier case and resets the process-wide values.
    void resetProcessState()
    {
        // These values belong to the process, not to a Client, so a new client alone doesn't give
        // a clean start. Left as they were, a key or address from one case would make checks such
        // as apiBaseUrl.isEmpty() depend on the order of the cases.
        TempDb::resetForTesting();
        currentApiKey.clear();
        currentUsername.clear();
        currentAvatar.clear();
        supportLink.clear();
        apiBaseUrl.clear();
        apiCertificatePin.clear();
    }

private Q_SLOTS:
    // Runs once before the cases, and a failed check here keeps them from running at all. The
    // order matters: the service starts first, then the address text is fetched, and then comes
    // the sign-in, whose UserApiService is given no address of its own.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        // Fixes the checker's answer, so that the results don't depend on the network state of the
        // machine running the tests.
        ConnectionChecker::setOverride(true);
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());

        // The address text, fetched and stored the way the client does at start.
        MemorySecureStore secure;
        // A client for this function only, with a settings file apart from those of makeClient.
        // Just the address text and the key outlive it, in m_urlData and m_subscriberKey.
        PreferenceStore store(m_dir.filePath(QStringLiteral("bootstrap.json")));
        SharedPreferenceHelper prefs(&store, &secure);
        DioHelper dio;
        UrlApiService urlApi(&dio, m_service.linkUrl());
        UrlRepository urlRepo(&urlApi, &prefs);
        QVERIFY(run(urlRepo.getBaseUrl()).isSuccess());
        // Reads the text back from the settings instead of building it here, so later clients
        // start with exactly what UrlRepository saves.
        m_urlData = prefs.getUrlData();
        QVERIFY(!m_urlData.isEmpty());

        UserApiService userApi(&dio);
        const auto login = run(userApi.login(QStringLiteral("subscriber"), kPassword, QStringLiteral("Windows"),
                                             QStringLiteral("1.0.0")));
        // Both parts are checked because the next line dereferences `result`, which can be empty.
        QVERIFY(login.status && login.result);
        m_subscriberKey = login.result->apiKey();
        QVERIFY(!m_subscriberKey.isEmpty());
    }

    // QTest calls this before each test function and again before each data row, so rows of one
    // table are isolated from each other as well. Faults and update switches live in the service
    // process and outlast any Client, which is why they are reset by request.
    void init()
    {
        resetProcessState();
        clearFaults(m_service);
        ConnectionChecker::setOverride(true);
        controlRequest(m_service, "POST", QStringLiteral("/control/update?announce=0&required=0"));
    }

    // The override is held by the checker and not by this object, so it is taken off explicitly;
    // std::nullopt means no forced answer, unlike true or false.
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // Without an address there is nowhere to send to, so start-up must end in an error before the
    // network is touched. init() has emptied apiBaseUrl, so the last check shows that the failed
    // call left it that way.
    void startupWithoutAddressTextSendsNothing()
    {
        auto c = makeClient();
        // Overwrites the text that makeClient has just stored.
        c->prefs.setUrlData(QString());
        // Marked after the set-up, so the empty list checked below speaks for getStartupData
        // alone.
        m_log->mark();
        const auto r = run(c->repo->getStartupData());
        QVERIFY(r.isError());
        QCOMPARE(r.message(), QStringLiteral("خطایی رخ داده است"));
        QVERIFY(m_log->since().isEmpty());
        QVERIFY(apiBaseUrl.isEmpty());
    }

    // `keyHeader` is the log's summary of the key header: "Bearer" when no key went along and
    // "Bearer+key" when one did, whether or not the service accepts it. The rejected row therefore
    // expects "Bearer+key" together with signedIn = false.
    void startupSignsInOrOutByTheStoredKey_data()
    {
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("keyHeader");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no stored key") << QString() << "Bearer" << false;
        QTest::newRow("key the service accepts") << "subscriber" << "Bearer+key" << true;
        QTest::newRow("key the service rejects") << "revoked-key-0000" << "Bearer+key" << false;
    }
    void startupSignsInOrOutByTheStoredKey()
    {
        QFETCH(QString, storedKey);
        QFETCH(QString, keyHeader);
        QFETCH(bool, signedIn);
        // "subscriber" in the table is a marker for the key obtained in initTestCase; the other
        // rows use their text as it is.
        if (storedKey == QLatin1String("subscriber"))
            storedKey = m_subscriberKey;

        auto c = makeClient();
        // Name, avatar and email are stored beside the key so that the accepted row can show name
        // and avatar being loaded into the shared values, and the rejected row can show all of
        // them being removed. Without a key nothing is written, so that row checks that start-up
        // invents no sign-in.
        if (!storedKey.isEmpty()) {
            run(c->prefs.setApiKey(storedKey));
            run(c->prefs.setUsername(QStringLiteral("stored-name")));
            run(c->prefs.setAvatar(QStringLiteral("https://img.test/a.jpg")));
            run(c->prefs.setEmail(QStringLiteral("stored@velmora.test")));
        }
        m_log->mark();
        const auto r = run(c->repo->getStartupData());
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));

        // The stored address text was applied before the request.
        QCOMPARE(apiBaseUrl.section(QLatin1Char('/'), 0, 2), m_service.apiBase());
        // Exactly one request is expected, so a retry or an extra call during start-up fails here.
        const auto requests = m_log->since();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("GET"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/startup"));
        QCOMPARE(requests[0].key, keyHeader);

        // Shared state from the answer.
        QVERIFY(!TempDb::genres.isEmpty());
        // Together with the emptiness check before it, this rules out a match between two empty
        // lists. The shared copy and the returned data must agree, because start-up delivers the
        // same answer both ways.
        QCOMPARE(TempDb::genres, r.data()->genres());
        QCOMPARE(TempDb::vipInfo().value(), r.data()->vipInfo());
        QCOMPARE(TempDb::haveUnreadNotif().value(), r.data()->haveUnreadNotif());
        QVERIFY(!supportLink.isEmpty());
        QCOMPARE(supportLink, r.data()->supportLink());

        QCOMPARE(r.data()->isAuth(), signedIn);
        QCOMPARE(TempDb::isLoggedIn().value(), signedIn);
        if (signedIn) {
            QCOMPARE(currentApiKey, storedKey);
            QCOMPARE(currentUsername, QStringLiteral("stored-name"));
            QCOMPARE(currentAvatar, QStringLiteral("https://img.test/a.jpg"));
            QVERIFY(TempDb::vipInfo().value().haveVip());
            // Accepting the key must not alter or remove the stored copy, which the next start
            // needs.
            QCOMPARE(c->prefs.getApiKey(), storedKey);
        } else {
            QVERIFY(currentApiKey.isEmpty());
            QVERIFY(currentUsername.isEmpty());
            QVERIFY(currentAvatar.isEmpty());
            // Everything stored for the rejected sign-in is gone.
            QVERIFY(c->prefs.getApiKey().isEmpty());
            QVERIFY(c->prefs.getUsername().isEmpty());
            QVERIFY(c->prefs.getEmail().isEmpty());
            // Looks into the protected store itself instead of asking the helper: empty getters
            // are not enough, no entry may remain under any name.
            QVERIFY(c->secure.m_values.isEmpty());
        }
    }

    // The counterpart of the rejected key. Here the service answers with status false, which says
    // nothing about the key, so the stored key must survive and the user must still count as
    // signed in although the call returns an error. Clearing the sign-in on every error would log
    // users out during an outage.
    void startupFailureKeepsTheStoredSignIn()
    {
        auto c = makeClient();
        run(c->prefs.setApiKey(m_subscriberKey));
        QVERIFY(addFault(m_service, QStringLiteral("/api/startup=status-false")));
        const auto r = run(c->repo->getStartupData());
        QVERIFY(r.isError());
        QCOMPARE(r.message(), QStringLiteral("سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید"));
        QVERIFY(TempDb::isLoggedIn().value());
        QCOMPARE(currentApiKey, m_subscriberKey);
        QCOMPARE(c->prefs.getApiKey(), m_subscriberKey);
    }

    // With own build N and next N+1, announcing an update sets `available` for N but not for N+1,
    // so the announced number counts only when it is greater than the client's. The same
    // comparison decides `required`: N+1 gets false although required=1 is switched on. "1.2-beta"
    // is read as 0, which is below even the numbers sent with both switches off, so both flags
    // come out true.
    void updateFlagsFollowTheBuildNumber_data()
    {
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("required");
        const QString own = QString::number(config::kBuildNumber);
        const QString next = QString::number(config::kBuildNumber + 1);
        QTest::newRow("current build") << "announce=0&required=0" << own << false << false;
        QTest::newRow("newer build announced") << "announce=1&required=0" << own << true << false;
        QTest::newRow("newer build required") << "announce=1&required=1" << own << true << true;
        QTest::newRow("running the announced build") << "announce=1&required=1" << next << false << false;
        QTest::newRow("unreadable own number counts as 0") << "announce=0&required=0" << "1.2-beta" << true << true;
    }
    void updateFlagsFollowTheBuildNumber()
    {
        QFETCH(QString, controls);
        QFETCH(QString, buildNumber);
        QFETCH(bool, available);
        QFETCH(bool, required);
        // The switches are set before start-up reads them, and the status is checked so that a
        // refused control request can't let a row with false flags pass by accident.
        QCOMPARE(controlRequest(m_service, "POST", QStringLiteral("/control/update?") + controls), 200);
        // The build number goes in through the repository's constructor, so one test binary can
        // play both an older and a newer client.
        auto c = makeClient(buildNumber);
        const auto r = run(c->repo->getStartupData());
        QVERIFY2(r.isSuccess(), qPrintable(r.message()));
        QCOMPARE(r.data()->version().updateAvailable(), available);
        QCOMPARE(r.data()->version().updateRequired(), required);
    }

    // Each row pairs a repository call with the request it must cause; the operation also judges
    // the payload, since the shared test sees only an Outcome. The lambdas capture nothing and
    // make their values in the body: locals live in the coroutine frame across a co_await, while
    // captures live in the closure object. Keep to that when adding rows.
    void endpointsAsTheServiceReceivesThem_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");

        // Only success is asked for here, because a second page may rightly be empty; the next row
        // is the one that insists on content.
        QTest::newRow("notifications page 2")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getAllNotifications(2);
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/notification" << "page=2";
        QTest::newRow("notifications first page")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getAllNotifications(1);
                   // data() is looked at only after success. An error skips this branch and
                   // reaches outcomeOf with its own message, so the test output tells an empty
                   // list from a failed call.
                   if (s.isSuccess() && s.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("the subscriber's notifications are missing")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/notification" << "page=1";
        QTest::newRow("plans")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getPlans();
                   if (s.isSuccess() && s.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no plans")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/subscription/plans" << "";
        QTest::newRow("gateways")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getGateways();
                   if (s.isSuccess() && s.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no gateways")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/subscription/gateways" << "";
        QTest::newRow("discount for all plans")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.verifyDiscountForAllPlans(QStringLiteral("VELMORA20"));
                   if (s.isSuccess() && s.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no discounted prices")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/subscription/discount_for_all_plans" << "discount_code=VELMORA20";
        // The outcome is turned round: this row passes only when the call fails and carries a
        // text. Should the service accept the code, `success` is false and the test fails.
        QTest::newRow("unknown discount code")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.verifyDiscountForAllPlans(QStringLiteral("NOPE"));
                   // The service refuses it with a message, which must reach the caller.
                   co_return Outcome{s.isError() && !s.message().isEmpty(), s.message()};
               })
            << "GET" << "/api/subscription/discount_for_all_plans" << "discount_code=NOPE";
        // Makes two requests, the gateway list and then the payment; the table describes the
        // second. Its query is empty because buy sends its values in the form body, which
        // formsAsSent checks.
        QTest::newRow("buy without a discount code")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto gateways = co_await r.getGateways();
                   if (!gateways.isSuccess() || gateways.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no gateway")};
                   // The slug comes from the service's own list, so the row doesn't depend on a
                   // particular gateway being configured.
                   QString gateway = gateways.data()->first().slug();
                   const auto s = co_await r.buy(1, std::move(gateway), QString());
                   // A successful answer without the payment path becomes a failure whose message
                   // is the returned address itself, which shows at once what came back.
                   if (s.isSuccess() && !s.data()->contains(QLatin1String("/pay/")))
                       co_return Outcome{false, *s.data()};
                   co_return outcomeOf(s);
               })
            << "POST" << "/api/subscription/create_payment" << "";
        QTest::newRow("report departments")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getDepartments();
                   if (s.isSuccess() && s.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no departments")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/report/departments" << "";
        QTest::newRow("report about a title")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   // The department id is looked up first, so this row also sends two requests and
                   // is judged by the later one.
                   const auto deps = co_await r.getDepartments();
                   if (!deps.isSuccess() || deps.data()->isEmpty())
                       co_return Outcome{false, QStringLiteral("no departments")};
                   const qint64 department = deps.data()->first().id();
                   QString content = QStringLiteral("زیرنویس با تصویر هماهنگ نیست");
                   const auto s = co_await r.saveReport(department, std::move(content), 1001);
                   co_return outcomeOf(s);
               })
            << "POST" << "/api/report/create" << "";
        // The lists are checked in TempDb and not in the returned value, since that is where the
        // call has to leave them. init() resets TempDb before the row runs.
        QTest::newRow("search lists")
            << Operation([](AppRepository &r) -> QCoro::Task<Outcome> {
                   const auto s = co_await r.getSearchTaxonomies();
                   if (s.isSuccess() && (TempDb::contries.isEmpty() || TempDb::languages.isEmpty()
                                         || TempDb::ageRates.isEmpty()))
                       co_return Outcome{false, QStringLiteral("the search lists were not kept")};
                   co_return outcomeOf(s);
               })
            << "GET" << "/api/search_taxonomies" << "";
    }
    // Runs the row's operation and compares what the service logged, so a request that was built
    // wrongly fails even if the service tolerated it.
    void endpointsAsTheServiceReceivesThem()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        auto c = makeClient();
        // The address and the key are set directly instead of through getStartupData, so no
        // start-up request or its effects mix with the operation under test.
        m_service.pointClientAt();
        currentApiKey = m_subscriberKey;
        m_log->mark();
        const Outcome o = run(operation(*c->repo));
        QVERIFY2(o.success, qPrintable(o.message));
        const auto requests = m_log->since();
        QVERIFY(!requests.isEmpty());
        // The last entry is taken because some operations need a preparing request. Buying, for
        // example, logs the GET for the gateways and then the POST to create_payment, and only the
        // POST matches the row.
        const LoggedRequest &last = requests.last();
        QCOMPARE(last.method, method);
        QCOMPARE(last.path, path);
        QCOMPARE(last.query, query);
        QCOMPARE(last.key, QStringLiteral("Bearer+key"));
    }

    // Crosses four endpoints with six faults, giving 24 rows such as "/api/startup status false".
    // The expected texts are compared in full, so a change of wording has to be made here too.
    void failuresReachTheCallerAsDataError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // empty: any text that names the bad key "status"

        const QString invalid = QStringLiteral("پاسخ سرور نامعتبر است");
        const QString unavailable = QStringLiteral("سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید");
        const QString refused = QStringLiteral("درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید");
        // A path added here also needs its own branch in the test function, where anything unknown
        // falls through to getSearchTaxonomies.
        const QStringList paths{QStringLiteral("/api/startup"), QStringLiteral("/api/subscription/plans"),
                                QStringLiteral("/api/subscription/create_payment"),
                                QStringLiteral("/api/search_taxonomies")};
        for (const QString &p : paths) {
            const QByteArray tag = p.toUtf8();
            // The joined row name is a temporary that ends with the statement; that is enough,
            // because newRow keeps its own copy.
            QTest::newRow((tag + " status false").constData()) << p << "status-false" << unavailable;
            QTest::newRow((tag + " 422 with message").constData()) << p << "http-4xx:422" << refused;
            QTest::newRow((tag + " 502 page").constData()) << p << "http-5xx:502" << nginxPage(502, QStringLiteral("Bad Gateway"));
            // The empty text is a signal and not an expected message: it selects the looser check
            // for the word "status" in the test.
            QTest::newRow((tag + " wrong types").constData()) << p << "wrong-types" << QString();
            QTest::newRow((tag + " list body").constData()) << p << "list" << invalid;
            QTest::newRow((tag + " reset").constData()) << p << "reset" << "سرور اتصال را قطع کرد";
        }
    }
    void failuresReachTheCallerAsDataError()
    {
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The rule has the form path=fault, for example "/api/startup=http-4xx:422"; addFault
        // encodes it for the query. The result is checked because without the fault the call could
        // succeed for the wrong reason.
        QVERIFY(addFault(m_service, path + QLatin1Char('=') + fault));
        auto c = makeClient();
        m_service.pointClientAt();
        currentApiKey = m_subscriberKey;
        Outcome o;
        if (path == QLatin1String("/api/startup")) {
            o = outcomeOf(run(c->repo->getStartupData()));
        } else if (path == QLatin1String("/api/subscription/plans")) {
            o = outcomeOf(run(c->repo->getPlans()));
        } else if (path == QLatin1String("/api/subscription/create_payment")) {
            o = outcomeOf(run(c->repo->buy(1, QStringLiteral("velpay"), QString())));
        } else {
            o = outcomeOf(run(c->repo->getSearchTaxonomies()));
            // A failed answer must not leave part of the search lists behind in the shared state.
            QVERIFY(TempDb::contries.isEmpty());
        }
        QVERIFY(!o.success);
        if (message.isEmpty())
            QVERIFY2(o.message.contains(QLatin1String("status")), qPrintable(o.message));
        else
            QCOMPARE(o.message, message);
    }

    // Being offline has to be noticed before a request goes out, so the test asks for the offline
    // text and for an empty log as well.
    void offlineSendsNothing()
    {
        auto c = makeClient();
        ConnectionChecker::setOverride(false);
        m_log->mark();
        const auto startup = run(c->repo->getStartupData());
        const auto plans = run(c->repo->getPlans());
        // Switched back before the checks, because a failing QCOMPARE returns from the function at
        // once and would skip a later reset.
        ConnectionChecker::setOverride(true);
        QCOMPARE(startup.message(), ConnectionChecker::offlineMessage());
        QVERIFY(startup.isError());
        QCOMPARE(plans.message(), ConnectionChecker::offlineMessage());
        QVERIFY(plans.isError());
        QVERIFY(m_log->since().isEmpty());
    }

    // The form bodies, which the demo service's log leaves out, as a pinned fixture server received them.
    void formsAsSent()
    {
        // The fixture's certificate is self-signed, so the client is given its pin, in the
        // "sha256/" form, to connect by.
        const TestCertificate cert = makeSelfSignedCertificate();
        QVERIFY(cert.isValid());
        FixtureServer server;
        QVERIFY(server.start(cert.certificate, cert.key));
        // Set by hand because this case never calls getStartupData; the demo service's address
        // that makeClient stores stays unapplied.
        apiBaseUrl = server.baseUrl();
        apiCertificatePin = QStringLiteral("sha256/") + cert.pin;
        server.setJson(QStringLiteral("/api/subscription/create_payment"), "{\"status\":true,\"result\":{\"url\":\"https://pay.test/1\"}}");
        server.setJson(QStringLiteral("/api/report/create"), "{\"status\":true}");
        auto c = makeClient();

        const auto bought = run(c->repo->buy(3, QStringLiteral("velpay"), QString()));
        QVERIFY2(bought.isSuccess(), qPrintable(bought.message()));
        QCOMPARE(*bought.data(), QStringLiteral("https://pay.test/1"));
        const QByteArray buyBody = server.requests().last().body;
        // formField gives nullopt for a missing field and an empty value for a field sent empty,
        // so comparing optionals tells the two apart. For buy(3, "velpay", "") the body must hold
        // plan_id "3", gateway "velpay" and a discount_code of no bytes.
        QCOMPARE(formField(buyBody, "plan_id"), std::optional<QByteArray>("3"));
        QCOMPARE(formField(buyBody, "discount_code"), std::optional<QByteArray>("")); // present and empty
        QCOMPARE(formField(buyBody, "gateway"), std::optional<QByteArray>("velpay"));

        // saveReport(5, text, 1234) must arrive as department "5" and title "1234", with the
        // content as UTF-8 bytes; the non-Latin text would expose a wrong encoding.
        const auto reported = run(c->repo->saveReport(5, QStringLiteral("صدا ندارد"), 1234));
        QVERIFY2(reported.isSuccess(), qPrintable(reported.message()));
        const QByteArray reportBody = server.requests().last().body;
        QCOMPARE(server.requests().last().url.path(), QStringLiteral("/api/report/create"));
        QCOMPARE(formField(reportBody, "department"), std::optional<QByteArray>("5"));
        QCOMPARE(formField(reportBody, "content"), std::optional<QByteArray>(QStringLiteral("صدا ندارد").toUtf8()));
        QCOMPARE(formField(reportBody, "title"), std::optional<QByteArray>("1234"));

        // A payment answer without a text address fails.
        for (const QByteArray &answer : {QByteArray("{\"status\":true,\"result\":{}}"),
                                         QByteArray("{\"status\":true,\"result\":{\"url\":5}}")}) {
            // Replaces the earlier answer for this path. Both variants say status true, first with
            // no url and then with the number 5 as url, so success may not be judged by the status
            // alone; the error has to name "url".
            server.setJson(QStringLiteral("/api/subscription/create_payment"), answer);
            const auto r = run(c->repo->buy(3, QStringLiteral("velpay"), QStringLiteral("VELMORA20")));
            QVERIFY2(r.isError(), answer.constData());
            QVERIFY(r.message().contains(QLatin1String("url")));
        }
    }

    void settingsPassThroughToTheStore()
    {
        auto c = makeClient();
        using Getter = int (AppRepository::*)() const;
        using Setter = void (AppRepository::*)(int);
        // Each entry ties a repository getter and setter to the helper's getter for the same
        // setting, so the loop can compare both layers without code per setting.
        const QList<std::tuple<Getter, Setter, int (SharedPreferenceHelper::*)() const>> settings{
            {&AppRepository::getVideoSpeed, &AppRepository::setVideoSpeed, &SharedPreferenceHelper::getVideoSpeed},
            {&AppRepository::getSubTextColor, &AppRepository::setSubTextColor, &SharedPreferenceHelper::getSubTextColor},
            {&AppRepository::getSubBgColor, &AppRepository::setSubBgColor, &SharedPreferenceHelper::getSubBgColor},
            {&AppRepository::getSubFont, &AppRepository::setSubFont, &SharedPreferenceHelper::getSubFont},
            {&AppRepository::getSubSize, &AppRepository::setSubSize, &SharedPreferenceHelper::getSubSize},
            {&AppRepository::getSubMargin, &AppRepository::setSubMargin, &SharedPreferenceHelper::getSubMargin},
            {&AppRepository::getDefaultPlaybackQuality, &AppRepository::setDefaultPlaybackQuality,
             &SharedPreferenceHelper::getDefaultPlaybackQuality},
        };
        // Raised before each write, so the seven settings get 41 to 47. Distinct values reveal
        // crossed wiring: a getter bound to its neighbour's setting would return 41 where 42 was
        // just written.
        int value = 40;
        for (const auto &[get, set, stored] : settings) {
            // Compared before anything is written to this setting, so the starting values of both
            // layers have to agree too.
            QCOMPARE((c->repo.get()->*get)(), (c->prefs.*stored)());
            (c->repo.get()->*set)(++value);
            QCOMPARE((c->repo.get()->*get)(), value);
            // Reads through the helper as well, which shows that the value reached the settings
            // and isn't merely remembered by the repository.
            QCOMPARE((c->prefs.*stored)(), value);
        }
    }
};

// Runs the tests under a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc include after it is required because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestAppRepository)
#include "tst_app_repository.moc"
