// The request layer against a real loopback HTTPS server with a self-signed certificate:
// pinning, the service headers, request encodings and every failure's message.

#include "data/local/temp_db.h"
#include "data/remote/api_service/base_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "fixture_server.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>
#include <QTest>

namespace {

// Hands back what it is given. The converter receives the whole response object, not just its
// "result" member (converterErrorFailsTheResponse digs "result" out itself), so with this one the
// result of a response is the complete body.
QJsonValue keep(const QJsonValue &v)
{
    return v;
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test function and each of its
// data rows, so a row starts with its own server, client and service. The address, pin and API key
// are globals that outlive a row: init sets the first two again, while the key is cleared by the
// test that uses it.
class TestRequestLayer : public QObject
{
    Q_OBJECT

    TestCertificate m_cert;
    // A well-formed pin for a key the server never presents; it shows that a mismatch is refused,
    // not just a malformed pin.
    TestCertificate m_otherCert;
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<DioHelper> m_dio;
    // Works through the raw pointer of m_dio and is declared after it: members are destroyed in
    // reverse order, so the service goes before the client it uses.
    std::unique_ptr<BaseApiService> m_api;

    // Writes the globals that requests take their address and pin from. Tests call it after m_api
    // exists and expect the next request to follow, so the service must not keep a copy from its
    // construction.
    void pointAt(const QString &base, const QString &pin)
    {
        apiBaseUrl = base;
        apiCertificatePin = pin;
    }

    // Makes the coroutine look synchronous: QCoro::waitFor spins an event loop until the task
    // ends, so timers and sockets of this thread keep working meanwhile. The path is relative to
    // the API root: "/ok" arrives as "/api/ok".
    ApiResponse<QJsonValue> get(const QString &path, QueryParams query = {}, QPointer<CancelToken> cancel = nullptr)
    {
        return QCoro::waitFor(m_api->get<QJsonValue>(path, keep, std::move(query), cancel));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_cert = makeSelfSignedCertificate();
        m_otherCert = makeSelfSignedCertificate();
        QVERIFY(m_cert.isValid() && m_otherCert.isValid());
        // The client's own pin calculation must agree with the certificate helper's. If the two
        // differed, the pin rows below would fail for a reason that has nothing to do with
        // accepting or refusing.
        QCOMPARE(DioHelper::sha256SpkiPinBase64(m_cert.certificate), m_cert.pin);
    }

    void init()
    {
        TempDb::resetForTesting();
        // Fixes the connectivity check to "online", so the results do not depend on the network of
        // the machine running the tests.
        ConnectionChecker::setOverride(true);
        m_server = std::make_unique<FixtureServer>();
        // A failing QVERIFY leaves init at once, and Qt Test then skips the test function instead
        // of running it without a server.
        QVERIFY(m_server->start(m_cert.certificate, m_cert.key));
        m_server->setJson(QStringLiteral("/api/ok"), R"({"status":true,"message":"","result":{"n":1}})");
        m_dio = std::make_unique<DioHelper>();
        m_api = std::make_unique<BaseApiService>(m_dio.get());
        // Comes after start, when the server has its address, and undoes whatever address and pin
        // the previous test left in the globals.
        pointAt(m_server->baseUrl(), m_cert.pin);
    }

    void cleanup()
    {
        // Runs after a failed test too, so the forced offline state of offlineGateSendsNothing
        // cannot leak into later ones.
        ConnectionChecker::setOverride(std::nullopt);
    }

    void pinDecidesOnUntrustedCertificate_data()
    {
        QTest::addColumn<QString>("pinKind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the pinned key") << "exact" << true;
        // The "sha256/" prefix and the surrounding blanks and line break are dropped before
        // comparing, so a pin pasted in that form still matches.
        QTest::newRow("prefix and blanks") << "prefixed" << true;
        QTest::newRow("another key") << "other" << false;
        // A SHA-256 digest has 32 bytes, which makes 44 Base64 characters ending in one "=".
        // Without it 43 remain, and the pin is refused although it stands for the same digest.
        QTest::newRow("unpadded Base64") << "unpadded" << false;
        QTest::newRow("no pin") << "empty" << false;
    }
    void pinDecidesOnUntrustedCertificate()
    {
        QFETCH(QString, pinKind);
        QFETCH(bool, accepted);
        // The "empty" row matches none of the branches and keeps this null string: a missing pin
        // must refuse the self-signed certificate, not switch the check off.
        QString pin;
        if (pinKind == QLatin1String("exact"))
            pin = m_cert.pin;
        else if (pinKind == QLatin1String("prefixed"))
            pin = QStringLiteral("  sha256/") + m_cert.pin + QStringLiteral(" \n");
        else if (pinKind == QLatin1String("other"))
            pin = m_otherCert.pin;
        else if (pinKind == QLatin1String("unpadded"))
            pin = QString(m_cert.pin).remove(QLatin1Char('='));
        pointAt(m_server->baseUrl(), pin);
        const auto r = get(QStringLiteral("/ok"));
        QCOMPARE(r.status, accepted);
        // A refused certificate ends the TLS handshake before any HTTP is sent, so the server must
        // have seen no request at all; a failed response alone would not prove that.
        QCOMPARE(m_server->requests().size(), accepted ? 1 : 0);
        if (!accepted)
            QVERIFY(!r.message.value_or(QString()).isEmpty());
    }

    // The pinned key is trusted only under the API host's own name.
    void rightKeyUnderAnotherHostIsRejected()
    {
        QVERIFY(DioHelper::acceptUntrustedCertificate(QStringLiteral("127.0.0.1"), m_cert.certificate,
                                                      QStringLiteral("127.0.0.1"), m_cert.pin));
        QVERIFY(!DioHelper::acceptUntrustedCertificate(QStringLiteral("localhost"), m_cert.certificate,
                                                       QStringLiteral("127.0.0.1"), m_cert.pin));
    }

    void headersCarryTheKey()
    {
        // Checked on the wire: a conforming server would trim the blank after "Bearer".
        RawHttpServer raw;
        QVERIFY(raw.start());
        pointAt(raw.baseUrl(), QString());
        // The key is a global that init does not reset, so the test clears it before its first
        // request and again before its last.
        currentApiKey.clear();
        QVERIFY(get(QStringLiteral("/startup")).status);
        // The same service object is used for all three requests, so the new key shows up only if
        // the header is built per request.
        currentApiKey = QStringLiteral("k-123");
        QVERIFY(get(QStringLiteral("/startup")).status);
        currentApiKey.clear();
        QVERIFY(get(QStringLiteral("/startup")).status);
        // Must hold before the loop, which indexes the requests 0 to 2.
        QCOMPARE(raw.requests().size(), 3);
        // Without a key the header is still sent, as "Bearer " with its trailing blank. The line
        // breaks on both sides make the match exact: the keyed value "Bearer k-123" cannot pass
        // for the empty one, nor the reverse.
        const QByteArray expected[] = {"\r\nVELMORA-API-KEY: Bearer \r\n", "\r\nVELMORA-API-KEY: Bearer k-123\r\n",
                                       "\r\nVELMORA-API-KEY: Bearer \r\n"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(raw.requests().at(i).contains(expected[i]), raw.requests().at(i).constData());
            QVERIFY(raw.requests().at(i).contains("\r\nVELMORA-DESKTOP: Windows\r\n"));
            QVERIFY(raw.requests().at(i).startsWith("GET /api/startup HTTP/1.1\r\n"));
        }
    }

    // A status line followed by a body that breaks off is a dropped connection, for the API client
    // and for the link client alike (a cut address text must never be taken for the whole).
    void bodyCutShortIsATransportFailure()
    {
        RawHttpServer raw;
        raw.setHandler([](const QByteArray &) {
            // The body sent is 32 bytes of the 400 declared, so the client is still waiting for
            // 368 when the connection ends.
            CannedResponse r{200, "application/json", "{\"status\":true,\"message\":\"\",\"res"};
            r.declaredLength = 400;
            return std::optional<CannedResponse>(r);
        });
        QVERIFY(raw.start());
        pointAt(raw.baseUrl(), QString());
        const auto r = get(QStringLiteral("/startup"));
        QVERIFY(!r.status);
        // The text matters: a fragment handed to the JSON parser would give the "invalid answer"
        // message of answersBecomeResponses instead, and blame the content for a broken transfer.
        QCOMPARE(r.message.value_or(QString()), QStringLiteral("سرور اتصال را قطع کرد"));

        raw.setHandler([](const QByteArray &) {
            // Here 14 of 64 declared bytes arrive. Plain text has no syntax that would expose the
            // cut, so the declared length is the only sign of it.
            CannedResponse r{200, "text/plain", "U2FsdGVkX1+cut"};
            r.declaredLength = 64;
            return std::optional<CannedResponse>(r);
        });
        HttpRequestParts parts;
        parts.path = QStringLiteral("/");
        // The link client is used without the API service on top, so the failure is read from the
        // HttpOutcome itself and not from an ApiResponse.
        const HttpClient linkClient = m_dio->getLinkDio(raw.baseUrl());
        const HttpOutcome link = QCoro::waitFor(linkClient.send(parts));
        QVERIFY(link.failed);
        QCOMPARE(link.clientMessage, QStringLiteral("سرور اتصال را قطع کرد"));
    }

    // A server that reads a request and closes the connection without answering may already have
    // acted on it: a request that changes something goes out once, on one connection, and fails
    // with the dropped-connection text instead of being sent again.
    void changingRequestsGoOutOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("POST form") << "post form";
        QTest::newRow("POST with a file") << "post file";
        QTest::newRow("POST without body") << "post";
        QTest::newRow("PUT") << "put";
        QTest::newRow("DELETE with body") << "delete body";
        QTest::newRow("DELETE without body") << "delete";
    }
    void changingRequestsGoOutOnce()
    {
        QFETCH(QString, kind);
        RawHttpServer raw;
        // An empty optional makes the server close the connection without answering.
        raw.setHandler([](const QByteArray &) { return std::optional<CannedResponse>(); });
        QVERIFY(raw.start());
        pointAt(raw.baseUrl(), QString());
        QTemporaryDir dir;
        const QString filePath = dir.filePath(QStringLiteral("avatar.png"));
        QFile file(filePath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("PNGDATA") == 7);
        // Closing flushes QFile's buffer; until then the upload could find an empty file on disk.
        file.close();

        const QString path = QStringLiteral("/comment/1/add");
        const QJsonObject json{{QStringLiteral("post_id"), 7}};
        ApiResponse<QJsonValue> r;
        // The form, the file and the JSON bodies are built in different ways, and a request
        // without a body differs again, so each kind is sent through its own call. The last branch
        // is the DELETE without a body.
        if (kind == QLatin1String("post form"))
            r = QCoro::waitFor(m_api->post<QJsonValue>(path, keep, FormBody{{QStringLiteral("comment"), QStringLiteral("سلام")}}));
        else if (kind == QLatin1String("post file"))
            r = QCoro::waitFor(m_api->post<QJsonValue>(path, keep, FormBody{{QStringLiteral("avatar"), FileUpload{filePath, {}}}}));
        else if (kind == QLatin1String("post"))
            r = QCoro::waitFor(m_api->post<QJsonValue>(path, keep));
        else if (kind == QLatin1String("put"))
            r = QCoro::waitFor(m_api->put<QJsonValue>(path, keep, json));
        else if (kind == QLatin1String("delete body"))
            r = QCoro::waitFor(m_api->del<QJsonValue>(path, keep, json));
        else
            r = QCoro::waitFor(m_api->del<QJsonValue>(path, keep));

        QVERIFY(!r.status);
        QCOMPARE(r.message.value_or(QString()), QStringLiteral("سرور اتصال را قطع کرد"));
        // Two counts, because either can miss something: a repeat on the same connection raises
        // only the requests, and a reconnect that sends nothing raises only the connections.
        QCOMPARE(raw.requests().size(), 1);
        QCOMPARE(raw.connections(), 1);
    }

    // A kept-alive connection that the server closed while idle is not a dropped request: the
    // next POST goes out on a new connection and succeeds.
    void postAfterAnIdleConnectionClosedGoesThrough()
    {
        RawHttpServer raw;
        raw.setHandler([](const QByteArray &) {
            CannedResponse r{200, "application/json", R"({"status":true})"};
            // The answer is complete and the connection is closed 50 ms later, while it sits idle
            // in the client's pool.
            r.closeAfterMs = 50;
            return std::optional<CannedResponse>(r);
        });
        QVERIFY(raw.start());
        pointAt(raw.baseUrl(), QString());
        QVERIFY(get(QStringLiteral("/startup")).status);
        // Well past the 50 ms. qWait also keeps the event loop running, so the client can notice
        // the close before the POST; a plain sleep would leave the dead connection looking usable.
        QTest::qWait(300);
        const auto r = QCoro::waitFor(m_api->post<QJsonValue>(QStringLiteral("/comment/1/add"), keep,
                                                              FormBody{{QStringLiteral("comment"), QStringLiteral("x")}}));
        QVERIFY2(r.status, qPrintable(r.message.value_or(QString())));
        // One GET and one POST, each on its own connection: the POST was neither lost on the
        // closed one nor sent twice.
        QCOMPARE(raw.requests().size(), 2);
        QCOMPARE(raw.connections(), 2);
    }

    // A server that accepts and then says nothing: the request times out with the time-out text,
    // not the cancellation one (Qt reports its own time-out as an abort).
    void silentServerTimesOut()
    {
        QTcpServer silent;
        // Without a port argument the system picks a free one. The connection is established, but
        // nothing reads from it or writes to it, so only the client's own timer can end the
        // request.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HttpClient client = m_dio->getLinkDio(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        client.setTimeout(std::chrono::milliseconds(300));
        HttpRequestParts parts;
        parts.path = QStringLiteral("/");
        const HttpOutcome outcome = QCoro::waitFor(client.send(parts));
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.clientMessage, QStringLiteral("زمان انتظار برای پاسخ سرور به پایان رسید"));

        // Cancelled by the caller it stays "cancelled".
        CancelToken token;
        // Fires during the waitFor below, whose event loop runs the timer. At 100 ms it comes long
        // before the 5000 ms time-out set next, so the outcome can only be the cancellation.
        QTimer::singleShot(100, &token, &CancelToken::cancel);
        client.setTimeout(std::chrono::milliseconds(5000));
        const HttpOutcome cancelled = QCoro::waitFor(client.send(parts, &token));
        QCOMPARE(cancelled.clientMessage, QStringLiteral("درخواست لغو شد"));
    }

    // Texts from the service placed in a path stay one segment on the wire.
    void pathSegmentsFromDataAreEncoded_data()
    {
        QTest::addColumn<QString>("taxonomy");
        QTest::addColumn<QByteArray>("requestLine");
        // Each expected text ends with "?", which proves that the id 5 is a whole segment directly
        // before the query. The comparison is by prefix, so the query parameters themselves stay
        // open.
        QTest::newRow("plain") << "genres" << QByteArray("GET /api/archive/genres/5?");
        // The dots survive here because they are only part of a longer segment once the slashes
        // have become %2F.
        QTest::newRow("slash, query and fragment") << "a/../b?x#y" << QByteArray("GET /api/archive/a%2F..%2Fb%3Fx%23y/5?");
        // A segment that is just ".." cannot be protected by escaping, since dots are unreserved
        // and path normalisation would climb a level. It is emptied instead, which leaves the
        // double slash.
        QTest::newRow("parent") << ".." << QByteArray("GET /api/archive//5?");
        QTest::newRow("percent") << "100%" << QByteArray("GET /api/archive/100%25/5?");
    }
    void pathSegmentsFromDataAreEncoded()
    {
        QFETCH(QString, taxonomy);
        QFETCH(QByteArray, requestLine);
        RawHttpServer raw("{\"status\":true,\"result\":[]}");
        QVERIFY(raw.start());
        pointAt(raw.baseUrl(), QString());
        VideoApiService videos(m_dio.get());
        QVERIFY(QCoro::waitFor(videos.getPostWithTaxonomy(taxonomy, 5, 0, QString(), QString(), 0, 1)).status);
        QCOMPARE(raw.requests().size(), 1);
        QVERIFY2(raw.requests().first().startsWith(requestLine), raw.requests().first().left(80).constData());
    }

    // Joined blindly, the base and "/api/ok" would give "//api/ok", which the fixture has no
    // answer for.
    void baseWithTrailingSlashIsJoinedOnce()
    {
        pointAt(m_server->baseUrl() + QLatin1Char('/'), m_cert.pin);
        QVERIFY(get(QStringLiteral("/ok")).status);
        QCOMPARE(m_server->requests().constLast().url.path(), QStringLiteral("/api/ok"));
    }

    // An empty value and a missing one differ on the wire: "empty" keeps its equals sign, "bare"
    // has none. Blanks become %20 and not "+", and the four Persian letters become eight UTF-8
    // bytes.
    void queryStringKeepsOrderAndEncoding()
    {
        get(QStringLiteral("/ok"), {{QStringLiteral("q"), QStringLiteral("a b&c=d")},
                                    {QStringLiteral("empty"), QString()},
                                    {QStringLiteral("bare"), std::nullopt},
                                    {QStringLiteral("fa"), QStringLiteral("فیلم")},
                                    {QStringLiteral("page"), QStringLiteral("2")}});
        QCOMPARE(m_server->requests().constLast().rawQuery,
                 QByteArray("q=a%20b%26c%3Dd&empty=&bare&fa=%D9%81%DB%8C%D9%84%D9%85&page=2"));
    }

    void postSendsMultipartTextAndFileParts()
    {
        QTemporaryDir dir;
        const QString filePath = dir.filePath(QStringLiteral("avatar.png"));
        QFile file(filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        file.close();
        // One field for each kind of value: a number and a boolean go out as text, and the field
        // without a value still gets a part, with an empty body.
        FormBody body{{QStringLiteral("n"), qint64(2)},
                      {QStringLiteral("none"), std::monostate{}},
                      {QStringLiteral("flag"), true},
                      {QStringLiteral("name"), QStringLiteral("سارا")},
                      {QStringLiteral("avatar"), FileUpload{filePath, {}}}};
        const auto r = QCoro::waitFor(m_api->post<QJsonValue>(QStringLiteral("/ok"), keep, body));
        QVERIFY(r.status);
        const auto &req = m_server->requests().constLast();
        QCOMPARE(req.method, QByteArray("POST"));
        // Unlike PUT and DELETE, a POST adds no method parameter to the query.
        QVERIFY(req.rawQuery.isEmpty());
        QVERIFY(req.header("Content-Type").startsWith("multipart/form-data"));
        const QByteArray b = req.body;
        // The blank line before the value and the line break after it pin the whole content of the
        // part, so "2" would not match "2.0" or "12".
        QVERIFY(b.contains("name=\"n\"\r\n\r\n2\r\n"));
        QVERIFY(b.contains("name=\"none\"\r\n\r\n\r\n"));
        QVERIFY(b.contains("name=\"flag\"\r\n\r\ntrue\r\n"));
        QVERIFY(b.contains(QStringLiteral("\r\n\r\nسارا\r\n").toUtf8()));
        // FileUpload was given no name of its own, so the last component of the path is used and
        // the local directory is not sent.
        QVERIFY(b.contains("name=\"avatar\"; filename=\"avatar.png\""));
        QVERIFY(b.contains("PNGDATA"));
    }

    void postWithoutBodySendsNothing()
    {
        QVERIFY(QCoro::waitFor(m_api->post<QJsonValue>(QStringLiteral("/ok"), keep)).status);
        QVERIFY(m_server->requests().constLast().body.isEmpty());
    }

    void putAndDeleteCarryTheirMethodParameters()
    {
        QCoro::waitFor(m_api->put<QJsonValue>(QStringLiteral("/ok"), keep, QJsonObject{{QStringLiteral("a"), 1}}));
        // A copy, not a reference: the list of requests grows with the DELETE calls that follow.
        auto req = m_server->requests().constLast();
        QCOMPARE(req.method, QByteArray("PUT"));
        QCOMPARE(req.rawQuery, QByteArray("_method=put"));
        QCOMPARE(req.body, QByteArray(R"({"a":1})"));
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));

        QCoro::waitFor(m_api->del<QJsonValue>(QStringLiteral("/ok"), keep));
        req = m_server->requests().constLast();
        QCOMPARE(req.method, QByteArray("DELETE"));
        // The parameter is "method" here but "_method" for PUT. The test holds both spellings, so
        // making them uniform would break it.
        QCOMPARE(req.rawQuery, QByteArray("method=delete"));
        QVERIFY(req.body.isEmpty());

        QCoro::waitFor(m_api->del<QJsonValue>(QStringLiteral("/ok"), keep, QJsonObject{{QStringLiteral("id"), 7}}));
        QCOMPARE(m_server->requests().constLast().body, QByteArray(R"({"id":7})"));
    }

    // An expected message that begins with « is only looked for inside the real one, as the parse
    // errors name the offending field within a longer text; the others must match exactly.
    void answersBecomeResponses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("پاسخ سرور نامعتبر است");
        QTest::newRow("status only") << 200 << QByteArray("application/json") << QByteArray(R"({"status":true})") << true << QString();
        QTest::newRow("service refusal") << 200 << QByteArray("application/json")
                                         << QByteArray(R"({"status":false,"message":"رمز اشتباه است"})") << false << "رمز اشتباه است";
        QTest::newRow("status as text") << 200 << QByteArray("application/json") << QByteArray(R"({"status":"true"})") << false << "«status»";
        // In a 200 answer a numeric message is a type error that fails the response, although its
        // status is true. In an error answer, as in the 404 row, the number is turned into text
        // and shown.
        QTest::newRow("message as number") << 200 << QByteArray("application/json") << QByteArray(R"({"status":true,"message":5})") << false << "«message»";
        QTest::newRow("list body") << 200 << QByteArray("application/json") << QByteArray("[1,2]") << false << invalid;
        QTest::newRow("text body") << 200 << QByteArray("text/plain") << QByteArray("ok") << false << invalid;
        QTest::newRow("empty body") << 200 << QByteArray("application/json") << QByteArray() << false << invalid;
        QTest::newRow("broken json") << 200 << QByteArray("application/json") << QByteArray("{\"status\":") << false << invalid;
        QTest::newRow("422 message trimmed") << 422 << QByteArray("application/json")
                                             << QByteArray(R"({"message":"  شماره موبایل نامعتبر است  "})") << false << "شماره موبایل نامعتبر است";
        QTest::newRow("404 numeric message") << 404 << QByteArray("application/json") << QByteArray(R"({"message":12})") << false << "12";
        QTest::newRow("500 html") << 500 << QByteArray("text/html") << QByteArray("  <html><body>Bad gateway</body></html>\n")
                                  << false << "<html><body>Bad gateway</body></html>";
        // With no usable text in the body, the message is built from the HTTP code. The null
        // message and the object without one end the same way.
        QTest::newRow("500 empty") << 500 << QByteArray("text/html") << QByteArray() << false << "پاسخ ناموفق از سرور (کد 500)";
        QTest::newRow("500 message null") << 500 << QByteArray("application/json") << QByteArray("{\"message\":null}") << false
                                          << "پاسخ ناموفق از سرور (کد 500)";
        QTest::newRow("401 object without message") << 401 << QByteArray("application/json") << QByteArray(R"({"error":1})")
                                                    << false << "پاسخ ناموفق از سرور (کد 401)";
    }
    void answersBecomeResponses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        m_server->setResponse(QStringLiteral("/api/case"), CannedResponse{status, contentType, body});
        const auto r = get(QStringLiteral("/case"));
        QCOMPARE(r.status, ok);
        const QString got = r.message.value_or(QStringLiteral("<none>"));
        if (message.startsWith(QStringLiteral("«")))
            QVERIFY2(got.contains(message), qPrintable(got));
        else
            QCOMPARE(got, message);
        QCOMPARE(r.toDataState().isSuccess(), ok);
    }

    void transportFailuresHaveMessages()
    {
        m_server->setResponse(QStringLiteral("/api/drop"), CannedResponse{200, "", "", true});
        auto r = get(QStringLiteral("/drop"));
        QVERIFY(!r.status);
        QVERIFY(!r.message->isEmpty());

        // Nothing listens on this port, so the connection is refused before TLS begins and the pin
        // plays no part.
        pointAt(QStringLiteral("https://127.0.0.1:%1").arg(unusedLoopbackPort()), m_cert.pin);
        r = get(QStringLiteral("/ok"));
        QCOMPARE(r.message.value_or(QString()), QStringLiteral("اتصال به سرور برقرار نشد"));

        // No address yet: the base is just "/api" and the request fails without a crash.
        pointAt(QString(), QString());
        r = get(QStringLiteral("/startup"));
        QVERIFY(!r.status);
        QVERIFY(!r.message->isEmpty());
    }

    void offlineGateSendsNothing()
    {
        ConnectionChecker::setOverride(false);
        const auto r = get(QStringLiteral("/ok"));
        QVERIFY(!r.status);
        QCOMPARE(*r.message, QStringLiteral("لطفا اتصال اینترنت خود را بررسی نمائید"));
        // The fixture server is running and reachable, so an empty list shows that the request was
        // stopped before the network and did not merely fail there.
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(r.toDataState().message(), QStringLiteral("لطفا اتصال اینترنت خود را بررسی نمائید"));
    }

    void cancelledRequestFails()
    {
        CancelToken token;
        token.cancel();
        // The token is cancelled before the request exists, so the client must look at its state
        // and not only wait for a signal. It lives on the stack, which is enough because get
        // blocks until the request is over.
        const auto r = get(QStringLiteral("/ok"), {}, &token);
        QVERIFY(!r.status);
        QCOMPARE(*r.message, QStringLiteral("درخواست لغو شد"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void converterErrorFailsTheResponse()
    {
        m_server->setJson(QStringLiteral("/api/typed"), R"({"status":true,"result":{"id":"seven"}})");
        // The service reports success, but "seven" is no integer. The converter's error must come
        // back as a failed response naming the field, not escape through the awaiting caller.
        const auto r = QCoro::waitFor(m_api->get<qint64>(QStringLiteral("/typed"), [](const QJsonValue &v) {
            return json::integer(json::objectValue(v, u"result"), u"id");
        }));
        QVERIFY(!r.status);
        QVERIFY(r.message->contains(QStringLiteral("«id»")));
    }
};

QTEST_GUILESS_MAIN(TestRequestLayer)
#include "tst_request_layer.moc"
