// Google sign-in against the demo service's stand-in for Google: the whole flow with the proof key
// checked by the provider, the ID token accepted by the service's sign-in endpoint, the token
// endpoint failing through the service's fault switches, and no secret of the flow in any log
// line.

#include "data/remote/api_service/user_api_service.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "net/google_auth.h"
#include "test_browser.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs the Google sign-in flow against the demo service, with a TestBrowser standing in for the
// user's browser. Each test builds a GoogleSignIn from demoConfig() and waits for its result,
// while control() picks the account or sets faults on the service over HTTP. Faults live in the
// service and outlast a test, so cleanup() removes them. This pointer is null except while the
// logging test collects lines.
QStringList *g_logLines = nullptr;

// A Qt message handler is a plain function and cannot capture a list, hence the global pointer.
// Lines are stored as "category message", so they can later be filtered by category. While
// installed, it prints nothing itself.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_logLines)
        g_logLines->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

// Reads the claims without checking the signature. A token "h.p.s" has three parts and the middle
// one is decoded; any other number of parts gives an empty object, whose claims compare as empty
// strings.
QJsonObject jwtPayload(const QString &token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
}

} // namespace

class TestGoogleSignInDemo : public QObject
{
    Q_OBJECT

    DemoService m_demo;

    GoogleAuthConfig demoConfig() const
    {
        // Only the two endpoints change; the client ID and the other values stay those of the
        // build, which the "aud" check relies on.
        GoogleAuthConfig config = GoogleAuthConfig::fromBuild();
        config.authorizationUrl = QUrl(m_demo.linkUrl() + QStringLiteral("/oauth/authorize"));
        config.tokenUrl = QUrl(m_demo.linkUrl() + QStringLiteral("/oauth/token"));
        return config;
    }

    // Returns the HTTP status, or 0 when no reply finishes within 10 seconds or the reply carries
    // no status. The caller must percent-encode the query values.
    int control(const QByteArray &verb, const QString &pathAndQuery)
    {
        // The reply is a child of this manager, so the early return below frees it too.
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.sendCustomRequest(QNetworkRequest(QUrl(m_demo.linkUrl() + pathAndQuery)), verb);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy sees only signals sent after it was made, so a reply already finished must not
        // be waited for.
        if (!reply->isFinished() && !finished.wait(10000))
            return 0;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

private slots:
    void initTestCase() { QVERIFY2(m_demo.start(), qPrintable(m_demo.log())); }

    // Runs after each data row as well, so the fault of one row cannot affect the next.
    void cleanup() { QCOMPARE(control("DELETE", QStringLiteral("/control/faults")), 200); }

    // The account picked at the provider signs in: the provider verified the proof key, and the
    // service accepts the ID token that came back.
    void signsInWithTheChosenAccount()
    {
        QCOMPARE(control("POST", QStringLiteral("/control/google?email=google.tester@gmail.com")), 200);
        TestBrowser browser;
        GoogleSignIn google(demoConfig(), browser.opener());

        const GoogleSignInResult result = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(result.outcome), outcomeName(GoogleSignInOutcome::Success));
        const QJsonObject claims = jwtPayload(result.idToken);
        QCOMPARE(claims.value(QStringLiteral("email")).toString(), QStringLiteral("google.tester@gmail.com"));
        QCOMPARE(claims.value(QStringLiteral("aud")).toString(), GoogleAuthConfig::fromBuild().clientId);
        // signIn() may return before the browser has received its final page, so this polls
        // instead of checking once.
        QTRY_VERIFY(browser.pageDone);
        QVERIFY(QString::fromUtf8(browser.page).contains(QStringLiteral("ورود با گوگل انجام شد")));
        // The local port must refuse connections once the flow has ended.
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), browser.listenerPort()));

        ConnectionChecker::setOverride(true);
        m_demo.pointClientAt();
        DioHelper dio;
        UserApiService api(&dio);
        const ApiResponse<AuthResponse> signedIn =
            QCoro::waitFor(api.loginWithGoogle(result.idToken, QStringLiteral("Test PC"), QStringLiteral("Linux")));
        // Put back before the checks, because a failing QVERIFY2 returns at once and would leave
        // the override set for later tests.
        ConnectionChecker::setOverride(std::nullopt);
        QVERIFY2(signedIn.status, qPrintable(signedIn.message.value_or(QString())));
        QVERIFY(signedIn.result && !signedIn.result->apiKey().isEmpty());
    }

    // The service's token endpoint failing: no token, the failure message, the listener closed.
    void tokenEndpointFailures_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("server error") << QStringLiteral("/oauth/token=http-5xx:503");
        QTest::newRow("connection reset") << QStringLiteral("/oauth/token=reset");
    }

    void tokenEndpointFailures()
    {
        QFETCH(QString, rule);
        // The rule has its own "/" and "=", so it is encoded to stay one query value:
        // "/oauth/token=reset" is sent as "%2Foauth%2Ftoken%3Dreset".
        QCOMPARE(control("POST", QStringLiteral("/control/faults?rule=") + QString::fromLatin1(QUrl::toPercentEncoding(rule))), 200);
        TestBrowser browser;
        GoogleSignIn google(demoConfig(), browser.opener());

        const GoogleSignInResult result = QCoro::waitFor(google.signIn());
        QCOMPARE(outcomeName(result.outcome), outcomeName(GoogleSignInOutcome::TokenEndpointFailed));
        QVERIFY(result.idToken.isEmpty());
        QCOMPARE(result.message(), GoogleSignInResult::failureMessage());
        QVERIFY(!acceptsConnections(QStringLiteral("127.0.0.1"), browser.listenerPort()));
    }

    // With every debug line of the application on, neither a success nor a failure writes the
    // client secret, the state, the challenge, the code or the ID token.
    void nothingSecretIsLogged()
    {
        QStringList lines;
        // The list is local, so the pointer must be cleared before this function returns. For that
        // reason no check that could return early stands between here and the reset.
        g_logLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*=true"));

        QStringList secrets{GoogleAuthConfig::fromBuild().clientSecret};
        TestBrowser browser;
        GoogleSignIn google(demoConfig(), browser.opener());
        const GoogleSignInResult success = QCoro::waitFor(google.signIn());
        // The part of the token after its second dot is searched for separately, so a line holding
        // only the signature is caught too.
        secrets << success.idToken << success.idToken.section(QLatin1Char('.'), 2)
                << browser.param(QStringLiteral("state")) << browser.param(QStringLiteral("code_challenge"))
                << browser.callbackQuery().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);

        // Already encoded by hand; it makes the token endpoint fail, so the second sign-in covers
        // the error path.
        control("POST", QStringLiteral("/control/faults?rule=%2Foauth%2Ftoken%3Dhttp-4xx"));
        const GoogleSignInResult failure = QCoro::waitFor(google.signIn());
        // Read again after the second attempt, so the values of the failed run are searched for as
        // well.
        secrets << browser.param(QStringLiteral("state")) << browser.param(QStringLiteral("code_challenge"))
                << browser.callbackQuery().queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);

        QLoggingCategory::setFilterRules(QString());
        // The old handler returns before the pointer is cleared, and both happen before the first
        // check.
        qInstallMessageHandler(previous);
        g_logLines = nullptr;

        QCOMPARE(outcomeName(success.outcome), outcomeName(GoogleSignInOutcome::Success));
        QCOMPARE(outcomeName(failure.outcome), outcomeName(GoogleSignInOutcome::TokenEndpointFailed));
        // Without this, an empty capture would pass the search below with nothing examined.
        QVERIFY2(lines.filter(QStringLiteral("velmora.auth")).size() >= 2, qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString &secret : std::as_const(secrets)) {
            // Every line contains an empty string, and a very short one could match by chance. The
            // minimum length also exposes a value that was never obtained.
            QVERIFY(secret.size() >= 8);
            for (const QString &line : std::as_const(lines))
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestGoogleSignInDemo)
#include "tst_google_sign_in_demo.moc"
