// The client's Socket.IO channel (SocketHelper over SocketIoClient) against two real servers: the
// npm socket.io server (reference_peer.js, the reference peer) and the demo service's QR channel.
// Each case starts a fresh server with the pings short (300 ms interval, 200 ms time-out).
//
// A dead server: the reference peer's process is stopped (SIGSTOP keeps its connections open and
// silent); the demo service is started with its "silent" switch. Malformed packets: raw frames
// through the peer's control request, the demo's "malformed" switch. A server-side disconnect:
// the peer's control request, the demo's "disconnect" switch.

#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "net/socket_helper.h"
#include "net/socket_io_codec.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <signal.h>

namespace {

constexpr int kPingInterval = 300;
constexpr int kPingTimeout = 200;
constexpr int kWait = 10000;

QJsonObject httpJson(const QByteArray &verb, const QUrl &url, const QByteArray &body = {})
{
    static QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// The login code of a "qr_code" payload: the last non-empty piece of its "data" between "/".
QString loginCode(const QJsonValue &payload)
{
    const auto object = socketio::payloadObject(payload);
    const QStringList pieces = object ? object->value(QLatin1String("data")).toString().split(u'/', Qt::SkipEmptyParts) : QStringList();
    return pieces.isEmpty() ? QString() : pieces.last();
}

enum class Scenario { Normal, Silent, Malformed, ServerDisconnect };

// One server of the QR channel, started for one case.
class Peer
{
public:
    virtual ~Peer() = default;
    virtual bool start(Scenario scenario) = 0;
    virtual QString url() const = 0;
    virtual int clients() = 0;
    virtual bool requestNewToken() = 0;
    // A signed-in account confirms the code; false when the server refused it.
    virtual bool confirm(const QString &code) = 0;
    // Checks an "api_key" token the way the service's sign-in would.
    virtual bool acceptsToken(const QString &token) = 0;
    // The scenario's fault, where it happens on request rather than by itself after connecting.
    virtual void goSilent() {}
    virtual void wakeUp() {}
    virtual void sendMalformed() {}
    virtual void disconnectClients() {}
    virtual void stop() = 0;
    virtual bool isReference() const { return false; }
};

// Packets that break the format, as the reference peer sends them raw.
const QStringList kMalformed{
    QString(),
    QStringLiteral("7"),
    QStringLiteral("x42[\"qr_code\",{\"data\":\"x\"}]"),
    QStringLiteral("4"),
    QStringLiteral("49[\"qr_code\"]"),
    QStringLiteral("42"),
    QStringLiteral("42[\"qr_code\",{\"data\""),
    QStringLiteral("42{\"data\":\"x\"}"),
    QStringLiteral("42[]"),
    QStringLiteral("42[7,{\"data\":\"x\"}]"),
    QStringLiteral("42[\"connect\"]"),
    QStringLiteral("42[\"disconnect\",\"io server disconnect\"]"),
    QStringLiteral("42/other,[\"qr_code\",{\"data\":\"x/tv/OTHER1\"}]"),
    QStringLiteral("451-[\"qr_code\",{\"_placeholder\":true,\"num\":0}]"),
    QStringLiteral("41{\"reason\":\"x\"}"),
    QStringLiteral("44"),
    QStringLiteral("0{\"sid\":\"again\",\"pingInterval\":1,\"pingTimeout\":1}"),
};

class ReferencePeer : public Peer
{
public:
    ~ReferencePeer() override { stop(); }

    bool start(Scenario) override
    {
        const QString node = qEnvironmentVariable("VELMORA_NODE");
        const QString script = qEnvironmentVariable("VELMORA_SOCKET_IO_PEER");
        if (node.isEmpty() || script.isEmpty())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(node, {script, QStringLiteral("--ping-interval"), QString::number(kPingInterval),
                               QStringLiteral("--ping-timeout"), QString::number(kPingTimeout)});
        if (!m_process.waitForStarted())
            return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(30000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        const QByteArray prefix("REFERENCE-PEER-READY ");
        if (!out.startsWith(prefix))
            return false;
        m_port = QJsonDocument::fromJson(out.mid(prefix.size(), out.indexOf('\n') - prefix.size())).object().value(u"port").toInt();
        return m_port > 0;
    }
    QString url() const override { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int clients() override { return control("GET", QStringLiteral("state")).value(u"clients").toInt(-1); }
    QString lastDisconnectReason() { return control("GET", QStringLiteral("state")).value(u"lastDisconnectReason").toString(); }
    bool requestNewToken() override { return control("POST", QStringLiteral("new-token")).value(u"notified").toInt() == 1; }
    bool confirm(const QString &code) override
    {
        return control("POST", QStringLiteral("confirm?code=") + code).value(u"confirmed").toBool();
    }
    bool acceptsToken(const QString &token) override { return !token.isEmpty(); }
    void goSilent() override { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void wakeUp() override { ::kill(pid_t(m_process.processId()), SIGCONT); }
    void sendMalformed() override
    {
        QJsonArray frames;
        for (const QString &f : kMalformed)
            frames.append(f);
        QCOMPARE(control("POST", QStringLiteral("raw"), QJsonDocument(frames).toJson()).value(u"sent").toInt(), 1);
    }
    void disconnectClients() override { QCOMPARE(control("POST", QStringLiteral("disconnect")).value(u"disconnected").toInt(), 1); }
    void stop() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        wakeUp();
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool isReference() const override { return true; }

private:
    QJsonObject control(const QByteArray &verb, const QString &what, const QByteArray &body = {})
    {
        return httpJson(verb, QUrl(url() + QStringLiteral("/control/") + what), body);
    }

    QProcess m_process;
    int m_port = 0;
};

class DemoPeer : public Peer
{
public:
    bool start(Scenario scenario) override
    {
        QStringList args{QStringLiteral("--socket-ping-interval"), QString::number(kPingInterval),
                         QStringLiteral("--socket-ping-timeout"), QString::number(kPingTimeout)};
        switch (scenario) {
        case Scenario::Normal:
            break;
        case Scenario::Silent:
            args << QStringLiteral("--socket-fault") << QStringLiteral("silent,times=1");
            break;
        case Scenario::Malformed:
            args << QStringLiteral("--socket-fault") << QStringLiteral("malformed,times=1");
            break;
        case Scenario::ServerDisconnect:
            args << QStringLiteral("--socket-fault") << QStringLiteral("disconnect,times=1");
            break;
        }
        if (!m_service.start(args))
            return false;
        m_service.pointClientAt();
        return true;
    }
    QString url() const override { return QStringLiteral("http://127.0.0.1:%1").arg(m_service.socketPort); }
    int clients() override { return control("GET", QStringLiteral("state")).value(u"socketClients").toInt(-1); }
    bool requestNewToken() override { return control("POST", QStringLiteral("socket/new-token")).value(u"notified").toInt() == 1; }
    bool confirm(const QString &code) override
    {
        // The "phone": the subscriber, signed in by password, approves the code.
        DioHelper dio;
        UserApiService api(&dio);
        currentApiKey.clear();
        const auto login = QCoro::waitFor(api.login(QStringLiteral("subscriber"), QStringLiteral("velmora1234"),
                                                    QStringLiteral("Windows"), QStringLiteral("1.0.0")));
        if (!login.status || !login.result)
            return false;
        currentApiKey = login.result->apiKey();
        const auto approved = QCoro::waitFor(api.tvRemoteLogin(code));
        currentApiKey.clear();
        return approved.status;
    }
    bool acceptsToken(const QString &token) override
    {
        DioHelper dio;
        UserApiService api(&dio);
        currentApiKey.clear();
        const auto signIn = QCoro::waitFor(api.easyLogin(token, QStringLiteral("Windows"), QStringLiteral("1.0.0")));
        return signIn.status && signIn.result && !signIn.result->apiKey().isEmpty();
    }
    void stop() override { m_service.stop(); }

private:
    QJsonObject control(const QByteArray &verb, const QString &what)
    {
        return httpJson(verb, QUrl(m_service.linkUrl() + QStringLiteral("/control/") + what));
    }

    DemoService m_service;
};

// Everything one connection reported through its handlers, in order: "connect",
// "disconnect:<reason>", and the other events by name with their data. The handlers belong to
// the recorder, as a screen's belong to the screen.
class Recorder
{
public:
    explicit Recorder(SocketIoClient &socket)
    {
        QObject *context = &m_context;
        for (const QString &name : {QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("qr_code"),
                                    QStringLiteral("api_key"), QStringLiteral("new_token")}) {
            socket.on(name, context, [this, name](const QJsonValue &data) {
                names.append(name == QLatin1String("disconnect") ? name + u':' + data.toString() : name);
                payloads.append(data);
            });
        }
        QObject::connect(&socket, &SocketIoClient::eventReceived, context,
                         [this](const QString &name, const QJsonArray &) { received.append(name); });
    }
    int count(const QString &name) const { return int(names.count(name)); }
    QJsonValue last(const QString &name) const
    {
        const qsizetype i = names.lastIndexOf(name);
        return i < 0 ? QJsonValue::Undefined : payloads.at(i);
    }

    QStringList names;
    QList<QJsonValue> payloads;
    QStringList received; // server events of any name

private:
    QObject m_context;
};

} // namespace

class TestSocketIoInterop : public QObject
{
    Q_OBJECT

    std::unique_ptr<Peer> m_peer;

    Peer &startPeer(Scenario scenario = Scenario::Normal)
    {
        QFETCH(QString, server);
        if (server == QLatin1String("npm socket.io"))
            m_peer = std::make_unique<ReferencePeer>();
        else
            m_peer = std::make_unique<DemoPeer>();
        if (!m_peer->start(scenario))
            qFatal("the %s server did not start", qPrintable(server));
        return *m_peer;
    }

    // SocketHelper.connect as the sign-in screen calls it, with the handlers registered after it.
    static std::unique_ptr<Recorder> connectAndRecord(const QString &url)
    {
        SocketHelper::connect(url);
        return std::make_unique<Recorder>(SocketHelper::socket());
    }

    // The same, once "connect" was reported; null when it was not.
    static std::unique_ptr<Recorder> connected(const QString &url)
    {
        auto rec = connectAndRecord(url);
        if (!QTest::qWaitFor([&] { return rec->count(QStringLiteral("connect")) == 1; }, kWait))
            rec.reset();
        return rec;
    }

    // Announces a check token; true when a further "qr_code" arrives.
    static bool askForCode(const Recorder &rec, const QString &token)
    {
        const int before = rec.count(QStringLiteral("qr_code"));
        if (!SocketHelper::socket().emitEvent(QStringLiteral("check_token"), {token}))
            return false;
        return QTest::qWaitFor([&] { return rec.count(QStringLiteral("qr_code")) == before + 1; }, kWait);
    }

    static void addServers()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("npm socket.io") << QStringLiteral("npm socket.io");
        QTest::newRow("demo service") << QStringLiteral("demo service");
    }

private Q_SLOTS:
    void initTestCase() { ConnectionChecker::setOverride(true); }

    void init() { TempDb::resetForTesting(); }

    void cleanup()
    {
        SocketHelper::disconnect();
        if (m_peer)
            m_peer->stop();
        m_peer.reset();
    }

    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // connect, "check_token" -> "qr_code", a signed-in account confirms the code -> "api_key"
    // with a token the service accepts.
    void qrExchange_data() { addServers(); }
    void qrExchange()
    {
        Peer &peer = startPeer();
        auto rec = connected(peer.url());
        QVERIFY(rec);
        QVERIFY(SocketHelper::socket().isConnected());
        QVERIFY(askForCode(*rec, QStringLiteral("Qw3rTy")));
        const QString code = loginCode(rec->last(QStringLiteral("qr_code")));
        QCOMPARE(code.size(), 6);

        QVERIFY(peer.confirm(code));
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("api_key")), 1, kWait);
        const auto apiKey = socketio::payloadObject(rec->last(QStringLiteral("api_key")));
        QVERIFY(apiKey);
        const QString token = apiKey->value(QLatin1String("easy_login_token")).toString();
        QVERIFY(peer.acceptsToken(token));
        QCOMPARE(rec->names, (QStringList{QStringLiteral("connect"), QStringLiteral("qr_code"), QStringLiteral("api_key")}));
        QCOMPARE(peer.clients(), 1);
    }

    // The server asks for a fresh token; announcing one brings a new code.
    void serverAsksForNewToken_data() { addServers(); }
    void serverAsksForNewToken()
    {
        Peer &peer = startPeer();
        auto rec = connected(peer.url());
        QVERIFY(rec);
        QVERIFY(askForCode(*rec, QStringLiteral("AAAAAA")));
        const QString first = loginCode(rec->last(QStringLiteral("qr_code")));

        QVERIFY(peer.requestNewToken());
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("new_token")), 1, kWait);
        QVERIFY(rec->last(QStringLiteral("new_token")).isUndefined());
        QVERIFY(askForCode(*rec, QStringLiteral("BBBBBB")));
        QVERIFY(loginCode(rec->last(QStringLiteral("qr_code"))) != first);
    }

    // The client answers every ping: after many ping intervals both sides still hold the
    // connection (a server drops a client that does not answer within its time-out).
    void pingsKeepTheConnection_data() { addServers(); }
    void pingsKeepTheConnection()
    {
        Peer &peer = startPeer();
        auto rec = connected(peer.url());
        QVERIFY(rec);
        QTest::qWait(8 * kPingInterval);
        QCOMPARE(rec->names, QStringList{QStringLiteral("connect")});
        QVERIFY(SocketHelper::socket().isConnected());
        QCOMPARE(peer.clients(), 1);
    }

    // A server that stops sending pings is lost after its ping interval plus time-out; the client
    // then reconnects by itself and the exchange works again.
    void deadServerDetectedThenReconnect_data() { addServers(); }
    void deadServerDetectedThenReconnect()
    {
        Peer &peer = startPeer(Scenario::Silent);
        auto rec = connected(peer.url());
        QVERIFY(rec);
        peer.goSilent();
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("disconnect:ping timeout")), 1, kWait);
        QVERIFY(!SocketHelper::socket().isConnected());

        peer.wakeUp();
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("connect")), 2, kWait);
        QVERIFY(askForCode(*rec, QStringLiteral("CCCCCC")));
        QCOMPARE(rec->names, (QStringList{QStringLiteral("connect"), QStringLiteral("disconnect:ping timeout"),
                                          QStringLiteral("connect"), QStringLiteral("qr_code")}));
        QTRY_COMPARE_WITH_TIMEOUT(peer.clients(), 1, kWait);
    }

    // Malformed packets change nothing: no event, no disconnect, and the channel goes on working.
    void malformedPacketsIgnored_data() { addServers(); }
    void malformedPacketsIgnored()
    {
        Peer &peer = startPeer(Scenario::Malformed);
        auto rec = connected(peer.url());
        QVERIFY(rec);
        peer.sendMalformed();
        QVERIFY(askForCode(*rec, QStringLiteral("DDDDDD")));
        QVERIFY(loginCode(rec->last(QStringLiteral("qr_code"))) != QLatin1String("OTHER1"));
        QTest::qWait(3 * kPingInterval);
        QCOMPARE(rec->names, (QStringList{QStringLiteral("connect"), QStringLiteral("qr_code")}));
        QCOMPARE(rec->received, QStringList{QStringLiteral("qr_code")});
        QVERIFY(SocketHelper::socket().isConnected());
        QCOMPARE(peer.clients(), 1);
    }

    // A disconnect by the server ends the connection for good ("io server disconnect", no
    // reconnection); connecting again, as the QR panel's refresh does, works.
    void serverDisconnect_data() { addServers(); }
    void serverDisconnect()
    {
        Peer &peer = startPeer(Scenario::ServerDisconnect);
        auto rec = connected(peer.url());
        QVERIFY(rec);
        peer.disconnectClients();
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("disconnect:io server disconnect")), 1, kWait);
        QCOMPARE(SocketHelper::socket().state(), SocketIoClient::State::Closed);
        QTest::qWait(2000); // longer than the first reconnection delay
        QCOMPARE(rec->count(QStringLiteral("connect")), 1);
        QCOMPARE(peer.clients(), 0);

        auto again = connected(peer.url());
        QVERIFY(again);
        QVERIFY(askForCode(*again, QStringLiteral("EEEEEE")));
    }

    // A server that goes away closes the transport: the client reports it and keeps trying.
    void serverGoneKeepsReconnecting_data() { addServers(); }
    void serverGoneKeepsReconnecting()
    {
        Peer &peer = startPeer();
        auto rec = connected(peer.url());
        QVERIFY(rec);
        QSignalSpy failures(&SocketHelper::socket(), &SocketIoClient::connectError);
        peer.stop();
        QTRY_COMPARE_WITH_TIMEOUT(rec->count(QStringLiteral("disconnect:transport close")), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 1, kWait); // a refused reconnection attempt
        QCOMPARE(SocketHelper::socket().state(), SocketIoClient::State::Reconnecting);
    }

    // Calling connect twice leaves exactly one live connection; disconnect sends the namespace
    // disconnect and leaves none.
    void connectTwiceThenDisconnect_data() { addServers(); }
    void connectTwiceThenDisconnect()
    {
        Peer &peer = startPeer();
        auto first = connected(peer.url());
        QVERIFY(first);
        QPointer<SocketIoClient> firstSocket = &SocketHelper::socket();

        auto second = connectAndRecord(peer.url());
        QVERIFY(&SocketHelper::socket() != firstSocket.data());
        QCOMPARE(first->names, (QStringList{QStringLiteral("connect"), QStringLiteral("disconnect:io client disconnect")}));
        QTRY_COMPARE_WITH_TIMEOUT(second->count(QStringLiteral("connect")), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(firstSocket.isNull(), kWait); // released
        QTRY_COMPARE_WITH_TIMEOUT(peer.clients(), 1, kWait);
        QTest::qWait(3 * kPingInterval);
        QCOMPARE(peer.clients(), 1);

        SocketHelper::disconnect();
        QVERIFY(!SocketHelper::current());
        QVERIFY_THROWS_EXCEPTION(SocketNotConnected, SocketHelper::socket());
        try {
            SocketHelper::socket();
        } catch (const SocketNotConnected &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Socket is not connected"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(peer.clients(), 0, kWait);
        if (auto *reference = dynamic_cast<ReferencePeer *>(&peer))
            QCOMPARE(reference->lastDisconnectReason(), QStringLiteral("client namespace disconnect"));
        SocketHelper::disconnect(); // nothing to do
        QVERIFY(!SocketHelper::current());
    }

    // A namespace in the address, the address's query and the auth data reach the server; a
    // namespace the server does not have is refused without reconnecting.
    void namespaceQueryAndAuth()
    {
        ReferencePeer peer;
        QVERIFY(peer.start(Scenario::Normal));
        SocketIoClient::Options options;
        options.auth = QJsonObject{{QStringLiteral("device"), QStringLiteral("desktop")}};
        SocketHelper::connect(peer.url() + QStringLiteral("/extra?lang=fa"), options);
        Recorder rec(SocketHelper::socket());
        QJsonValue welcome;
        QObject screen;
        SocketHelper::socket().on(QStringLiteral("welcome"), &screen, [&](const QJsonValue &v) { welcome = v; });
        QTRY_VERIFY_WITH_TIMEOUT(welcome.isObject(), kWait);
        QCOMPARE(welcome.toObject().value(u"query").toObject(), (QJsonObject{{QStringLiteral("lang"), QStringLiteral("fa")}}));
        QCOMPARE(welcome.toObject().value(u"auth").toObject(), options.auth);
        QCOMPARE(rec.names, QStringList{QStringLiteral("connect")});

        SocketHelper::connect(peer.url() + QStringLiteral("/nope"));
        QSignalSpy refused(&SocketHelper::socket(), &SocketIoClient::connectError);
        QVERIFY(refused.wait(kWait));
        QCOMPARE(refused.first().first().toString(), QStringLiteral("Invalid namespace"));
        QCOMPARE(SocketHelper::socket().state(), SocketIoClient::State::Closed);
    }

    // No server at the address: no "connect", no exception, attempts go on until disconnect.
    void unreachableServer()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SocketHelper::connect(QStringLiteral("http://127.0.0.1:%1").arg(port));
        Recorder rec(SocketHelper::socket());
        QSignalSpy failures(&SocketHelper::socket(), &SocketIoClient::connectError);
        QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 2, kWait);
        QVERIFY(rec.names.isEmpty());
        QVERIFY(!SocketHelper::socket().emitEvent(QStringLiteral("check_token"), {QStringLiteral("FFFFFF")}));
        SocketHelper::disconnect();
        QVERIFY(!SocketHelper::current());
    }

    // The handlers belong to their context: once it is gone they no longer run.
    void handlersEndWithTheirContext()
    {
        ReferencePeer peer;
        QVERIFY(peer.start(Scenario::Normal));
        SocketHelper::connect(peer.url());
        auto screen = std::make_unique<QObject>();
        int qrCodes = 0;
        SocketHelper::socket().on(QStringLiteral("qr_code"), screen.get(), [&](const QJsonValue &) { ++qrCodes; });
        QSignalSpy events(&SocketHelper::socket(), &SocketIoClient::eventReceived);
        QTRY_VERIFY_WITH_TIMEOUT(SocketHelper::socket().isConnected(), kWait);
        SocketHelper::socket().emitEvent(QStringLiteral("check_token"), {QStringLiteral("GGGGGG")});
        QTRY_COMPARE_WITH_TIMEOUT(qrCodes, 1, kWait);
        screen.reset();
        SocketHelper::socket().emitEvent(QStringLiteral("check_token"), {QStringLiteral("HHHHHH")});
        QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, kWait);
        QCOMPARE(qrCodes, 1);
    }
};

QTEST_GUILESS_MAIN(TestSocketIoInterop)
#include "tst_socket_io_interop.moc"
