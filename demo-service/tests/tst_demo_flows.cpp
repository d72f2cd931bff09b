// Google stand-in, payment, update announcement, the QR socket channel, fault switches and the request log.
#include "catalogue.h"
#include "demo_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QWebSocket>

namespace {

// A minimal Socket.IO (Engine.IO v4) client over QWebSocket.
class SocketIoClient
{
public:
    // Connects the frame handler before opening, so the first frame can't be missed, then does two
    // handshakes in order. Engine.IO's open packet "0" has to arrive before "40" is sent to join
    // the default namespace, and the server's own "40" confirms the join. Returns false as soon as
    // either wait times out.
    bool connectTo(int port)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &t) {
            // Engine.IO pings with a bare "2" and expects "3" back, or the server drops the
            // connection. Pings are answered here and never stored, so the waits see only the
            // other frames.
            if (t == QLatin1String("2"))
                m_socket.sendTextMessage(QStringLiteral("3"));
            else
                m_frames.append(t);
        });
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket").arg(port)));
        if (!waitFor(QStringLiteral("0")))
            return false;
        m_socket.sendTextMessage(QStringLiteral("40"));
        return waitFor(QStringLiteral("40"));
    }
    // Sends a Socket.IO event with one argument: "4" marks a message, "2" an event, and a JSON
    // array holds the name and the argument. emitEvent("check_token", "Ab3dE9") sends
    // 42["check_token","Ab3dE9"].
    void emitEvent(const QString &name, const QJsonValue &arg)
    {
        m_socket.sendTextMessage(QStringLiteral("42") + QString::fromUtf8(QJsonDocument(QJsonArray{name, arg}).toJson(QJsonDocument::Compact)));
    }
    // Waits for an event and returns its first argument.
    QJsonValue waitEvent(const QString &name)
    {
        // The closing quote belongs to the prefix, so waiting for one event can't match another
        // whose name merely begins the same way.
        const QString prefix = QStringLiteral("42[\"%1\"").arg(name);
        if (!waitFor(prefix))
            return QJsonValue::Undefined;
        // Dropping the leading "42" leaves the JSON array. An event that came without an argument
        // gives Null, while a timeout gives Undefined, so a caller can tell the two apart.
        const QJsonArray args = QJsonDocument::fromJson(m_last.mid(2).toUtf8()).array();
        return args.size() > 1 ? args.at(1) : QJsonValue(QJsonValue::Null);
    }
    // The whole frame that the latest successful waitFor matched, packet digits included. The next
    // match overwrites it.
    QString m_last;

private:
    // Looks through the buffered frames before each pause, so a frame that came before the call is
    // found at once. Up to 300 passes of 20 ms allow about six seconds. The pause must be qWait
    // and not a plain sleep, because the socket delivers its messages through the event loop.
    bool waitFor(const QString &prefix)
    {
        for (int i = 0; i < 300; ++i) {
            for (qsizetype k = 0; k < m_frames.size(); ++k) {
                if (m_frames[k].startsWith(prefix)) {
                    // The matched frame is taken out and the others stay, so events can be awaited
                    // in another order than they arrived, and a second wait for the same event
                    // needs a new frame.
                    m_last = m_frames.takeAt(k);
                    return true;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }
    QWebSocket m_socket;
    QStringList m_frames;
};

// Sends a control request and returns the JSON object of the reply. The status is dropped, and a
// body that is no JSON object gives an empty one, so a failed call shows only in tests that look
// at a value of the result.
QJsonObject control(DemoProcess &demo, const QByteArray &method, const QString &path, const QByteArray &body = {})
{
    return QJsonDocument::fromJson(demo.send(method, demo.linkUrl(path), {{"Content-Type", "application/json"}}, body).body).object();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on one instance. A slot with a
// "_data" twin runs once for each row of its table.
class DemoFlowsTest : public QObject
{
    Q_OBJECT

private:
    // One service process serves all the tests, so accounts, payments, announcements and fault
    // rules carry over from one test to the next unless a test puts them back.
    DemoProcess m_demo;

private slots:
    void initTestCase()
    {
        // The rule names the full path with "/api", while call() is given the path after it. With
        // times=1 the first request gets the 503 and uses the rule up, so the second one succeeds.
        QVERIFY(m_demo.start({QStringLiteral("--fault"), QStringLiteral("/api/search_taxonomies=http-5xx:503,times=1")}));
        QCOMPARE(m_demo.call("GET", QStringLiteral("/search_taxonomies")).status, 503); // the switch given at start, once
        QVERIFY(m_demo.call("GET", QStringLiteral("/search_taxonomies")).ok());
    }
    // Qt Test calls this after each test function and each data row, even a failed one, so a rule
    // left behind by an early return can't disturb the next test. It clears fault rules only;
    // other state of the service has to be restored by the test that changed it.
    void cleanup() { control(m_demo, "DELETE", QStringLiteral("/control/faults")); }

    // Walks the whole sign-in: authorize for a code, exchange the code for an ID token, then trade
    // that token for an API key. Each stage is also tried with something that must be refused.
    void googleStandInChecksPkceAndItsOwnTokens()
    {
        // PKCE asks for a verifier of at least 43 characters; this one has 51.
        const QByteArray verifier = "a-verifier-of-enough-length-0123456789-abcdefghijkl";
        // The S256 challenge is the base64url form of the verifier's SHA-256. Only this hash goes
        // into the authorize request; the verifier itself first appears in the exchange.
        const QByteArray challenge = crypto::base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
        // Each call fetches a new code. The answer is a redirect that is read and not followed:
        // the code and the unchanged state are taken from the query of its Location header.
        auto authorize = [&] {
            const HttpResult r = m_demo.send("GET", m_demo.linkUrl(QStringLiteral("/oauth/authorize?response_type=code&client_id=" VELMORA_GOOGLE_CLIENT_ID
                                                                                 "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8000%2F&scope=openid%20profile%20email"
                                                                                 "&state=xyz42&code_challenge=") + QString::fromLatin1(challenge)
                                                                  + QStringLiteral("&code_challenge_method=S256")));
            // QCOMPARE leaves the enclosing function with a return that has no value, which
            // doesn't fit a lambda returning a string. The small void lambdas around the checks
            // make it compile; a mismatch is still recorded, but authorize itself goes on.
            [&] { QCOMPARE(r.status, 302); }();
            const QUrl back(QString::fromUtf8(r.headers.value("location")));
            [&] { QCOMPARE(back.host(), QStringLiteral("127.0.0.1")); QCOMPARE(back.port(), 8000); }();
            [&] { QCOMPARE(QUrlQuery(back).queryItemValue(QStringLiteral("state")), QStringLiteral("xyz42")); }();
            return QUrlQuery(back).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        };
        auto exchange = [&](const QString &code, const QByteArray &v) {
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
            // QUrlQuery expects values that are already encoded and would leave a "+" as it is,
            // which a form reader takes for a space. Encoding the code first avoids that; the
            // redirect address below is written in encoded form for the same reason.
            form.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
            form.addQueryItem(QStringLiteral("redirect_uri"), QStringLiteral("http%3A%2F%2F127.0.0.1%3A8000%2F"));
            form.addQueryItem(QStringLiteral("client_id"), QStringLiteral(VELMORA_GOOGLE_CLIENT_ID));
            form.addQueryItem(QStringLiteral("client_secret"), QStringLiteral(VELMORA_GOOGLE_CLIENT_SECRET));
            form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(v));
            return m_demo.send("POST", m_demo.linkUrl(QStringLiteral("/oauth/token")), {{"Content-Type", "application/x-www-form-urlencoded"}},
                               form.toString(QUrl::FullyEncoded).toLatin1());
        };
        // The code is genuine and only the verifier is wrong, so the refusal comes from the PKCE
        // comparison. The good exchange below starts from a fresh code and doesn't depend on what
        // this failure did to the first one.
        const HttpResult wrong = exchange(authorize(), "another-verifier-that-does-not-match-the-challenge-000");
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.json().value(QStringLiteral("error")).toString(), QStringLiteral("invalid_grant"));
        const QString code = authorize();
        const HttpResult good = exchange(code, verifier);
        QCOMPARE(good.status, 200);
        const QString idToken = good.json().value(QStringLiteral("id_token")).toString();
        // Two dots separate the three parts of a signed JWT: header, claims and signature.
        QCOMPARE(idToken.count(QLatin1Char('.')), 2);
        QCOMPARE(exchange(code, verifier).status, 400); // a code is exchanged once

        const QVariantMap device{{QStringLiteral("device_model"), QStringLiteral("Windows")}, {QStringLiteral("android_version"), QStringLiteral("1.0.0")}};
        QVariantMap forged = device;
        // Keeps the header and the claims and replaces only what follows the last dot. The 422
        // therefore shows that the signature is checked and that plausible claims aren't enough.
        forged.insert(QStringLiteral("token"), idToken.left(idToken.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".AAAA"));
        QCOMPARE(m_demo.call("POST", QStringLiteral("/login-google"), {}, forged).status, 422);
        QVariantMap real = device;
        real.insert(QStringLiteral("token"), idToken);
        const HttpResult signedIn = m_demo.call("POST", QStringLiteral("/login-google"), {}, real);
        QVERIFY(signedIn.ok());
        const QString key = signedIn.result().toObject().value(QStringLiteral("api_key")).toString();
        // Using the returned key on a request that needs an account shows both that the key works
        // and whose account it opens.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("demo.viewer@gmail.com"));
    }

    // The cancelled payment has to come first: the check for 0 days would mean nothing once a paid
    // plan had been added to the same account.
    void paymentActivatesThePlanAndCancelChangesNothing()
    {
        const QString key = m_demo.login(QStringLiteral("guest"));
        // Asks the service again on each call, so it sees the effect of the step just before. A
        // missing "vip_info" reads as 0 days.
        auto vipDays = [&] { return m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("vip_info")).toObject().value(QStringLiteral("days")).toInt(); };
        // Starts a new payment and returns the address of its page. "/cancel" or "/pay" is
        // appended to that address to end it, and each of the two outcomes gets a payment of its
        // own.
        auto create = [&] {
            const HttpResult r = m_demo.call("POST", QStringLiteral("/subscription/create_payment"), key,
                                             {{QStringLiteral("plan_id"), 1}, {QStringLiteral("discount_code"), QString()}, {QStringLiteral("gateway"), QStringLiteral("velpay")}});
            return QUrl(r.result().toObject().value(QStringLiteral("url")).toString());
        };
        const QUrl cancelPage = create();
        QCOMPARE(m_demo.send("GET", cancelPage).status, 200);
        const HttpResult cancelled = m_demo.send("POST", QUrl(cancelPage.toString() + QStringLiteral("/cancel")));
        QCOMPARE(cancelled.status, 302);
        const QUrl cancelLink(QString::fromUtf8(cancelled.headers.value("location")));
        QCOMPARE(cancelLink.scheme(), QStringLiteral("velmora"));
        // Both outcomes return to the application through the same scheme, so the cancel link must
        // differ from the verify link in its host and must not mention "verify" in its path.
        QVERIFY(cancelLink.host() != QLatin1String("payment.verify") && !cancelLink.path().contains(QLatin1String("verify")));
        QCOMPARE(vipDays(), 0);

        const HttpResult paid = m_demo.send("POST", QUrl(create().toString() + QStringLiteral("/pay")));
        QCOMPARE(paid.status, 302);
        const QUrl verify(QString::fromUtf8(paid.headers.value("location")));
        QCOMPARE(verify.scheme(), QStringLiteral("velmora"));
        QCOMPARE(verify.host(), QStringLiteral("payment.verify"));
        // A lower bound leaves room for a remaining time that is rounded down to whole days.
        QVERIFY(vipDays() >= 29);
        // Plan 99 must be refused when the payment is created, before there is a page to pay on.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/subscription/create_payment"), key,
                             {{QStringLiteral("plan_id"), 99}, {QStringLiteral("discount_code"), QString()}, {QStringLiteral("gateway"), QStringLiteral("velpay")}}).status,
                 422);
    }

    // Follows an announced update as a client would: read the version block, download the file and
    // its signature, check them and, outside Windows, run the file.
    void updateAnnouncementPointsAtASignedInstaller()
    {
        control(m_demo, "POST", QStringLiteral("/control/update?announce=1&required=0"));
        const QJsonObject version = m_demo.call("GET", QStringLiteral("/startup")).result().toObject().value(QStringLiteral("version")).toObject();
        // The announced build is one above the running one, while the required build is not above
        // it: an update is on offer but can be declined.
        QCOMPARE(version.value(QStringLiteral("version")).toInt(), VELMORA_BUILD_NUMBER + 1);
        QVERIFY(version.value(QStringLiteral("requires_version")).toInt() <= VELMORA_BUILD_NUMBER);
        const QUrl installer(version.value(QStringLiteral("direct_download_link")).toString());
        const HttpResult file = m_demo.send("GET", installer);
        const HttpResult signature = m_demo.send("GET", QUrl(installer.toString() + QStringLiteral(".sig")));
        QCOMPARE(file.status, 200);
        // A raw Ed25519 signature is 64 bytes, so this also catches an error page or a text
        // encoding served in its place.
        QCOMPARE(signature.body.size(), 64);
        QFile pub(QString::fromLocal8Bit(qgetenv("VELMORA_DEMO_PUBLIC_KEY")));
        QVERIFY(pub.open(QIODevice::ReadOnly));
        // The key file holds base64 text; trimming removes a line end before decoding.
        const QByteArray publicKey = QByteArray::fromBase64(pub.readAll().trimmed());
        QVERIFY(crypto::ed25519Verify(publicKey, file.body, signature.body));
        QByteArray tampered = file.body;
        // Flips the lowest bit of one byte, so the length stays the same and only the content
        // differs. The file must be longer than 100 bytes for this index to exist.
        tampered[100] = char(tampered[100] ^ 1);
        QVERIFY(!crypto::ed25519Verify(publicKey, tampered, signature.body));
#ifndef Q_OS_WIN
        // Here the installer is a script that only records that it ran.
        QVERIFY(installer.path().endsWith(QStringLiteral(".run")));
        QTemporaryDir state;
        QFile script(state.filePath(QStringLiteral("setup.run")));
        QVERIFY(script.open(QIODevice::WriteOnly) && script.write(file.body) == file.body.size());
        // Closing flushes the script to disk before the shell reads it.
        script.close();
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the script's state folder into the temporary directory, so its log starts out
        // empty, is found below at a known place and leaves nothing in the user's own folders.
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        sh.setProcessEnvironment(env);
        sh.start(QStringLiteral("sh"), {script.fileName()});
        QVERIFY(sh.waitForFinished(10000) && sh.exitCode() == 0);
        QFile log(state.filePath(QStringLiteral("velmora-demo/installer.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().startsWith("build " + QByteArray::number(VELMORA_BUILD_NUMBER + 1) + " installer ran "));
#endif
        // Only "required" is sent, so the announcement made at the beginning stays in force. The
        // required build now equals the announced one and is above the running build, which makes
        // the update compulsory.
        control(m_demo, "POST", QStringLiteral("/control/update?required=1"));
        QCOMPARE(m_demo.call("GET", QStringLiteral("/startup")).result().toObject().value(QStringLiteral("version")).toObject().value(QStringLiteral("requires_version")).toInt(),
                 VELMORA_BUILD_NUMBER + 1);
        // Withdraws the announcement, since cleanup doesn't touch it and later tests ask the same
        // service for "/startup".
        control(m_demo, "POST", QStringLiteral("/control/update?announce=0&required=0"));
    }

    // Plays both sides: the socket client is the television showing a code, the HTTP calls are the
    // phone approving it, and the token then travels back over the socket.
    void qrChannelHandsOutAOneTimeLoginToken()
    {
        SocketIoClient tv;
        QVERIFY(tv.connectTo(m_demo.socket));
        tv.emitEvent(QStringLiteral("check_token"), QStringLiteral("Ab3dE9"));
        const QString data = tv.waitEvent(QStringLiteral("qr_code")).toObject().value(QStringLiteral("data")).toString();
        // The QR data is split at slashes and its last non-empty part is the code, so a slash at
        // the end does no harm.
        const QString code = data.split(QLatin1Char('/'), Qt::SkipEmptyParts).last();
        QCOMPARE(code.size(), 6);
        const QString phone = m_demo.login(QStringLiteral("subscriber"));
        // A wrong code is refused and must not spoil the pending one, which is approved in the
        // next step with the same phone key.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/tv-remote-login"), phone, {{QStringLiteral("token"), QStringLiteral("ZZZZZZ")}}).status, 422);
        const HttpResult approved = m_demo.call("POST", QStringLiteral("/tv-remote-login"), phone, {{QStringLiteral("token"), code}});
        QVERIFY(approved.ok());
        QCOMPARE(approved.result().toObject().value(QStringLiteral("device_limit")).toBool(), false);
        // The token is pushed to the television's socket once the phone has approved. It may
        // already be in the buffer when this wait begins, which waitEvent allows for.
        const QString token = tv.waitEvent(QStringLiteral("api_key")).toObject().value(QStringLiteral("easy_login_token")).toString();
        QVERIFY(!token.isEmpty());
        const QVariantMap form{{QStringLiteral("token"), token}, {QStringLiteral("device_model"), QStringLiteral("Windows")}, {QStringLiteral("android_version"), QStringLiteral("1.0.0")}};
        const HttpResult first = m_demo.call("POST", QStringLiteral("/easy-login"), {}, form);
        QVERIFY(first.ok());
        // The key that the token bought must belong to the account that approved on the phone.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), first.result().toObject().value(QStringLiteral("api_key")).toString())
                     .result().toObject().value(QStringLiteral("username")).toString(),
                 QStringLiteral("subscriber"));
        // The same form again: the first successful login used the token up.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/easy-login"), {}, form).status, 422);

        // The service can ask for a fresh token at any time.
        QCOMPARE(control(m_demo, "POST", QStringLiteral("/control/socket/new-token")).value(QStringLiteral("notified")).toInt(), 1);
        // waitEvent gives Undefined only on a timeout, so this asks for the event to arrive, with
        // or without an argument.
        QVERIFY(!tv.waitEvent(QStringLiteral("new_token")).isUndefined());
    }

    // A control call confirms a code for an account, even one at its device limit (whose own
    // devices could not): the easy-login then meets the limit and the token stays for the retry.
    void controlConfirmsAQrCode()
    {
        SocketIoClient tv;
        QVERIFY(tv.connectTo(m_demo.socket));
        tv.emitEvent(QStringLiteral("check_token"), QStringLiteral("Zx9Yw8"));
        const QString data = tv.waitEvent(QStringLiteral("qr_code")).toObject().value(QStringLiteral("data")).toString();
        // The unknown account is tried first with the same code, so the confirmation that follows
        // also shows that a refused attempt leaves the code usable.
        QCOMPARE(control(m_demo, "POST", QStringLiteral("/control/socket/confirm?username=nobody&code=") + data).value(QStringLiteral("error")).toString(),
                 QStringLiteral("unknown account"));
        QCOMPARE(control(m_demo, "POST", QStringLiteral("/control/socket/confirm?username=limited&code=") + data).value(QStringLiteral("confirmed")).toBool(),
                 true);
        const QString token = tv.waitEvent(QStringLiteral("api_key")).toObject().value(QStringLiteral("easy_login_token")).toString();
        const QVariantMap form{{QStringLiteral("token"), token}, {QStringLiteral("device_model"), QStringLiteral("Windows")}, {QStringLiteral("android_version"), QStringLiteral("1.0.0")}};
        // At the device limit the request still succeeds: the answer says "device_limit" and
        // carries a key, which is good enough to remove a device.
        const HttpResult refused = m_demo.call("POST", QStringLiteral("/easy-login"), {}, form);
        QVERIFY(refused.ok());
        QCOMPARE(refused.result().toObject().value(QStringLiteral("device_limit")).toBool(), true);
        const QString pending = refused.result().toObject().value(QStringLiteral("api_key")).toString();
        // Removes one device with the pending key to make room. Without this step the retry would
        // meet the limit again.
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/devices/0?method=delete"), pending, {}, R"({"_method":"delete"})").ok());
        // Sends the unchanged form, so the login works only if the refused attempt kept the token.
        // The last call then shows that the successful one spent it.
        const HttpResult retry = m_demo.call("POST", QStringLiteral("/easy-login"), {}, form);
        QCOMPARE(retry.result().toObject().value(QStringLiteral("device_limit")).toBool(), false);
        QCOMPARE(m_demo.call("POST", QStringLiteral("/easy-login"), {}, form).status, 422);
    }

    // Each row gives a rule, the status expected while it is active, 0 in "networkError" where the
    // transfer itself must succeed, and the name of the body check to apply.
    void faultSwitchesChangeTheAnswer_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("networkError");
        QTest::addColumn<QString>("check");
        QTest::newRow("5xx with HTML") << QStringLiteral("/api/startup=http-5xx:502") << 502 << int(QNetworkReply::ProxyConnectionRefusedError) << QStringLiteral("html");
        QTest::newRow("4xx with message") << QStringLiteral("/api/startup=http-4xx:422") << 422 << -1 << QStringLiteral("message");
        QTest::newRow("status false") << QStringLiteral("/api/startup=status-false") << 200 << 0 << QStringLiteral("false");
        QTest::newRow("wrong types") << QStringLiteral("/api/startup=wrong-types") << 200 << 0 << QStringLiteral("text-status");
        QTest::newRow("list") << QStringLiteral("/api/startup=list") << 200 << 0 << QStringLiteral("list");
        // Status 0 stands for no HTTP answer at all. The high count keeps the rule in force should
        // the network layer repeat the dropped request by itself; with a count of 1 such a repeat
        // would succeed and hide the fault.
        QTest::newRow("reset") << QStringLiteral("/api/startup=reset,times=1000") << 0 << -1 << QStringLiteral("failed");
        QTest::newRow("no length") << QStringLiteral("/api/startup=no-content-length") << 200 << 0 << QStringLiteral("no-length");
        QTest::newRow("slow body") << QStringLiteral("/api/startup=slow-body:200000") << 200 << 0 << QStringLiteral("envelope");
        QTest::newRow("latency") << QStringLiteral("/api/startup=latency:300") << 200 << 0 << QStringLiteral("envelope");
        QTest::newRow("ignore range") << QStringLiteral("/media/*=ignore-range") << 200 << 0 << QStringLiteral("full");
    }
    // Installs one rule, makes one request, checks the answer, then repeats the request without
    // the rule to see the normal answer return.
    void faultSwitchesChangeTheAnswer()
    {
        QFETCH(QString, rule);
        QFETCH(int, status);
        QFETCH(int, networkError);
        QFETCH(QString, check);
        // Rules without a count of their own get ",times=1", so "/api/startup=list" is sent as
        // "/api/startup=list,times=1". The list must then hold exactly one rule, which relies on
        // cleanup having emptied it before.
        QVERIFY(control(m_demo, "POST", QStringLiteral("/control/faults"), QJsonDocument(QJsonObject{{QStringLiteral("rule"), rule.contains(QLatin1String("times=")) ? rule : rule + QStringLiteral(",times=1")}}).toJson())
                    .value(QStringLiteral("faults")).toArray().size() == 1);
        // The media row asks for the first ten bytes. A service that ignores the range answers 200
        // with the whole file where 206 is normal.
        const bool media = rule.startsWith(QLatin1String("/media"));
        const HttpResult r = media ? m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/movies/1001/dubbed/480p-x264.mkv")), {{"Range", "bytes=0-9"}})
                                   : m_demo.call("GET", QStringLiteral("/startup"));
        QCOMPARE(r.status, status);
        if (networkError == 0)
            QCOMPARE(r.error, QNetworkReply::NoError);
        // Picks the check named in the row. For "message" the text must be non-empty and have
        // white space at an end, so a client that shows it has to trim it.
        if (check == QLatin1String("html"))
            QVERIFY(r.body.contains("<html>"));
        else if (check == QLatin1String("message"))
            QVERIFY(!r.message().trimmed().isEmpty() && r.message() != r.message().trimmed());
        else if (check == QLatin1String("false"))
            QCOMPARE(r.json().value(QStringLiteral("status")), QJsonValue(false));
        else if (check == QLatin1String("text-status"))
            QCOMPARE(r.json().value(QStringLiteral("status")), QJsonValue(QStringLiteral("true")));
        else if (check == QLatin1String("list"))
            QVERIFY(QJsonDocument::fromJson(r.body).isArray());
        else if (check == QLatin1String("failed"))
            QVERIFY(r.error != QNetworkReply::NoError);
        else if (check == QLatin1String("no-length")) {
            // Without a length the client can't compare sizes, so the body must still arrive whole
            // enough to parse as a successful answer.
            QVERIFY(!r.headers.contains("content-length"));
            QVERIFY(r.ok());
        } else if (check == QLatin1String("envelope"))
            QVERIFY(r.ok());
        else if (check == QLatin1String("full"))
            QVERIFY(r.body.size() > 10 && !r.headers.contains("content-range"));
        // A switch that is used up no longer applies.
        control(m_demo, "DELETE", QStringLiteral("/control/faults"));
        QVERIFY(media ? m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/movies/1001/dubbed/480p-x264.mkv")), {{"Range", "bytes=0-9"}}).status == 206
                      : m_demo.call("GET", QStringLiteral("/startup")).ok());
    }

    // Switches that shape listing pages, and a switch limited to one page.
    void listingSwitchesShapePages_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QList<int>>("sizes");     // of pages 1, 2, 3 (-1: the request fails)
        QTest::addColumn<int>("repeated");         // items of page 2 that page 1 held
        QTest::newRow("pages of 10") << QStringLiteral("/api/advanced_search=page-size:10") << QList<int>{10, 10, 10} << 0;
        QTest::newRow("pages of 9") << QStringLiteral("/api/advanced_search=page-size:9") << QList<int>{9, 9, 9} << 0;
        QTest::newRow("pages that overlap") << QStringLiteral("/api/advanced_search=overlap:5") << QList<int>{20, 20, 20} << 5;
        // Without a number the overlap is the whole page: all 20 items of page 1 come back on page
        // 2.
        QTest::newRow("each page repeats the one before") << QStringLiteral("/api/advanced_search=overlap") << QList<int>{20, 20, 20} << 20;
        // The query condition limits the rule to requests whose "page" is 2, so pages 1 and 3 stay
        // normal.
        QTest::newRow("the second page fails") << QStringLiteral("/api/advanced_search=http-5xx:503,query=page:2") << QList<int>{20, -1, 20} << 0;
        QTest::newRow("the second page fails once") << QStringLiteral("/api/advanced_search=http-5xx,query=page:2,times=1") << QList<int>{20, -1, 20} << 0;
    }
    // Fetches three pages under the rule, compares their sizes and then counts the ids that the
    // first two have in common.
    void listingSwitchesShapePages()
    {
        QFETCH(QString, rule);
        QFETCH(QList<int>, sizes);
        QFETCH(int, repeated);
        control(m_demo, "DELETE", QStringLiteral("/control/faults"));
        QVERIFY(control(m_demo, "POST", QStringLiteral("/control/faults"), QJsonDocument(QJsonObject{{QStringLiteral("rule"), rule}}).toJson())
                    .value(QStringLiteral("faults")).isArray());
        QList<QSet<int>> pages;
        for (int page = 1; page <= 3; ++page) {
            const HttpResult r = m_demo.call("GET", QStringLiteral("/advanced_search?s=the&page=%1").arg(page));
            if (sizes[page - 1] < 0) {
                // A rule without a code answers 500; the row that names 503 gets 503.
                QCOMPARE(r.status, rule.contains(QLatin1String(":503")) ? 503 : 500);
                // An empty set keeps the list in step with the page numbers. For a failed page 2
                // the intersection below is then empty, which matches the expected 0.
                pages.append(QSet<int>());
                continue;
            }
            QVERIFY(r.ok());
            QCOMPARE(r.result().toArray().size(), sizes[page - 1]);
            QSet<int> ids;
            for (const auto &card : r.result().toArray())
                ids.insert(card.toObject().value(QStringLiteral("id")).toInt());
            pages.append(ids);
        }
        // With "overlap:5" both sets hold 20 ids and share 5, so the second page brings 15 new
        // ones.
        QCOMPARE(int(QSet<int>(pages[0]).intersect(pages[1]).size()), repeated);
        // Other listings and other pages keep their shape.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/archive/movies?page=2")).result().toArray().size(), 20);
        if (rule.contains(QLatin1String("times=1")))
            QVERIFY(m_demo.call("GET", QStringLiteral("/advanced_search?s=the&page=2")).ok());
        control(m_demo, "DELETE", QStringLiteral("/control/faults"));
        // The condition has a name but no value, so the rule is rejected with an error text. This
        // call also passes the rule in the address where the others use a JSON body.
        QCOMPARE(control(m_demo, "POST", QStringLiteral("/control/faults?rule=/api/x=latency,query=page")).value(QStringLiteral("error")).isString(), true);
    }

    // A request whose client gives up before the answer is noted as abandoned; one answered is not.
    void abandonedRequestsAreNoted_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("abandoned");
        // The client gives up after 500 ms, well inside the 3000 ms delay, so the answer is
        // certainly still pending.
        QTest::newRow("slow answer, cancelled") << QStringLiteral("/img/poster/1001.jpg=latency:3000,times=1") << true;
        QTest::newRow("no answer, cancelled") << QStringLiteral("/img/poster/1001.jpg=timeout,times=1") << true;
        QTest::newRow("slow answer, awaited") << QStringLiteral("/img/poster/1001.jpg=latency:200,times=1") << false;
    }
    void abandonedRequestsAreNoted()
    {
        QFETCH(QString, rule);
        QFETCH(bool, abandoned);
        // Notes outlive the request they describe, so those of earlier rows and tests are removed
        // before counting.
        control(m_demo, "DELETE", QStringLiteral("/control/abandoned"));
        control(m_demo, "POST", QStringLiteral("/control/faults"), QJsonDocument(QJsonObject{{QStringLiteral("rule"), rule}}).toJson());
        QNetworkAccessManager nam;
        // Uses its own manager because the test needs the reply object to abort it halfway.
        QNetworkReply *reply = nam.get(QNetworkRequest(m_demo.mediaUrl(QStringLiteral("/img/poster/1001.jpg?from=test"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (abandoned) {
            QTest::qWait(500);
            QVERIFY(finished.isEmpty());
            // abort() emits finished at once, so the spy already holds one signal at the next
            // check. Only the awaited row really waits there, for up to five seconds.
            reply->abort();
        }
        QVERIFY(finished.size() == 1 || finished.wait(5000));
        reply->deleteLater();
        QJsonArray noted;
        // The service learns of the closed connection a little later, so the list is polled up to
        // 50 times, 20 ms apart. For the awaited row the condition is 0 < 0 and the loop is
        // skipped.
        for (int i = 0; i < 50 && noted.size() < (abandoned ? 1 : 0); ++i) {
            QTest::qWait(20);
            noted = control(m_demo, "GET", QStringLiteral("/control/abandoned")).value(QStringLiteral("abandoned")).toArray();
        }
        // The extra pause and the second reading catch a note that comes late or twice. For the
        // awaited row this is the only reading, so the pause gives a wrong note time to show up.
        QTest::qWait(100);
        noted = control(m_demo, "GET", QStringLiteral("/control/abandoned")).value(QStringLiteral("abandoned")).toArray();
        QCOMPARE(noted.size(), abandoned ? 1 : 0);
        if (abandoned) {
            QCOMPARE(noted.first().toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/img/poster/1001.jpg"));
            QCOMPARE(noted.first().toObject().value(QStringLiteral("query")).toString(), QStringLiteral("from=test"));
        }
        control(m_demo, "DELETE", QStringLiteral("/control/faults"));
    }

    // A data folder from an older service gets a new catalogue; a current one is kept.
    void olderCatalogueIsSeededAnew_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("kept");
        QTest::newRow("current") << int(Catalogue::kSeedVersion) << true;
        QTest::newRow("older") << 1 << false;
    }
    // Prepares a data folder, marks a row in it and sets the stored version, then prepares it
    // again with the same arguments. Whether the mark survives tells a kept catalogue from a
    // rebuilt one.
    void olderCatalogueIsSeededAnew()
    {
        QFETCH(int, version);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString service = QString::fromLocal8Bit(qgetenv("VELMORA_DEMO_BIN"));
        const QStringList common{QStringLiteral("--data"), data, QStringLiteral("--media-dir"), QString::fromLocal8Bit(qgetenv("VELMORA_DEMO_MEDIA_CACHE")),
                                 QStringLiteral("--prepare"), QStringLiteral("--quiet")};
        // execute() blocks until the process has ended, so the service no longer has the database
        // open when the test changes it.
        QCOMPARE(QProcess::execute(service, common), 0);
        const QString file = QDir(data).filePath(QStringLiteral("catalogue.sqlite"));
        {
            // The block ends the life of the connection and its query before removeDatabase is
            // called; Qt warns about a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE users SET first_name='marker' WHERE username='guest'")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        QCOMPARE(QProcess::execute(service, common), 0);
        QString guestName;
        int versionAfter = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT first_name FROM users WHERE username='guest'")) && q.next());
            guestName = q.value(0).toString();
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
            versionAfter = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
        // The mark must be there exactly when the row expects the catalogue to be kept: a lost
        // mark fails the "current" row and a surviving one fails the "older" row.
        QCOMPARE(guestName == QLatin1String("marker"), kept);
        // Both rows end at the current version, so a rebuilt catalogue won't be rebuilt again at
        // the next start.
        QCOMPARE(versionAfter, int(Catalogue::kSeedVersion));
    }

    // A slowed body really arrives at about its rate, whatever the reader's pace.
    void slowBodyKeepsItsRate()
    {
        control(m_demo, "POST", QStringLiteral("/control/faults?rule=/media/*=slow-body:262144"));
        const QUrl url = m_demo.mediaUrl(QStringLiteral("/media/movies/1001/dubbed/480p-x264.mkv"));
        QElapsedTimer clock;
        clock.start();
        // The range is 524288 bytes at 262144 bytes a second, about two seconds. The check asks
        // for at least 1500 ms, which tolerates a first block sent at once but not an unslowed
        // body.
        const HttpResult r = m_demo.send("GET", url, {{"Range", "bytes=0-524287"}});
        QCOMPARE(r.status, 206);
        QCOMPARE(r.body.size(), 524288);
        QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
        control(m_demo, "DELETE", QStringLiteral("/control/faults"));
    }

    void changingEtagAndMalformedSwitches()
    {
        control(m_demo, "POST", QStringLiteral("/control/faults?rule=/media/*=change-etag"));
        const QUrl url = m_demo.mediaUrl(QStringLiteral("/media/movies/1001/dubbed/480p-x264.mkv"));
        // The rule has no count, so it applies to both requests. The address is the same each
        // time, and only the switch makes the tags differ.
        QVERIFY(m_demo.send("HEAD", url).headers.value("etag") != m_demo.send("HEAD", url).headers.value("etag"));
        QCOMPARE(control(m_demo, "POST", QStringLiteral("/control/faults?rule=/api/x=explode")).value(QStringLiteral("error")).isString(), true);
    }

    void requestLogShowsHeadersButNoSecrets()
    {
        // The password is spelled out here so that the same text can be searched for in the log.
        const QString key = m_demo.login(QStringLiteral("subscriber"), QStringLiteral("velmora1234"));
        m_demo.call("GET", QStringLiteral("/user/data"), key);
        m_demo.call("GET", QStringLiteral("/startup"));
        QFile log(m_demo.requestLogPath());
        // The service is still running, so the lines for the two requests above must have reached
        // the file by now.
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(!text.contains(key.toLatin1()));
        QVERIFY(!text.contains("velmora1234"));
        bool withKey = false, withoutKey = false;
        // Each line of the log is a JSON object of its own. The empty piece after the last line
        // end parses to an empty object and matches neither path.
        for (const QByteArray &line : text.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // "Bearer+key" says that a key was sent without giving it, and plain "Bearer" that the
            // header held none. One fitting line is enough for each flag, since |= keeps an
            // earlier hit.
            if (o.value(QStringLiteral("path")) == QLatin1String("/api/user/data"))
                withKey |= o.value(QStringLiteral("key")) == QLatin1String("Bearer+key") && o.value(QStringLiteral("desktop")) == QLatin1String("Windows");
            if (o.value(QStringLiteral("path")) == QLatin1String("/api/startup"))
                withoutKey |= o.value(QStringLiteral("key")) == QLatin1String("Bearer");
        }
        QVERIFY(withKey);
        QVERIFY(withoutKey);
    }
};

// Runs the tests under a QCoreApplication: sockets, timers and processes need the event loop but
// no display.
QTEST_GUILESS_MAIN(DemoFlowsTest)
#include "tst_demo_flows.moc"
