// The sign-in state holder and the sign-in screen's controller against the running demo service:
// each method with its checks, the messages of the service, the device limit met and resolved
// (one device and every device) for every method, the resend countdown, password recovery, the QR
// channel, and the faults of an abandoned device-limit loop, a sign-in whose profile fails and a
// QR token arriving while a sign-in runs. Nothing typed and no key may reach a log line.

#include "auth/auth_bloc.h"
#include "auth/auth_screen_controller.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"
#include "net/connection_checker.h"
#include "net/google_auth.h"
#include "net/socket_helper.h"
#include "repository/user_repository.h"
#include "repository_test_support.h"
#include "test_browser.h"

#include <QDir>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// The password of the demo accounts used here: loginElsewhere signs in both guest and subscriber
// with it. initTestCase also adds it to the texts that must not show up in a log line.
const QString kPassword = QStringLiteral("velmora1234");
// Phone and email have to belong to the account guest. deviceLimitLoop fills the limit of guest
// and then expects a sign-in by SMS code or by Google to meet that same limit.
const QString kGuestPhone = QStringLiteral("09120000002");
const QString kGuestEmail = QStringLiteral("guest@velmora.test");

// Points at the test object's line list while lines are collected. Null switches the collecting
// off, and capture then only passes messages on.
QStringList *g_log = nullptr;
QtMessageHandler g_previous = nullptr;
// Stands in front of the handler that was installed before it: each message is first recorded,
// then handed on, so the normal test output stays visible.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_log)
        g_log->append(message);
    if (g_previous)
        g_previous(type, context, message);
}

// Turns an asynchronous call into a blocking one. QCoro::waitFor spins an event loop until the
// task ends, so timers and signals of other objects keep being served in the meantime.
template <typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One application: its stores, its database, its repository and a sign-in screen.
struct Client
{
    // The order of the members is the order of construction, and later ones take the addresses of
    // earlier ones: prefs needs store and secure, the DAOs call db.get(), and repo needs all of
    // them. Moving db below a DAO would hand that DAO a pointer read too early.
    MemorySecureStore secure;
    PreferenceStore store;
    SharedPreferenceHelper prefs{&store, &secure};
    DioHelper dio;
    UserApiService api{&dio};
    std::unique_ptr<VelmoraDatabase> db;
    WatchDao watch{db.get()};
    WatchedEpisodeDao watchedEpisodes{db.get()};
    WatchedMovieDao watchedMovies{db.get()};
    WatchingEpisodeDao watchingEpisodes{db.get()};
    UserRepository repo{&api, &prefs, &watch, &watchedEpisodes, &watchedMovies, &watchingEpisodes};
    // Not owned here: the constructor makes the screen its parent, so the pointer dangles once
    // screen has been reset.
    AuthBloc *bloc = nullptr;
    std::unique_ptr<AuthScreenController> screen;
    // The states in the order they were signalled since construction. An empty list therefore
    // means that the bloc has signalled nothing, which several tests check for.
    QList<AuthState> states;

    Client(const QString &folder, GoogleSignIn *google)
        : store(folder + QStringLiteral("/prefs.json"))
        , db(VelmoraDatabase::open(folder + QStringLiteral("/velmora.db")))
    {
        // Made without a parent, because the screen that will own it needs the bloc in its own
        // constructor. Ownership passes with setParent below.
        bloc = new AuthBloc(&repo);
        // Before the screen's own reaction, which may start the next request at once.
        QObject::connect(bloc, &BlocBase::stateChanged, bloc, [this] { states << bloc->state(); });
        // The screen comes after the recording connection: Qt calls directly connected slots in
        // the order of connection, so a state is in the list before the screen can react to it.
        screen = std::make_unique<AuthScreenController>(bloc, google);
        bloc->setParent(screen.get());
    }

    QList<AuthState::Kind> kinds() const
    {
        QList<AuthState::Kind> out;
        for (const AuthState &s : states)
            out << s.kind();
        return out;
    }
    // An empty list counts as AuthInitial, since the state the bloc starts in is not signalled and
    // so not recorded.
    AuthState::Kind lastKind() const { return states.isEmpty() ? AuthState::Kind::AuthInitial : states.last().kind(); }
    QString lastMessage() const { return states.isEmpty() ? QString() : states.last().message(); }
    // Waits until the holder shows `kind`; false after the time-out.
    bool waitFor(AuthState::Kind kind, int ms = 20000)
    {
        // Looks at the last state every 20 ms. A state that is replaced between two looks is
        // missed, which is why passing ones such as AuthDeviceDeleted are looked up in kinds()
        // instead.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // The state alone is not enough: the bloc must also have finished its work, or a test
            // would go on while the handler still runs. A matching state left by an earlier
            // request passes at once when nothing runs, so the new request has to be under way
            // before this is called.
            if (lastKind() == kind && !bloc->isRunning())
                return true;
            QTest::qWait(20);
        }
        return false;
    }
};

using K = AuthState::Kind;
using Action = std::function<void(AuthScreenController &)>;
} // namespace

// Lets a std::function be a column of a test table, as addColumn and QFETCH go through QVariant.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Action)

class TestAuthBloc : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    // mark() sets the starting point and since() gives the requests the service has logged after
    // it, so a test can look at its own requests alone.
    std::unique_ptr<RequestLog> m_log;
    // Counts up over the whole run, so that each client gets a folder of its own.
    int m_clients = 0;
    QStringList m_logLines;
    QStringList m_secrets; // texts that must never show up in a log line
    // Plays the user's browser. With follow set to false it does not complete the Google sign-in,
    // so only the time limit ends it.
    TestBrowser m_browser;
    // One object shared by all clients. A test that changes its time limit has to put it back, or
    // the following tests run with the changed one.
    std::unique_ptr<GoogleSignIn> m_google;

    // A new folder per client means that no preferences and no database carry over from an earlier
    // test or data row.
    std::unique_ptr<Client> makeClient()
    {
        const QString folder = m_dir.filePath(QStringLiteral("client%1").arg(++m_clients));
        QDir().mkpath(folder);
        return std::make_unique<Client>(folder, m_google.get());
    }

    // A sign-in of the account on another device, made apart from the client's key.
    ApiResponse<AuthResponse> loginElsewhere(const QString &account, const QString &model)
    {
        // The key is a global that the requests use, so it is put aside, emptied for a sign-in
        // without a session, and put back afterwards. The new key is found only in the returned
        // answer; callers that want to act as that device set it themselves.
        const QString before = currentApiKey;
        DioHelper dio;
        UserApiService api(&dio);
        currentApiKey.clear();
        auto login = run(api.login(account, kPassword, model, QStringLiteral("1.0.0")));
        currentApiKey = before;
        return login;
    }

    // Signs every session of the account out (a pending one serves for that too).
    void resetDevices(const QString &account)
    {
        // This works for an account at its limit too, because that answer also carries a key, and
        // the key is enough to remove devices.
        const auto login = loginElsewhere(account, QStringLiteral("Cleaner"));
        QVERIFY(login.status && login.result);
        const QString before = currentApiKey;
        // The removal has to go out as the account being cleaned, so its key is current just for
        // this one request.
        currentApiKey = login.result->apiKey();
        DioHelper dio;
        UserApiService api(&dio);
        // Position -1 means every device, the same value the screen passes on for that choice in
        // deviceLimitLoop.
        QVERIFY(run(api.deleteDevice(-1)).status);
        currentApiKey = before;
    }

    // Signs the account in on other devices until it is at its limit; their keys.
    QStringList fillToLimit(const QString &account)
    {
        // Starting from no sessions makes the number of keys equal to the limit, whatever earlier
        // tests left behind.
        resetDevices(account);
        QStringList keys;
        // The loop normally ends at the first answer that reports the limit; six is only an upper
        // bound. With a limit of three, passes 0, 1 and 2 each give a key, pass 3 is refused, and
        // three keys are returned.
        for (int i = 0; i < 6; ++i) {
            const auto login = loginElsewhere(account, QStringLiteral("Phone %1").arg(i));
            if (!login.status || !login.result || login.result->deviceLimit())
                break;
            keys << login.result->apiKey();
        }
        m_secrets << keys;
        return keys;
    }

    // One more session of the account, as another device; its key.
    QString otherDevice(const QString &account)
    {
        const auto login = loginElsewhere(account, QStringLiteral("Tablet"));
        // A failed sign-in or one at the limit gives an empty key. It still goes into m_secrets,
        // where the length check of nothingSecretReachesTheLog skips it.
        const QString key = login.status && login.result && !login.result->deviceLimit() ? login.result->apiKey() : QString();
        m_secrets << key;
        return key;
    }

    // The account's signed-in devices.
    int deviceCount(const QString &account)
    {
        // Counting needs a key, so the counter signs in itself and may add one session to the
        // number it is about to read.
        const auto login = loginElsewhere(account, QStringLiteral("Counter"));
        // -1 marks a count that could not be made, so it cannot be taken for an account without
        // devices.
        if (!login.status || !login.result)
            return -1;
        const QString before = currentApiKey;
        currentApiKey = login.result->apiKey();
        DioHelper dio;
        UserApiService api(&dio);
        const auto devices = run(api.getDevices());
        int count = devices.status && devices.result ? int(devices.result->size()) : -1;
        // Only a counter that really got a session is taken off again. With one device left the
        // list shows 2, count becomes 1, and position 1, the counter's own, is removed. With three
        // devices the counter is refused at the limit, the list shows 3, and 3 is returned
        // unchanged.
        if (count > 0 && !login.result->deviceLimit()) {
            --count; // the counter itself, listed last, goes again
            run(api.deleteDevice(count));
        }
        currentApiKey = before;
        return count;
    }

    // Reads the code for this phone from the demo service's control interface, in place of the
    // SMS. Any answer other than 200 gives an empty string. The code is noted as a secret, and
    // otpCountdown calls this for that effect alone.
    QString lastOtp(const QString &phone)
    {
        QByteArray body;
        if (controlRequest(m_service, "GET", QStringLiteral("/control/otp?phone=") + phone, &body) != 200)
            return {};
        const QString code = QJsonDocument::fromJson(body).object().value(u"code").toString();
        m_secrets << code;
        return code;
    }

    // A signed-in device confirms the QR code: the service then sends the sign-in token.
    bool confirmQr(const QString &key, const QString &code)
    {
        // A plain request with the key in its own header, so currentApiKey stays untouched while
        // the client under test is in the middle of its sign-in.
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(m_service.apiBase() + QStringLiteral("/api/tv-remote-login")));
        request.setRawHeader("VELMORA-API-KEY", (QStringLiteral("Bearer ") + key).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = nam.post(request, QByteArray("token=") + QUrl::toPercentEncoding(code));
        reply->ignoreSslErrors();
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished will not signal again, so it is checked before
        // waiting. Without an answer in ten seconds the confirmation counts as failed.
        if (!reply->isFinished() && !finished.wait(10000))
            return false;
        // The status field of the JSON body decides, not the HTTP code. A body that is not JSON
        // gives an empty object and therefore false.
        const bool ok = QJsonDocument::fromJson(reply->readAll()).object().value(u"status").toBool();
        reply->deleteLater();
        return ok;
    }

    // Starts the sign-in of one method as the screen does; `method`: password, otp, google, token.
    void startSignIn(Client &c, const QString &method, const QStringList &otherKeys)
    {
        // Returns once the sign-in is under way; the caller waits for its outcome. A failed check
        // in here only leaves this helper, not the test that called it.
        AuthScreenController &s = *c.screen;
        if (method == QLatin1String("password")) {
            s.setProperty("username", QStringLiteral("guest"));
            // The two leading blanks are on purpose: loginElsewhere uses the password without
            // them, so this sign-in succeeds only if they are trimmed on the way.
            s.setProperty("password", QStringLiteral("  ") + kPassword);
            s.submitLogin();
        } else if (method == QLatin1String("otp")) {
            s.selectMobileMethod();
            s.setProperty("mobile", kGuestPhone);
            s.submitSendOtp();
            // The code exists only after the service has answered the first request, so the second
            // step has to wait for this state.
            QVERIFY(c.waitFor(K::AuthOtpSent));
            const QString code = lastOtp(kGuestPhone);
            QCOMPARE(code.size(), 6);
            s.otpEdited(0, code); // pasted: spread over the boxes, then submitted
        } else if (method == QLatin1String("google")) {
            // Tells the demo service which Google account will approve. It has to come before the
            // sign-in, which opens the browser.
            QCOMPARE(controlRequest(m_service, "POST", QStringLiteral("/control/google?email=") + kGuestEmail), 200);
            s.signInWithGoogle();
        } else {
            s.start();
            // The login code comes from the service over the socket, so it is not there yet when
            // start() returns.
            QTRY_VERIFY_WITH_TIMEOUT(!s.loginCode().isEmpty(), 15000);
            if (otherKeys.isEmpty()) {
                // At its limit the account's own devices cannot confirm: the service's control call does.
                QByteArray body;
                QCOMPARE(controlRequest(m_service, "POST", QStringLiteral("/control/socket/confirm?username=guest&code=") + s.loginCode(), &body), 200);
                QVERIFY(QJsonDocument::fromJson(body).object().value(u"confirmed").toBool());
            } else {
                QVERIFY(confirmQr(otherKeys.first(), s.loginCode()));
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        // Created only after the service has started, since the service gives the path of its
        // request log.
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());
        GoogleAuthConfig config = GoogleAuthConfig::fromBuild();
        // Both Google addresses are turned to the demo service, so the sign-in runs its full
        // course without reaching Google.
        config.authorizationUrl = QUrl(m_service.linkUrl() + QStringLiteral("/oauth/authorize"));
        config.tokenUrl = QUrl(m_service.linkUrl() + QStringLiteral("/oauth/token"));
        m_google = std::make_unique<GoogleSignIn>(config, m_browser.opener());
        m_secrets << kPassword;
        // Switches on every velmora category, debug lines included, so the final search for
        // secrets also covers lines that are normally filtered out.
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*=true"));
        // Set before the handler is installed, so that no message passes through capture
        // unrecorded.
        g_log = &m_logLines;
        g_previous = qInstallMessageHandler(capture);
    }

    void init()
    {
        // QtTest calls init before every data row, not just before every test function. The
        // database state and the three globals below are shared by the whole process and would
        // otherwise leak from row to row.
        TempDb::resetForTesting();
        currentApiKey.clear();
        currentUsername.clear();
        currentAvatar.clear();
        // Faults go before resetDevices, which itself signs in and removes devices and would fail
        // on a leftover one.
        clearFaults(m_service);
        ConnectionChecker::setOverride(true);
        // Also puts back socketUrl, which qrWaitsWithoutAConnection overwrites. It has to come
        // before resetDevices, the first request of each row.
        m_service.pointClientAt();
        // Only guest is cleaned here. A test that uses another account has to reset it itself, as
        // qrTokenIgnoredWhileSignInRuns does for subscriber.
        resetDevices(QStringLiteral("guest"));
        // Comes last, so that the requests of the cleaning above do not count as requests of the
        // test.
        m_log->mark();
    }

    void cleanup()
    {
        // The socket connection is shared through SocketHelper and not held by a client, so it is
        // closed here even when a test ends early.
        SocketHelper::disconnect();
        clearFaults(m_service);
    }

    // --- Checks: a failed one is one AuthError, nothing sent ---

    void checksSendNothing_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("message");
        // The helpers return an action instead of acting, because the table is filled before any
        // client or controller exists.
        auto login = [](QString u, QString p) {
            return Action([u, p](AuthScreenController &s) {
                s.setProperty("username", u);
                s.setProperty("password", p);
                s.submitLogin();
            });
        };
        // Hands the event straight to the bloc, past the screen. The recovery row with blanks
        // needs this: the screen drops a blank address itself, as forgotPassword shows, and the
        // bloc's own check would not be reached.
        auto bloc = [](auto event) { return Action([event](AuthScreenController &s) { s.authBloc()->add(event); }); };
        auto signUp = [](QString email, QString user, QString mobile) {
            return Action([=](AuthScreenController &s) {
                s.setProperty("signupEmail", email);
                s.setProperty("signupUsername", user);
                s.setProperty("signupPassword", QStringLiteral("secret-1234"));
                s.setProperty("signupMobile", mobile);
                // The terms are accepted here, because without them the screen stops silently and
                // the field checks would not run.
                s.toggleTerms();
                s.submitRegister();
            });
        };
        const QString credentials = AuthBloc::missingCredentialsMessage();
        const QString phone = AuthBloc::invalidPhoneMessage();
        QTest::newRow("username empty") << login({}, kPassword) << credentials;
        QTest::newRow("password only blanks") << login(QStringLiteral("guest"), QStringLiteral("   ")) << credentials;
        QTest::newRow("token empty") << bloc(AuthLoginWithTokenEvent{QStringLiteral(" ")}) << QStringLiteral("کد ورود نامعتبر است");
        QTest::newRow("google token empty") << bloc(AuthLoginWithGoogleEvent{}) << QStringLiteral("دریافت توکن گوگل ناموفق بود");
        // Persian digits are digits to Unicode and to QChar::isDigit, so this row fails if the
        // check takes any digit instead of 0 to 9 alone.
        QTest::newRow("mobile in Persian digits") << bloc(AuthSendOtpEvent{QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹")}) << phone;
        // One digit short: an accepted number such as 09120000002 has eleven.
        QTest::newRow("mobile of ten digits") << bloc(AuthSendOtpEvent{QStringLiteral("0912345678")}) << phone;
        QTest::newRow("mobile with country code") << bloc(AuthSendOtpEvent{QStringLiteral("+989123456789")}) << phone;
        QTest::newRow("code of five digits") << bloc(AuthVerifyOtpEvent{kGuestPhone, QStringLiteral("12345")})
                                             << QStringLiteral("کد تأیید باید ۶ رقم باشد");
        QTest::newRow("code in Persian digits") << bloc(AuthVerifyOtpEvent{kGuestPhone, QStringLiteral("۱۲۳۴۵۶")})
                                                << QStringLiteral("کد تأیید باید ۶ رقم باشد");
        QTest::newRow("sign-up without username") << signUp(QStringLiteral("new@velmora.test"), QStringLiteral(" "), {})
                                                  << QStringLiteral("نام کاربری را وارد کنید");
        QTest::newRow("sign-up without email") << signUp({}, QStringLiteral("newcomer"), {}) << QStringLiteral("ایمیل را وارد کنید");
        // The address has an @ but no dot in its domain, and that is already refused.
        QTest::newRow("sign-up with a bad email") << signUp(QStringLiteral("new@velmora"), QStringLiteral("newcomer"), {})
                                                  << QStringLiteral("ایمیل معتبر نیست");
        // The mobile may be left out at sign-up, but one that is given has to pass the same check
        // as for the SMS code, with the same message.
        QTest::newRow("sign-up with a bad mobile") << signUp(QStringLiteral("new@velmora.test"), QStringLiteral("newcomer"), QStringLiteral("0912"))
                                                   << phone;
        QTest::newRow("recovery without email") << bloc(AuthForgotPasswordEvent{QStringLiteral("  ")}) << QStringLiteral("ایمیل را وارد کنید");
        QTest::newRow("recovery with a bad email") << bloc(AuthForgotPasswordEvent{QStringLiteral("a b@c.d")})
                                                   << QStringLiteral("ایمیل معتبر نیست");
    }
    void checksSendNothing()
    {
        QFETCH(Action, action);
        QFETCH(QString, message);
        auto c = makeClient();
        QSignalSpy snackbars(c->screen.get(), &AuthScreenController::snackbarRequested);
        action(*c->screen);
        // Compared without waiting: the check has to fail within the call itself, and AuthError
        // has to be the only state, with no AuthLoading before it.
        QCOMPARE(c->kinds(), QList<K>{K::AuthError});
        QCOMPARE(c->lastMessage(), message);
        QCOMPARE(snackbars.size(), 1);
        QCOMPARE(snackbars[0][0].toString(), message);
        QVERIFY(!c->screen->loadingShown());
        // Gives a request sent by mistake the time to reach the service's log before the log is
        // found empty.
        QTest::qWait(100);
        QVERIFY(m_log->since().isEmpty());
    }

    void registerWithoutTermsDoesNothing()
    {
        auto c = makeClient();
        c->screen->setProperty("signupEmail", QStringLiteral("terms@velmora.test"));
        c->screen->setProperty("signupUsername", QStringLiteral("terms"));
        c->screen->submitRegister();
        // Not even an AuthError, unlike the failed checks above: the screen stops before the bloc
        // signals anything.
        QVERIFY(c->states.isEmpty());
    }

    // --- Each method signs in ---

    void methodsSignIn_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("password") << "password";
        QTest::newRow("code by SMS") << "otp";
        QTest::newRow("google") << "google";
        QTest::newRow("QR token") << "token";
    }
    void methodsSignIn()
    {
        QFETCH(QString, method);
        // The QR code is confirmed by another signed-in device of the account.
        QStringList confirmers;
        // The confirming device signs in before the client is made. It takes one place of the
        // three, so the client still fits below the limit.
        if (method == QLatin1String("token"))
            confirmers << otherDevice(QStringLiteral("guest"));
        auto c = makeClient();
        // The spy has to exist before the sign-in starts, as navigation is signalled only once.
        QSignalSpy navigate(c->screen.get(), &AuthScreenController::navigateRequested);
        startSignIn(*c, method, confirmers);
        QVERIFY2(c->waitFor(K::AuthSuccess), qPrintable(c->lastMessage()));
        QVERIFY(TempDb::isLoggedIn().value());
        QVERIFY(!currentApiKey.isEmpty());
        // The key in use and the stored one must agree, or the next start of the application would
        // go on with another session.
        QCOMPARE(c->prefs.getApiKey(), currentApiKey);
        m_secrets << currentApiKey;
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(navigate[0][0].toString(), QStringLiteral("/main"));
        QVERIFY(!c->screen->loadingShown());
        // One loading state per request, each followed by exactly one answer.
        const QList<K> kinds = c->kinds();
        // The SMS code takes two requests, one to send it and one to verify it; the other methods
        // take one.
        QCOMPARE(kinds.count(K::AuthLoading), method == QLatin1String("otp") ? 2 : 1);
        QCOMPARE(kinds.last(), K::AuthSuccess);
    }

    void signUpWithAndWithoutMobile_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::newRow("with mobile") << "09127777001";
        QTest::newRow("without mobile") << "";
    }
    void signUpWithAndWithoutMobile()
    {
        QFETCH(QString, mobile);
        auto c = makeClient();
        // Both rows run against the same service, which keeps the accounts it registers, so each
        // row needs its own name and email.
        const QString name = mobile.isEmpty() ? QStringLiteral("newcomer_a") : QStringLiteral("newcomer_b");
        c->screen->setProperty("signupUsername", name);
        // The leading blank has to be trimmed, or the address would not pass as a valid one.
        c->screen->setProperty("signupEmail", QStringLiteral(" ") + name + QStringLiteral("@velmora.test"));
        c->screen->setProperty("signupPassword", QStringLiteral("secret-1234"));
        c->screen->setProperty("signupMobile", mobile);
        m_secrets << QStringLiteral("secret-1234");
        c->screen->selectSignUpTab();
        // Choosing the sign-up tab folds the QR panel away.
        QVERIFY(!c->screen->qrExpanded());
        c->screen->toggleTerms();
        c->screen->submitRegister();
        QVERIFY2(c->waitFor(K::AuthSuccess), qPrintable(c->lastMessage()));
        QVERIFY(TempDb::isLoggedIn().value());
        m_secrets << currentApiKey;
        QCOMPARE(currentUsername, name);
    }

    // --- The service's messages ---

    void serviceMessages_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        auto login = Action([](AuthScreenController &s) {
            s.setProperty("username", QStringLiteral("guest"));
            s.setProperty("password", QStringLiteral("wrong-password"));
            s.submitLogin();
        });
        auto sendOtp = Action([](AuthScreenController &s) {
            s.setProperty("mobile", QStringLiteral("09120000002"));
            s.submitSendOtp();
        });
        auto recover = Action([](AuthScreenController &s) { s.submitForgotPassword(QStringLiteral("guest@velmora.test")); });
        const QString blanks = QStringLiteral("درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید");
        // No fault and no expected text: the wording is left to the service, and only the general
        // rules below are checked, a message that is neither empty nor padded with blanks.
        QTest::newRow("wrong password") << login << QString() << QString();
        // The fault makes the service refuse the request with 422. The expected text has no blanks
        // at its ends, so it shows that the message is trimmed.
        QTest::newRow("code refused, message with blanks") << sendOtp << QStringLiteral("/api/send-otp=http-4xx:422") << blanks;
        QTest::newRow("recovery refused, message with blanks") << recover << QStringLiteral("/api/forget=http-4xx:422") << blanks;
    }
    void serviceMessages()
    {
        QFETCH(Action, action);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        m_secrets << QStringLiteral("wrong-password");
        if (!fault.isEmpty())
            QVERIFY(addFault(m_service, fault));
        auto c = makeClient();
        action(*c->screen);
        QVERIFY(c->waitFor(K::AuthError));
        QVERIFY(!c->lastMessage().isEmpty());
        // A text equal to its own trimmed form has no blanks at either end.
        QCOMPARE(c->lastMessage(), c->lastMessage().trimmed());
        if (!message.isEmpty())
            QCOMPARE(c->lastMessage(), message);
        QVERIFY(!TempDb::isLoggedIn().value());
    }

    void fallbackMessage()
    {
        // Blank and null input both give the general error text; anything else is passed on
        // without the white space around it, line break included.
        QCOMPARE(AuthBloc::fallbackMessage(QStringLiteral("  ")), QStringLiteral("خطایی رخ داده است"));
        QCOMPARE(AuthBloc::fallbackMessage(QString()), QStringLiteral("خطایی رخ داده است"));
        QCOMPARE(AuthBloc::fallbackMessage(QStringLiteral(" پیام \n")), QStringLiteral("پیام"));
    }

    // --- Google failures: snackbars of the screen, never a state of the holder ---

    void googleFailures_data()
    {
        QTest::addColumn<QString>("fault");  // empty: the user never acts in the browser
        QTest::addColumn<QString>("message"); // empty: nothing is shown
        QTest::newRow("abandoned in the browser") << QString() << QString();
        QTest::newRow("token endpoint failing") << QStringLiteral("/oauth/token=http-5xx:503") << QStringLiteral("ورود با گوگل ناموفق بود");
    }
    void googleFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (fault.isEmpty()) {
            // With a browser that does not follow, nothing but the time limit can end the attempt,
            // so it is cut to 300 ms.
            m_browser.follow = false;
            m_google->setTimeLimitForTesting(std::chrono::milliseconds(300));
        } else {
            QVERIFY(addFault(m_service, fault));
        }
        auto c = makeClient();
        QSignalSpy snackbars(c->screen.get(), &AuthScreenController::snackbarRequested);
        c->screen->signInWithGoogle();
        // The busy flag is set within the call, so a second click cannot slip in before the
        // browser opens.
        QVERIFY(c->screen->googleBusy());
        c->screen->signInWithGoogle(); // a second one while the browser is open: nothing
        QTRY_VERIFY_WITH_TIMEOUT(!c->screen->googleBusy(), 15000);
        // The browser, the time limit and the faults are put back before the checks, because the
        // second sign-in below needs them and the first two are shared with later tests.
        m_browser.follow = true;
        m_google->setTimeLimitForTesting(GoogleSignIn::kTimeLimit);
        clearFaults(m_service);
        // The attempt ends before the bloc is given a token, so the bloc has nothing to signal and
        // the screen alone reports the failure.
        QVERIFY(c->states.isEmpty());
        QCOMPARE(snackbars.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(snackbars[0][0].toString(), message);
        // It can be started again, and then signs in.
        QCOMPARE(controlRequest(m_service, "POST", QStringLiteral("/control/google?email=") + kGuestEmail), 200);
        c->screen->signInWithGoogle();
        QVERIFY2(c->waitFor(K::AuthSuccess), qPrintable(c->lastMessage()));
        m_secrets << currentApiKey;
    }

    // --- Password recovery ---

    void forgotPassword()
    {
        auto c = makeClient();
        c->screen->submitForgotPassword(QStringLiteral("   "));
        QVERIFY(c->states.isEmpty()); // the dialog's empty result sends nothing
        c->screen->submitForgotPassword(QStringLiteral(" guest@velmora.test "));
        QVERIFY(c->waitFor(K::AuthForgotPasswordSent));
        QVERIFY(!c->lastMessage().trimmed().isEmpty());
        const auto requests = m_log->since();
        // Exactly one request since init, which also shows that the blank address above sent
        // nothing.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/api/forget"));
    }

    // --- The resend countdown ---

    void otpCountdown()
    {
        auto c = makeClient();
        AuthScreenController &s = *c->screen;
        // At 5 ms a tick the 120 steps take about 0.6 s instead of two minutes.
        s.setTickIntervalForTesting(5);
        s.selectMobileMethod();
        s.setProperty("mobile", QStringLiteral(" 09120000002 "));
        s.submitSendOtp();
        QVERIFY(c->waitFor(K::AuthOtpSent));
        // The number was typed with blanks around it. The state, the sent-to text and the input
        // field all have to hold the trimmed form.
        QCOMPARE(c->states.last().mobile(), kGuestPhone);
        QVERIFY(s.otpSent());
        QCOMPARE(s.sentTo(), kGuestPhone);
        QCOMPARE(s.property("mobile").toString(), kGuestPhone);
        // Not compared with 120: waitFor looks every 20 ms, and at 5 ms a tick several steps may
        // be gone by then.
        QVERIFY(s.secondsLeft() > 100);
        QVERIFY(s.resendLabel().startsWith(QStringLiteral("ارسال دوباره کد (0")));
        lastOtp(kGuestPhone);
        // Within the countdown a second request does nothing.
        m_log->mark();
        const int statesBefore = int(c->states.size());
        s.submitSendOtp();
        // The refused request must leave no trace, neither a state nor, further down, a line in
        // the request log.
        QCOMPARE(int(c->states.size()), statesBefore);
        QTRY_COMPARE_WITH_TIMEOUT(s.secondsLeft(), 0, 10000);
        QVERIFY(!s.countdownRunning());
        QCOMPARE(s.resendLabel(), QStringLiteral("ارسال دوباره کد"));
        QVERIFY(m_log->since().isEmpty());
        // At 0 it is accepted, and the countdown starts again from 120.
        s.setTickIntervalForTesting(1000);
        s.submitSendOtp();
        QVERIFY(c->waitFor(K::AuthOtpSent));
        QCOMPARE(s.secondsLeft(), 120);
        // Counted from the mark before the refused attempt, so this is the accepted request alone.
        QCOMPARE(m_log->since().size(), 1);
        lastOtp(kGuestPhone);
        // Switching to the username method forgets the code; the countdown goes on.
        s.otpEdited(0, QStringLiteral("12"));
        s.selectUsernameMethod();
        s.selectMobileMethod();
        QVERIFY(!s.otpSent());
        QCOMPARE(s.otpDigits(), QStringList(6, QString()));
        // The countdown has to survive the change of method; otherwise switching there and back
        // would get around the waiting time.
        QVERIFY(s.secondsLeft() > 0);
    }

    // --- The device limit, resolved with one device or every device, for every method ---

    void deviceLimitLoop_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("position");
        // Four methods with two choices each give eight rows.
        for (const char *method : {"password", "otp", "google", "token"}) {
            QTest::addRow("%s, first device", method) << QString::fromLatin1(method) << 0;
            QTest::addRow("%s, every device", method) << QString::fromLatin1(method) << -1;
        }
    }
    void deviceLimitLoop()
    {
        QFETCH(QString, method);
        QFETCH(int, position);
        const QStringList others = fillToLimit(QStringLiteral("guest"));
        // Fixes the limit of the demo service at three. The other sizes in this test and the final
        // count rest on it.
        QCOMPARE(others.size(), 3);
        auto c = makeClient();
        QSignalSpy devicesRequested(c->screen.get(), &AuthScreenController::devicesRequested);
        // Without other keys the QR method is confirmed through the control call, as the devices
        // of an account at its limit cannot do it.
        startSignIn(*c, method, {});
        QVERIFY2(c->waitFor(K::AuthDeviceLimit), qPrintable(c->lastMessage()));
        QCOMPARE(devicesRequested.size(), 1);
        QCOMPARE(c->states.last().devices().size(), 3);
        QCOMPARE(c->screen->devices().size(), 3);
        QVERIFY(!TempDb::isLoggedIn().value());
        // While the limit is unresolved nothing may reach the secure store, or a restart would
        // find the key of a refused sign-in.
        QVERIFY(c->secure.m_values.isEmpty());
        const QString limitKey = currentApiKey; // the refused account's, in memory only
        QVERIFY(!limitKey.isEmpty());
        m_secrets << limitKey;
        // Marked here so that the first request seen afterwards is the removal.
        m_log->mark();

        QSignalSpy navigate(c->screen.get(), &AuthScreenController::navigateRequested);
        c->screen->selectDevice(position);
        // Longer than the usual wait, as a removal and a whole new sign-in have to fit in.
        QVERIFY2(c->waitFor(K::AuthSuccess, 30000), qPrintable(c->lastMessage()));
        // Looked up in the whole list, because the state is soon followed by those of the repeated
        // sign-in.
        QVERIFY(c->kinds().contains(K::AuthDeviceDeleted));
        QCOMPARE(navigate.size(), 1);
        QVERIFY(TempDb::isLoggedIn().value());
        QVERIFY(!currentApiKey.isEmpty());
        // The repeated sign-in has to bring a key of its own; going on with the refused one would
        // be wrong.
        QVERIFY(currentApiKey != limitKey);
        QCOMPARE(c->prefs.getApiKey(), currentApiKey);
        m_secrets << currentApiKey;
        // The removal went out with the refused account's key, then the same sign-in again.
        const auto requests = m_log->since();
        QVERIFY(requests.size() >= 2);
        QCOMPARE(requests[0].method, QStringLiteral("DELETE"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/devices/%1").arg(position));
        // -1 is every device: only this application is left; otherwise one of three went.
        QCOMPARE(deviceCount(QStringLiteral("guest")), position == -1 ? 1 : 3);
    }

    // --- Faults: the refused account's key never outlives the loop ---

    void abandonedLoopRestoresKey_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dialog dismissed") << "dismiss";
        QTest::newRow("device list failing") << "devices-fail";
        QTest::newRow("removal failing") << "delete-fail";
        QTest::newRow("screen closed") << "close";
        QTest::newRow("screen closed during the removal") << "close-during-delete";
        QTest::newRow("retry failing") << "retry-fail";
        QTest::newRow("google retry given up") << "google-giveup";
    }
    void abandonedLoopRestoresKey()
    {
        QFETCH(QString, how);
        fillToLimit(QStringLiteral("guest"));
        const QString before = QStringLiteral("key-of-before");
        // Stands for a session that was there before. It is no valid key, only a text that can be
        // recognised when it is put back.
        currentApiKey = before;
        auto c = makeClient();
        // Set before the sign-in, because the device list is fetched as part of meeting the limit,
        // before AuthDeviceLimit is shown.
        if (how == QLatin1String("devices-fail"))
            QVERIFY(addFault(m_service, QStringLiteral("/api/devices=http-5xx:500")));
        if (how == QLatin1String("google-giveup")) {
            startSignIn(*c, QStringLiteral("google"), {});
        } else {
            startSignIn(*c, QStringLiteral("password"), {});
        }
        // This row does not get as far as the device dialog: the sign-in ends in an error, and the
        // key has to be back by then.
        if (how == QLatin1String("devices-fail")) {
            QVERIFY(c->waitFor(K::AuthError));
            QCOMPARE(currentApiKey, before);
            return;
        }
        QVERIFY(c->waitFor(K::AuthDeviceLimit));
        // Shows that the key really was replaced; without this the final comparison could pass
        // with nothing having been restored.
        QVERIFY(currentApiKey != before);
        if (how == QLatin1String("dismiss")) {
            c->screen->dismissDevices();
        } else if (how == QLatin1String("delete-fail")) {
            // The pattern covers the removal, whose path ends in a position, but not the list at
            // /api/devices.
            QVERIFY(addFault(m_service, QStringLiteral("/api/devices/*=http-5xx:500")));
            c->screen->selectDevice(0);
            QVERIFY(c->waitFor(K::AuthError));
        } else if (how == QLatin1String("close")) {
            // Destroys the screen and the bloc that belongs to it, so the key has to be put back
            // during destruction. From here on c->bloc must not be used.
            c->screen.reset();
        } else if (how == QLatin1String("close-during-delete")) {
            // The delay keeps the removal on its way while the screen is disposed of. The wait of
            // 1500 ms outlasts the answer, which must not set off the sign-in again.
            QVERIFY(addFault(m_service, QStringLiteral("/api/devices/*=latency:500")));
            c->screen->selectDevice(0);
            c->screen->dispose();
            QTest::qWait(1500);
            QVERIFY(!TempDb::isLoggedIn().value());
        } else if (how == QLatin1String("retry-fail")) {
            // The first sign-in is already through, so the single failure hits the repeated one.
            QVERIFY(addFault(m_service, QStringLiteral("/api/login=http-5xx:500,times=1")));
            c->screen->selectDevice(0);
            QVERIFY(c->waitFor(K::AuthError));
        } else if (how == QLatin1String("google-giveup")) {
            // The browser stops following only now: the first Google sign-in had to succeed to
            // meet the limit, and just the repeated one is abandoned.
            m_browser.follow = false;
            m_google->setTimeLimitForTesting(std::chrono::milliseconds(300));
            c->screen->selectDevice(0);
            // Both conditions are needed, since googleBusy is also false before the repeated
            // sign-in has begun.
            QTRY_VERIFY_WITH_TIMEOUT(c->kinds().contains(K::AuthDeviceDeleted) && !c->screen->googleBusy(), 10000);
            m_browser.follow = true;
            m_google->setTimeLimitForTesting(GoogleSignIn::kTimeLimit);
        }
        QCOMPARE(currentApiKey, before);
        QVERIFY(!TempDb::isLoggedIn().value());
        if (c)
            QVERIFY(c->secure.m_values.isEmpty());
    }

    // A sign-in whose profile cannot be loaded leaves nothing stored and the key of before current.
    void failedProfileTakesSignInBack()
    {
        const QString before = QStringLiteral("key-of-before");
        currentApiKey = before;
        // The login itself still succeeds, so a key has been received and has to be taken back
        // when the profile request fails.
        QVERIFY(addFault(m_service, QStringLiteral("/api/user/data=http-5xx:500")));
        auto c = makeClient();
        startSignIn(*c, QStringLiteral("password"), {});
        QVERIFY(c->waitFor(K::AuthError));
        QVERIFY(c->prefs.getApiKey().isEmpty());
        QVERIFY(c->secure.m_values.isEmpty());
        QCOMPARE(currentApiKey, before);
        QVERIFY(!TempDb::isLoggedIn().value());
    }

    // --- The QR channel ---

    void qrTokenIgnoredWhileSignInRuns()
    {
        // A different account confirms the code, so a token wrongly accepted would show up as
        // another user name at the end. init does not clean this account.
        resetDevices(QStringLiteral("subscriber"));
        const QString confirmer = otherDevice(QStringLiteral("subscriber"));
        auto c = makeClient();
        c->screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(!c->screen->loginCode().isEmpty(), 15000);
        // Holds the password sign-in open for 2.5 s. It is set after otherDevice, whose own login
        // would otherwise use up the single delay.
        QVERIFY(addFault(m_service, QStringLiteral("/api/login=latency:2500,times=1")));
        m_log->mark();
        startSignIn(*c, QStringLiteral("password"), {});
        // Makes sure that the token really arrives during a running sign-in and not before or
        // after it.
        QVERIFY(c->bloc->isRunning());
        QVERIFY(confirmQr(confirmer, c->screen->loginCode())); // the token arrives meanwhile
        QVERIFY(c->waitFor(K::AuthSuccess));
        // Leaves time for a late reaction to the token, which would otherwise go unseen.
        QTest::qWait(500);
        QVERIFY(c->screen->easyLoginToken().isEmpty());
        QStringList paths;
        for (const auto &r : m_log->since())
            paths << r.path;
        QVERIFY2(!paths.contains(QStringLiteral("/api/easy-login")), qPrintable(paths.join(u' ')));
        // One login request and one loading state: the token neither started a sign-in of its own
        // nor repeated the running one.
        QCOMPARE(paths.count(QStringLiteral("/api/login")), 1);
        QCOMPARE(currentUsername, QStringLiteral("guest"));
        QCOMPARE(c->kinds().count(K::AuthLoading), 1);
    }

    void qrPanelFollowsTheChannel()
    {
        auto c = makeClient();
        AuthScreenController &s = *c->screen;
        QSignalSpy snackbars(&s, &AuthScreenController::snackbarRequested);
        // Folded first, so that finding the panel open later proves that the arriving code opened
        // it.
        s.collapseQr();
        s.start();
        // The check token is there as soon as start() returns, while the login code has to come
        // from the service.
        const QString token = s.checkToken();
        QCOMPARE(token.size(), 6);
        QTRY_VERIFY_WITH_TIMEOUT(!s.qrData().isEmpty(), 15000);
        QVERIFY(s.qrExpanded()); // a code expands the panel
        QCOMPARE(s.loginCode().size(), 6);
        QVERIFY(s.qrData().endsWith(s.loginCode()));
        // The service asks for a new token: a new check token, a new code.
        const QString firstCode = s.loginCode();
        QCOMPARE(controlRequest(m_service, "POST", QStringLiteral("/control/socket/new-token")), 200);
        // Both values are compared with the old ones, as the earlier code may still be shown when
        // the control call returns.
        QTRY_VERIFY_WITH_TIMEOUT(s.checkToken() != token, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(s.loginCode() != firstCode && !s.loginCode().isEmpty(), 10000);
        // The panel's button: a fresh token on the same connection.
        const QString second = s.loginCode();
        // Kept only to compare: the same pointer after the refresh means that the connection was
        // not rebuilt.
        SocketIoClient *connection = SocketHelper::current();
        s.refreshQr();
        // The old code disappears within the call, so an outdated one cannot be scanned while the
        // new one is on its way.
        QVERIFY(s.qrData().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!s.loginCode().isEmpty() && s.loginCode() != second, 10000);
        QCOMPARE(SocketHelper::current(), connection);
        // Without a connection the button connects again.
        SocketHelper::disconnect();
        s.refreshQr();
        QVERIFY(SocketHelper::current() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!s.loginCode().isEmpty(), 10000);
        // Closing the screen closes the channel.
        s.dispose();
        QVERIFY(SocketHelper::current() == nullptr);
        // Checked at the end so that it covers every step above: new tokens, a lost connection and
        // closing are neither reported to the user nor signalled by the bloc.
        QVERIFY(snackbars.isEmpty());
        QVERIFY(c->states.isEmpty());
    }

    void qrWaitsWithoutAConnection_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no address") << "";
        QTest::newRow("nothing listening") << "http://127.0.0.1:1";
    }
    void qrWaitsWithoutAConnection()
    {
        QFETCH(QString, address);
        // Overrides the address that init has set, and has to do so before start() connects. The
        // next init sets it again.
        socketUrl = address;
        auto c = makeClient();
        QSignalSpy snackbars(c->screen.get(), &AuthScreenController::snackbarRequested);
        c->screen->start();
        // Without an address no connection object is made at all; with an address where nobody
        // listens there is one, but it does not get through.
        QCOMPARE(SocketHelper::current() != nullptr, !address.isEmpty());
        // Long enough for a connection attempt to fail, so that a message caused by the failure
        // would be seen below.
        QTest::qWait(1500);
        QVERIFY(c->screen->qrData().isEmpty());
        QVERIFY(c->screen->qrExpanded());
        QVERIFY(snackbars.isEmpty());
        QVERIFY(c->states.isEmpty());
        c->screen->dispose();
        QVERIFY(SocketHelper::current() == nullptr);
    }

    // Last: nothing typed and no key in any line logged by the cases above.
    void nothingSecretReachesTheLog()
    {
        // QtTest runs the slots in the order of declaration, so this has to stay the last test for
        // the lists to be complete. The check for a filled list keeps the search from passing on
        // nothing.
        QVERIFY(m_logLines.size() > 0);
        for (const QString &line : std::as_const(m_logLines)) {
            for (const QString &secret : std::as_const(m_secrets)) {
                // Skips the empty entries of failed helpers, since an empty text is contained in
                // every line. Six still lets the SMS codes through, which have exactly six digits.
                if (secret.size() >= 6)
                    QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("a secret in: ") + line));
            }
        }
    }

    void cleanupTestCase()
    {
        // The earlier handler goes back in before the pointer is cleared, because m_logLines ends
        // with this object while messages may still come.
        qInstallMessageHandler(g_previous);
        g_log = nullptr;
        // An empty value takes the override away, so that the checker decides for itself again.
        ConnectionChecker::setOverride(std::nullopt);
    }
};

// Supplies main() with the application object that the event loops above need. Because the
// Q_OBJECT class is defined in a source file, its generated moc code has to be included below it.
QTEST_MAIN(TestAuthBloc)
#include "tst_auth_bloc.moc"
