// Google sign-in against a loopback stand-in for the provider that can misbehave in every way the
// flow must survive: the authorization request and the code exchange as sent, the listener's
// address and lifetime, each outcome with the message the screen shows, cancelling, a second
// attempt while one is open, and the settings refused before anything is opened.

#include "fixture_server.h"
#include "net/google_auth.h"
#include "test_browser.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

const QByteArray kIdToken = "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl";
const QString kCode = QStringLiteral("4/0Afixture+code/with=reserved&characters");
const QString kAuthorizePath = QStringLiteral("/o/oauth2/v2/auth");
const QString kTokenPath = QStringLiteral("/token");
const QString kClientId = QStringLiteral("1234-test.apps.googleusercontent.com");
const QString kClientSecret = QStringLiteral("GOCSPX-test-secret");
constexpr std::chrono::milliseconds kLongLimit{30000};
constexpr std::chrono::milliseconds kShortLimit{3000};

// How the stand-in provider answers.
enum class Fault {
    None,
    WrongState,
    NoState,
    ErrorAnswer,
    AccessDenied,
    NoCode,
    UserNeverReturns,
    NoIdToken,
    EmptyIdToken,
    TokenErrorStatus,
    TokenServerError,
    TokenNotJson,
    TokenDropped,
    TokenRedirect,
    TokenNeverAnswers,
};

CannedResponse redirectTo(const QUrl &redirectUri, const QList<std::pair<QString, QString>> &items)
{
    QUrl target = redirectUri;
    QUrlQuery query;
    for (const auto &item : items)
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    target.setQuery(query);
    CannedResponse r{302, "text/html", "<a>moved</a>"};
    r.headers = {{"Location", target.toString(QUrl::FullyEncoded).toLatin1()}};
    return r;
}

CannedResponse authorizeAnswer(Fault fault, const RecordedRequest &request)
{
    const QUrlQuery asked(request.url);
    const QUrl back(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    const QString state = asked.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    switch (fault) {
    case Fault::WrongState:
        return redirectTo(back, {{QStringLiteral("code"), kCode}, {QStringLiteral("state"), QStringLiteral("forged-") + state}});
    case Fault::NoState:
        return redirectTo(back, {{QStringLiteral("code"), kCode}});
    case Fault::ErrorAnswer:
        return redirectTo(back, {{QStringLiteral("error"), QStringLiteral("invalid_scope")},
                                 {QStringLiteral("error_description"), QStringLiteral("Some requested scopes were invalid.")},
                                 {QStringLiteral("state"), state}});
    case Fault::AccessDenied:
        return redirectTo(back, {{QStringLiteral("error"), QStringLiteral("access_denied")}, {QStringLiteral("state"), state}});
    case Fault::NoCode:
        return redirectTo(back, {{QStringLiteral("state"), state}});
    case Fault::UserNeverReturns:
        return CannedResponse{200, "text/html", "<p>Choose an account</p>"};
    default:
        return redirectTo(back, {{QStringLiteral("code"), kCode}, {QStringLiteral("state"), state},
                                 {QStringLiteral("scope"), QStringLiteral("openid email profile")}});
    }
}

CannedResponse tokenAnswer(Fault fault)
{
    switch (fault) {
    case Fault::NoIdToken:
        return CannedResponse{200, "application/json", R"({"access_token":"ya29.a0","expires_in":3599,"token_type":"Bearer"})"};
    case Fault::EmptyIdToken:
        return CannedResponse{200, "application/json", R"({"access_token":"ya29.a0","id_token":"","token_type":"Bearer"})"};
    case Fault::TokenErrorStatus:
        return CannedResponse{400, "application/json", R"({"error":"invalid_grant","error_description":"Bad Request"})"};
    case Fault::TokenServerError:
        return CannedResponse{502, "text/html", "<html><body>502 Bad Gateway</body></html>"};
    case Fault::TokenNotJson:
        return CannedResponse{200, "text/plain", "id_token=" + kIdToken};
    case Fault::TokenDropped: {
        CannedResponse r;
        r.closeWithoutAnswer = true;
        return r;
    }
    case Fault::TokenRedirect: {
        CannedResponse r{307, "text/html", "<a>moved</a>"};
        r.headers = {{"Location", "/elsewhere"}};
        return r;
    }
    default:
        return CannedResponse{200, "application/json",
                              R"({"access_token":"ya29.a0","expires_in":3599,"token_type":"Bearer","id_token":")" + kIdToken + "\"}"};
    }
}

// The stand-in provider at a loopback port, answering with the given fault.
struct Provider
{
    FixtureServer server;
    QTcpServer silent; // a token endpoint that accepts and never answers
    Fault fault = Fault::None;

    bool start(Fault f)
    {
        fault = f;
        server.setFallback([this](const RecordedRequest &request) {
            if (request.url.path() == kAuthorizePath)
                return authorizeAnswer(fault, request);
            if (request.url.path() == kTokenPath && request.method == "POST")
                return tokenAnswer(fault);
            return CannedResponse{404, "text/plain", "not found"};
        });
        return server.start() && silent.listen(QHostAddress::LocalHost, 0);
    }

    GoogleAuthConfig config() const
    {
        GoogleAuthConfig c;
        c.clientId = kClientId;
        c.clientSecret = kClientSecret;
        c.authorizationUrl = QUrl(server.baseUrl() + kAuthorizePath);
        c.tokenUrl = QUrl(server.baseUrl() + kTokenPath);
        if (fault == Fault::TokenNeverAnswers)
            c.tokenUrl = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(silent.serverPort()).arg(kTokenPath));
        return c;
    }

    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests()) {
            if (r.url.path() == path)
                out << r;
        }
        return out;
    }
};

bool isBase64Url(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return shape.match(text).hasMatch();
}

QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

const QString kSuccessPage = QStringLiteral("ورود با گوگل انجام شد");
const QString kCancelledPage = QStringLiteral("ورود با گوگل لغو شد");

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(GoogleSignInOutcome)

class TestGoogleSignIn : public QObject
{
    Q_OBJECT

private slots:
    // A whole sign-in through the stand-in: what the browser is sent to, where the listener
    // listens, a stray request on it, and the code exchange as the token endpoint receives it.
    void requestsFollowTheStandard()
    {
        Provider provider;
        QVERIFY(provider.start(Fault::None));
        TestBrowser browser;
        browser.follow = false;
        GoogleSignIn google(provider.config(), browser.opener());

        QCoro::Task<GoogleSignInResult> attempt = google.signIn();
        QCOMPARE(browser.opened, 1);
        QVERIFY(google.isRunning());

        const QUrl address = browser.authorizationUrl;
        QCOMPARE(address.adjusted(QUrl::RemoveQuery), provider.config().authorizationUrl);
        QCOMPARE(browser.param(QStringLiteral("response_type")), QStringLiteral("code"));
        QCOMPARE(browser.param(QStringLiteral("client_id")), kClientId);
        QCOMPARE(browser.param(QStringLiteral("scope")), QStringLiteral("openid profile email"));
        QCOMPARE(browser.param(QStringLiteral("prompt")), QStringLiteral("select_account"));
        QCOMPARE(browser.param(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        const QString state = browser.param(QStringLiteral("state"));
        const QString challenge = browser.param(QStringLiteral("code_challenge"));
        QVERIFY2(state.size() >= 43 && isBase64Url(state), qPrintable(state));
        QVERIFY2(challenge.size() == 43 && isBase64Url(challenge), qPrintable(challenge));
        QVERIFY(!QUrlQuery(address).hasQueryItem(QStringLiteral("client_secret")));
        QVERIFY(!QUrlQuery(address).hasQueryItem(QStringLiteral("code_verifier")));

        // The listener: 127.0.0.1 only, at the port named in the redirect address.
        const QUrl redirect = browser.redirectUri();
        QCOMPARE(redirect.scheme(), QStringLiteral("http"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.path(), QStringLiteral("/"));
        const quint16 port = browser.listenerPort();
        QVERIFY(port > 0);
        QVERIFY(acceptsConnections(QStringLiteral("127.0.0.1"), port));
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.2"), port));
        QVERIFY(!acceptsConnections(QStringLiteral("::1"), port));
        QTcpServer wildcard; // shows that 127.0.0.2 does reach a listener bound to every address
        QVERIFY(wildcard.listen(QHostAddress::AnyIPv4, 0));
        QVERIFY(acceptsConnections(QStringLiteral("127.0.0.2"), wildcard.serverPort()));

        // Requests that are no authorization answer are turned away; the attempt goes on.
        TestBrowser stray;
        for (const QString &path : {QStringLiteral("/favicon.ico"), QStringLiteral("/")}) {
            stray.visit(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
            QTRY_VERIFY(stray.pageDone);
            QCOMPARE(stray.pageStatus, 404);
        }
        QVERIFY(google.isRunning());

        browser.visit(address);
        const GoogleSignInResult result = QCoro::waitFor(attempt);
        QCOMPARE(outcomeName(result.outcome), outcomeName(GoogleSignInOutcome::Success));
        QCOMPARE(result.idToken, QString::fromLatin1(kIdToken));
        QCOMPARE(result.message(), QString());
        QVERIFY(!google.isRunning());

        // The exchange: the code as issued, the same redirect address, the client, and the verifier
        // behind the challenge.
        const QList<RecordedRequest> exchanges = provider.requestsTo(kTokenPath);
        QCOMPARE(exchanges.size(), 1);
        const RecordedRequest &exchange = exchanges.first();
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        const QUrlQuery form(QString::fromLatin1(exchange.body));
        auto field = [&form](const char *name) { return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
        QCOMPARE(field("grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(field("code"), kCode);
        QCOMPARE(field("redirect_uri"), redirect.toString());
        QCOMPARE(field("client_id"), kClientId);
        QCOMPARE(field("client_secret"), kClientSecret);
        const QString verifier = field("code_verifier");
        QVERIFY2(verifier.size() >= 43 && verifier.size() <= 128 && isBase64Url(verifier), qPrintable(verifier));
        QCOMPARE(s256(verifier), challenge);

        QTRY_VERIFY(browser.pageDone);
        QCOMPARE(browser.pageStatus, 200);
        QVERIFY(QString::fromUtf8(browser.page).contains(kSuccessPage));
        QVERIFY(!browser.page.contains(kCode.toUtf8()) && !browser.page.contains(kIdToken));
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), port));
    }

    // Every way the provider can fail the attempt: never a token, the screen's message, the page
    // the browser is left with, and the listener closed.
    void outcomes_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<GoogleSignInOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("page"); // what the browser's last page says; empty: not checked
        QTest::addColumn<bool>("exchanged");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<int>("limitMs");

        const QString failed = GoogleSignInResult::failureMessage();
        const QString noToken = GoogleSignInResult::noIdTokenMessage();
        const int shortLimit = int(kShortLimit.count());
        const int longLimit = int(kLongLimit.count());
        using O = GoogleSignInOutcome;
        QTest::newRow("another state") << Fault::WrongState << O::StateMismatch << failed << failed << false << QString() << longLimit;
        QTest::newRow("no state") << Fault::NoState << O::StateMismatch << failed << failed << false << QString() << longLimit;
        QTest::newRow("error answer") << Fault::ErrorAnswer << O::ProviderError << failed << failed << false
                                      << QStringLiteral("invalid_scope") << longLimit;
        QTest::newRow("refused at the provider") << Fault::AccessDenied << O::Cancelled << QString() << kCancelledPage << false
                                                 << QStringLiteral("access_denied") << longLimit;
        QTest::newRow("neither code nor error") << Fault::NoCode << O::ProviderError << failed << failed << false << QString()
                                                << longLimit;
        QTest::newRow("no ID token") << Fault::NoIdToken << O::NoIdToken << noToken << failed << true << QString() << longLimit;
        QTest::newRow("empty ID token") << Fault::EmptyIdToken << O::NoIdToken << noToken << failed << true << QString()
                                        << longLimit;
        QTest::newRow("token error answer") << Fault::TokenErrorStatus << O::TokenEndpointFailed << failed << failed << true
                                            << QStringLiteral("invalid_grant") << longLimit;
        QTest::newRow("token server error") << Fault::TokenServerError << O::TokenEndpointFailed << failed << failed << true
                                            << QString() << longLimit;
        QTest::newRow("token answer not JSON") << Fault::TokenNotJson << O::TokenEndpointFailed << failed << failed << true
                                               << QString() << longLimit;
        QTest::newRow("token connection dropped") << Fault::TokenDropped << O::TokenEndpointFailed << failed << failed << true
                                                  << QString() << longLimit;
        QTest::newRow("token endpoint redirects") << Fault::TokenRedirect << O::TokenEndpointFailed << failed << failed << true
                                                  << QString() << longLimit;
        QTest::newRow("user never returns") << Fault::UserNeverReturns << O::TimedOut << QString() << QString() << false
                                            << QString() << shortLimit;
        QTest::newRow("token endpoint silent") << Fault::TokenNeverAnswers << O::TimedOut << QString() << failed << false
                                               << QString() << shortLimit;
    }

    void outcomes()
    {
        QFETCH(Fault, fault);
        QFETCH(GoogleSignInOutcome, outcome);
        QFETCH(QString, message);
        QFETCH(QString, page);
        QFETCH(bool, exchanged);
        QFETCH(QString, errorCode);
        QFETCH(int, limitMs);

        Provider provider;
        QVERIFY(provider.start(fault));
        TestBrowser browser;
        GoogleSignIn google(provider.config(), browser.opener());
        google.setTimeLimitForTesting(std::chrono::milliseconds(limitMs));

        const GoogleSignInResult result = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(result.outcome), outcomeName(outcome));
        QVERIFY(!result.isSuccess());
        QVERIFY(result.idToken.isEmpty());
        QCOMPARE(result.message(), message);
        QCOMPARE(result.errorCode, errorCode);
        QVERIFY(!google.isRunning());
        // (a connection dropped before the answer is tried once more by the HTTP client)
        QCOMPARE(!provider.requestsTo(kTokenPath).isEmpty(), exchanged);
        QVERIFY(provider.requestsTo(QStringLiteral("/elsewhere")).isEmpty());
        if (!page.isEmpty()) {
            QTRY_VERIFY(browser.pageDone);
            QVERIFY2(QString::fromUtf8(browser.page).contains(page), browser.page.constData());
        }
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), browser.listenerPort()));
    }

    // Settings that would send secrets in the clear, or a browser that cannot be opened: the
    // attempt ends at once and leaves nothing open.
    void refusedBeforeStart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("opens");
        QTest::newRow("token endpoint over plain HTTP") << QStringLiteral("token") << QStringLiteral("http://oauth2.example.com/token") << 0;
        QTest::newRow("authorization over plain HTTP") << QStringLiteral("authorize") << QStringLiteral("http://accounts.example.com/o/oauth2/v2/auth") << 0;
        QTest::newRow("no client id") << QStringLiteral("client") << QString() << 0;
        QTest::newRow("browser cannot be opened") << QStringLiteral("browser") << QString() << 1;
    }

    void refusedBeforeStart()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(int, opens);

        Provider provider;
        QVERIFY(provider.start(Fault::None));
        GoogleAuthConfig config = provider.config();
        TestBrowser browser;
        if (setting == QLatin1String("token"))
            config.tokenUrl = QUrl(value);
        else if (setting == QLatin1String("authorize"))
            config.authorizationUrl = QUrl(value);
        else if (setting == QLatin1String("client"))
            config.clientId = value;
        else
            browser.openSucceeds = false;
        GoogleSignIn google(config, browser.opener());

        const GoogleSignInResult result = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(result.outcome), outcomeName(GoogleSignInOutcome::StartFailed));
        QCOMPARE(result.message(), GoogleSignInResult::failureMessage());
        QCOMPARE(browser.opened, opens);
        QVERIFY(!google.isRunning());
        if (opens)
            QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), browser.listenerPort()));
        QVERIFY(provider.server.requests().isEmpty());
    }

    // One attempt at a time: a second call leaves the open one alone; cancelling closes the
    // listener at once; the next attempt starts afresh with its own state and proof key.
    void cancelAndTryAgain()
    {
        Provider provider;
        QVERIFY(provider.start(Fault::None));
        TestBrowser browser;
        browser.follow = false;
        GoogleSignIn google(provider.config(), browser.opener());

        QCoro::Task<GoogleSignInResult> first = google.signIn();
        const quint16 port = browser.listenerPort();
        const QString state = browser.param(QStringLiteral("state"));
        const QString challenge = browser.param(QStringLiteral("code_challenge"));

        const GoogleSignInResult second = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(second.outcome), outcomeName(GoogleSignInOutcome::AlreadyRunning));
        QCOMPARE(second.message(), QString());
        QCOMPARE(browser.opened, 1);
        QVERIFY(google.isRunning());
        QVERIFY(acceptsConnections(QStringLiteral("127.0.0.1"), port));

        google.cancel();
        QVERIFY(!google.isRunning());
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), port));
        const GoogleSignInResult cancelled = QCoro::waitFor(first);
        QCOMPARE(outcomeName(cancelled.outcome), outcomeName(GoogleSignInOutcome::Cancelled));
        QCOMPARE(cancelled.message(), QString());

        browser.follow = true;
        const GoogleSignInResult again = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(again.outcome), outcomeName(GoogleSignInOutcome::Success));
        QCOMPARE(browser.opened, 2);
        QVERIFY(browser.param(QStringLiteral("state")) != state);
        QVERIFY(browser.param(QStringLiteral("code_challenge")) != challenge);
    }

    // The component going away (the application closing) ends the open attempt as cancelled.
    void destroyingEndsTheAttempt()
    {
        Provider provider;
        QVERIFY(provider.start(Fault::None));
        TestBrowser browser;
        browser.follow = false;
        auto google = std::make_unique<GoogleSignIn>(provider.config(), browser.opener());
        QCoro::Task<GoogleSignInResult> attempt = google->signIn();
        const quint16 port = browser.listenerPort();
        google.reset();
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), port));
        const GoogleSignInResult result = QCoro::waitFor(attempt);
        QCOMPARE(outcomeName(result.outcome), outcomeName(GoogleSignInOutcome::Cancelled));
    }
};

QTEST_GUILESS_MAIN(TestGoogleSignIn)
#include "tst_google_sign_in.moc"
