// A payment from the demo service's payment page to the message: a signed-in user pays, the page
// sends the browser to a velmora link, a second start of the application hands that link to the
// running one, and the running one refreshes the subscription through the real UserRepository
// (pinned HTTPS, real watch-history database) and announces the days it now has. A cancelled
// payment's link refreshes nothing.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/user_api_service.h"
#include "net/connection_checker.h"
#include "platform/single_instance.h"
#include "platform/url_scheme_registrar.h"
#include "repository/app_repository.h"
#include "repository/user_repository.h"
#include "repository_test_support.h"
#include "utils/deep_link_handler.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One executable plays two parts here: main() either runs the test case or, when started with
// --forward-to, acts as the second instance and reports the outcome as its exit code. In the test
// process, SingleInstance::linkReceived feeds DeepLinkHandler, whose refresh callback calls the
// UserRepository of a Client, and the result is read back from TempDb. The handler is a singleton,
// so it is reset between the cancelled and the completed payment. The request log is marked just
// before each step whose network traffic is to be judged.
class NoRegistration : public UrlSchemeRegistrar
{
public:
    // Reports success and does nothing else, so the test leaves the machine's URL handlers as they
    // were.
    bool registerScheme(const QString &) override { return true; }
};

struct Client
{
    MemorySecureStore secure;
    PreferenceStore store;
    SharedPreferenceHelper prefs{&store, &secure};
    DioHelper dio;
    UserApiService userApi{&dio};
    AppApiService appApi{&dio};
    // Members are built in declaration order, whatever the constructor's list says. The DAOs below
    // call db.get() in their initializers, so db has to stay above them, and the repositories
    // below the DAOs.
    std::unique_ptr<VelmoraDatabase> db;
    WatchDao watch{db.get()};
    WatchedEpisodeDao watchedEpisodes{db.get()};
    WatchedMovieDao watchedMovies{db.get()};
    WatchingEpisodeDao watchingEpisodes{db.get()};
    UserRepository users{&userApi, &prefs, &watch, &watchedEpisodes, &watchedMovies, &watchingEpisodes};
    AppRepository app{&appApi, &prefs};

    explicit Client(const QString &folder)
        : store(folder + QStringLiteral("/prefs.json")), db(VelmoraDatabase::open(folder + QStringLiteral("/velmora.db")))
    {
    }
};

// Presses a button of the payment page; the velmora address it redirects to.
QString pressPaymentButton(const QString &pageUrl, const QString &button)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(pageUrl + QLatin1Char('/') + button));
    // The redirect leads to a velmora address, which is no web page to fetch. Manual handling ends
    // the request at the redirect itself, with its Location header still readable.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A reply without this header gives an empty string, which then fails the caller's prefix
    // check.
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return location;
}

// Returns the second process's own code, 0 when the link was taken and 3 when it was not, or -1
// when it crashed or did not finish within 60 seconds.
int forwardInSecondProcess(const QString &serverName, const QString &link)
{
    // The event loop keeps running meanwhile, so that this process's listener can answer.
    QProcess second;
    // Created before the start, so that even a very quick exit is counted.
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--forward-to"), serverName, link});
    if (!finished.wait(60000))
        return -1;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

} // namespace

class TestPaymentLink : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        TempDb::resetForTesting();
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
    }

    void cleanupTestCase()
    {
        // The refresh callback given to the singleton captured a Client local to the test
        // function, so the handler is not left set up once the tests are over.
        DeepLinkHandler::instance().resetForTesting();
        ConnectionChecker::setOverride(std::nullopt);
    }

    void paymentReachesTheRunningInstance()
    {
        Client client(m_dir.path());
        RequestLog log(m_service.requestLogPath());
        const auto login = QCoro::waitFor(client.users.loginWithUsername(QStringLiteral("guest"),
                                                                         QStringLiteral("velmora1234")));
        QVERIFY2(login.isSuccess(), qPrintable(login.message()));
        QVERIFY(TempDb::isLoggedIn().value());
        // The account starts without a subscription, so the one found at the end must come from
        // the payment.
        QVERIFY(!TempDb::vipInfo().value().haveVip());

        // The running instance: the handler behind the single-instance listener.
        DeepLinkHandler &handler = DeepLinkHandler::instance();
        handler.setSchemeRegistrar(std::make_shared<NoRegistration>());
        handler.setRefreshUserData([&client]() { return client.users.refreshUserData(); });
        QStringList messages;
        // Connected once for both payments: the later reset of the handler leaves this connection
        // in place.
        connect(&handler, &DeepLinkHandler::message, this, [&messages](const QString &t) { messages << t; });
        handler.init();
        // The process id keeps test runs side by side from reaching each other's listener.
        const QString name = QStringLiteral("velmora-test-pay-%1").arg(QCoreApplication::applicationPid());
        SingleInstance running(name);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::linkReceived, &handler, &DeepLinkHandler::handleLink);
        QSignalSpy received(&running, &SingleInstance::linkReceived);

        const auto plans = QCoro::waitFor(client.app.getPlans());
        const auto gateways = QCoro::waitFor(client.app.getGateways());
        QVERIFY(plans.isSuccess() && !plans.data()->isEmpty());
        QVERIFY(gateways.isSuccess() && !gateways.data()->isEmpty());
        const Plan plan = plans.data()->first();
        const QString gateway = gateways.data()->first().slug();

        // A cancelled payment: its link reaches the instance and refreshes nothing.
        const auto cancelPage = QCoro::waitFor(client.app.buy(plan.id(), gateway, QString()));
        QVERIFY(cancelPage.isSuccess());
        const QString cancelLink = pressPaymentButton(*cancelPage.data(), QStringLiteral("cancel"));
        QVERIFY2(cancelLink.startsWith(QLatin1String("velmora://payment/cancel")), qPrintable(cancelLink));
        // Ready before the link arrives, so a refresh would not be held back and the empty log
        // below means that none was asked for.
        handler.markReady();
        // Leaves the login, the plan and gateway lists and the purchase request out of the count.
        log.mark();
        QCOMPARE(forwardInSecondProcess(name, cancelLink), 0);
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(messages.isEmpty());
        QVERIFY(!handler.isPaymentPending());
        QVERIFY(log.since().isEmpty());

        // A completed payment, forwarded while the main window is not ready yet (a fresh start):
        // the message comes once it is.
        handler.resetForTesting();
        // Registrar and callback are set again after the reset, before init(). Without markReady()
        // the handler now stands as in a fresh start.
        handler.setSchemeRegistrar(std::make_shared<NoRegistration>());
        handler.setRefreshUserData([&client]() { return client.users.refreshUserData(); });
        handler.init();
        const auto payPage = QCoro::waitFor(client.app.buy(plan.id(), gateway, QString()));
        QVERIFY(payPage.isSuccess());
        const QString payLink = pressPaymentButton(*payPage.data(), QStringLiteral("pay"));
        QVERIFY2(payLink.startsWith(QLatin1String("velmora://payment.verify?")), qPrintable(payLink));
        QCOMPARE(forwardInSecondProcess(name, payLink), 0);
        // The listener and its spy were not reset, so the count goes on from the cancelled link:
        // 1, then 2.
        QTRY_COMPARE(received.count(), 2);
        QVERIFY(handler.isPaymentPending());
        QVERIFY(messages.isEmpty());

        // Marked before markReady(), because that call releases the pending payment and starts the
        // refresh.
        log.mark();
        handler.markReady();
        QTRY_COMPARE(messages.size(), 1);
        const VipInfo vip = TempDb::vipInfo().value();
        QVERIFY(vip.haveVip());
        // A range, since part of a day may already have gone: for a 30-day plan, both 29 and 30
        // pass.
        QVERIFY(vip.days() >= 1 && vip.days() <= plan.days());
        QCOMPARE(messages.first(), DeepLinkHandler::activatedMessage(vip.days()));
        // The line above compares with the application's own formatter. This one checks the
        // wording independently, so an error in the formatter cannot hide.
        QVERIFY(messages.first().contains(QStringLiteral(" · %1 روز").arg(vip.days())));
        // One refresh: the account's profile was read once.
        const auto requests = log.since();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QStringLiteral("GET"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before Qt Test sees the arguments, as it would not know this option. Program, option
    // and server name make three; mid(3) below passes on what follows, here the single link.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--forward-to")) {
        SingleInstance instance(args.at(2));
        const bool taken = QCoro::waitFor(instance.forwardToRunning(SingleInstance::linksFromArguments(args.mid(3))));
        // 3 differs from the -1 that the parent uses for a crash or timeout, so a failed
        // comparison shows which of them happened.
        return taken ? 0 : 3;
    }
    TestPaymentLink test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_payment_link.moc"
