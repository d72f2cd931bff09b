/*
 * Runs a small Socket.IO server over WebSocket that hands out short login codes and signals when
 * one has been confirmed. listen() reads the fault rules and opens the port, onConnection()
 * creates a Client per accepted socket, and onText() decodes its frames and drives the rest. A
 * client has to join the namespace before its events count; "check_token" then leads to
 * issueCode(), and confirm() later trades the code for a login token. Client objects live in
 * m_clients from connection to drop(), and their joined and silent flags decide what emitEvent()
 * may send.
 */
#include "socket_channel.h"

#include "crypto.h"
#include "demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace {

QString newSid()
{
    return QString::fromLatin1(crypto::randomToken(15));
}

// The alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily confused when read
// from a screen. Six of them give 32^6, about 1.07 billion, possible codes.
QString loginCode()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 6; ++i)
        code += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return code;
}

} // namespace

SocketChannel::SocketChannel(Service &service, QObject *parent)
    : QObject(parent), m_service(service)
{
}

// Splits a rule at commas, then its head at the first colon. "disconnect:500,times=2" gives kind
// Disconnect, delayMs 500 and times 2; plain "silent" keeps the defaults, no delay and unlimited
// uses.
bool SocketChannel::parseFault(const QString &rule, Fault &fault, QString &error)
{
    const QStringList parts = rule.split(QLatin1Char(','));
    const QString head = parts.value(0).trimmed();
    const QString kind = head.section(QLatin1Char(':'), 0, 0);
    const QString arg = head.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("silent"))
        fault.kind = Fault::Silent;
    else if (kind == QLatin1String("malformed"))
        fault.kind = Fault::Malformed;
    else if (kind == QLatin1String("disconnect"))
        fault.kind = Fault::Disconnect;
    else {
        error = QStringLiteral("socket fault: unknown kind in %1").arg(rule);
        return false;
    }
    // ok starts as true so that a missing argument passes. "silent:5:6" has the argument "5:6",
    // which is no number and is refused, and "malformed" takes no argument at all.
    bool ok = true;
    if (!arg.isEmpty())
        fault.delayMs = arg.toInt(&ok);
    if (!ok || fault.delayMs < 0 || (fault.kind == Fault::Malformed && !arg.isEmpty())) {
        error = QStringLiteral("socket fault: bad argument in %1").arg(rule);
        return false;
    }
    for (const QString &extra : parts.mid(1)) {
        const QString item = extra.trimmed();
        if (item.startsWith(QLatin1String("times=")))
            fault.times = item.mid(6).toInt(&ok);
        // The count must be 1 or more, since 0 marks a rule as used up and -1 as unlimited. An
        // unknown or empty option, as after a trailing comma, is refused too.
        if (!item.startsWith(QLatin1String("times=")) || !ok || fault.times < 1) {
            error = QStringLiteral("socket fault: bad option in %1").arg(rule);
            return false;
        }
    }
    return true;
}

// In these frames the first digit is the Engine.IO type and, after a 4, the second is the
// Socket.IO type. Keep additions invalid for a client, or the switch would send ordinary traffic.
QStringList SocketChannel::malformedPackets()
{
    return {
        QString(),                                                     // empty frame
        QStringLiteral("7"),                                           // unknown Engine.IO type
        QStringLiteral("x42[\"qr_code\",{\"data\":\"x\"}]"),               // no type digit
        QStringLiteral("4"),                                           // message without a packet
        QStringLiteral("49[\"qr_code\"]"),                               // unknown Socket.IO type
        QStringLiteral("42"),                                          // event without data
        QStringLiteral("42[\"qr_code\",{\"data\""),                      // broken JSON
        QStringLiteral("42{\"data\":\"x\"}"),                            // event data not a list
        QStringLiteral("42[]"),                                        // event without a name
        QStringLiteral("42[7,{\"data\":\"x\"}]"),                        // name not a text
        QStringLiteral("42[\"connect\"]"),                               // reserved name
        QStringLiteral("42[\"disconnect\",\"io server disconnect\"]"),     // reserved name
        QStringLiteral("42/other,[\"qr_code\",{\"data\":\"x/tv/OTHER1\"}]"), // another namespace
        QStringLiteral("451-[\"qr_code\",{\"_placeholder\":true,\"num\":0}]"), // binary event
        QStringLiteral("41{\"reason\":\"x\"}"),                          // disconnect with data
        QStringLiteral("44"),                                          // connect error without data
        QStringLiteral("0{\"sid\":\"again\",\"pingInterval\":1,\"pingTimeout\":1}"), // a second open packet
    };
}

// Called by onText() once per join, so a client that leaves and joins again on the same socket
// uses up another turn. With "silent,times=1" followed by "disconnect", the first join goes silent
// and the later ones are disconnected. An unlimited rule hides those listed after it.
void SocketChannel::applyFault(Client *client)
{
    auto it = std::find_if(m_faults.begin(), m_faults.end(), [](const Fault &f) { return f.times != 0; });
    if (it == m_faults.end())
        return;
    // Counts down positive values only; -1 has to stay as it is to remain unlimited.
    if (it->times > 0)
        --it->times;
    const Fault fault = *it;
    QWebSocket *socket = client->socket;
    // A delayed step finds its client again: the connection may be gone by then.
    auto later = [this, socket](int delayMs, auto step) {
        // With the socket as context, Qt discards the call once the socket is destroyed. drop()
        // deletes the Client earlier than that, so the step looks it up by socket instead of
        // holding a Client pointer that could dangle. Even a delay of 0 waits for the event loop.
        QTimer::singleShot(delayMs, socket, [this, socket, step] {
            for (Client *client : std::as_const(m_clients)) {
                if (client->socket == socket)
                    return step(client);
            }
        });
    };
    switch (fault.kind) {
    case Fault::Silent:
        // Stopping the ping timer also stops the check for missing pongs, which would otherwise
        // close the connection that is meant to stay open.
        later(fault.delayMs, [](Client *client) {
            client->silent = true;
            client->ping->stop();
            client->expiry->stop();
        });
        return;
    case Fault::Malformed:
        for (const QString &packet : malformedPackets())
            socket->sendTextMessage(packet);
        socket->sendBinaryMessage(QByteArrayLiteral("\x04\x01\x02"));
        return;
    case Fault::Disconnect:
        later(fault.delayMs, [](Client *client) {
            // During the delay the client may have left the namespace or been silenced by another
            // rule; then nothing is sent.
            if (client->silent || !client->joined)
                return;
            client->joined = false;
            client->socket->sendTextMessage(QStringLiteral("41"));
            client->socket->close();
        });
        return;
    }
}

// The rules are parsed before the server exists, so a bad one fails without a port being opened.
// The server accepts connections from the local machine only.
bool SocketChannel::listen(quint16 port, QString &error)
{
    for (const QString &rule : m_service.options.socketFaults) {
        Fault fault;
        if (!parseFault(rule, fault, error))
            return false;
        m_faults.append(fault);
    }
    m_server = new QWebSocketServer(QStringLiteral("velmora-demo"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, &SocketChannel::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        error = QStringLiteral("socket server: %1").arg(m_server->errorString());
        return false;
    }
    return true;
}

// Gives the port really bound, which matters when listen() was asked for port 0; before listen()
// it is 0.
quint16 SocketChannel::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

// Counts clients that have joined the namespace; an open socket that has not done so is left out.
int SocketChannel::connectedClients() const
{
    int n = 0;
    for (const Client *c : m_clients)
        n += c->joined ? 1 : 0;
    return n;
}

// Takes the waiting connections until none is left. A request such as
// "/socket.io/?EIO=4&transport=websocket" is accepted; another path, protocol version or transport
// is closed with a policy code and gets no Client.
void SocketChannel::onConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        if (!url.path().startsWith(QLatin1String("/socket.io")) || query.queryItemValue(QStringLiteral("EIO")) != QLatin1String("4")
            || query.queryItemValue(QStringLiteral("transport")) != QLatin1String("websocket")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unsupported transport"));
            socket->deleteLater();
            continue;
        }
        auto *client = new Client;
        client->socket = socket;
        client->sid = newSid();
        // Both timers are children of the socket and are destroyed with it, so drop() has to stop
        // them but not delete them.
        client->ping = new QTimer(socket);
        client->expiry = new QTimer(socket);
        client->expiry->setSingleShot(true);
        m_clients.append(client);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString &text) { onText(client, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, client] { drop(client); });
        // One timer does both jobs: a tick sends a ping and sets awaitingPong, and if the flag is
        // still set at the next tick the connection is aborted. The client thus has one ping
        // interval to answer.
        connect(client->ping, &QTimer::timeout, this, [client] {
            if (!client->socket || client->silent)
                return;
            if (client->awaitingPong) {
                client->socket->abort(); // no pong within the time-out
                return;
            }
            client->awaitingPong = true;
            client->socket->sendTextMessage(QStringLiteral("2"));
        });
        // The code is cleared before the event goes out, so confirm() already refuses it when the
        // client hears that it expired.
        connect(client->expiry, &QTimer::timeout, this, [this, client] {
            client->code.clear();
            emitEvent(client, QStringLiteral("new_token"));
        });
        client->ping->start(m_service.options.socketPingInterval);
        // The Engine.IO handshake, packet type 0. The list of upgrades is empty because the
        // connection is on WebSocket already.
        const QJsonObject open{{QStringLiteral("sid"), client->sid},
                               {QStringLiteral("upgrades"), QJsonArray()},
                               {QStringLiteral("pingInterval"), m_service.options.socketPingInterval},
                               {QStringLiteral("pingTimeout"), m_service.options.socketPingTimeout},
                               {QStringLiteral("maxPayload"), 1000000}};
        socket->sendTextMessage(QStringLiteral("0") + QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact)));
    }
}

// Reads the Engine.IO type from the first character and, for messages (4), the Socket.IO type from
// the second. Frames that fit no case are ignored without an answer.
void SocketChannel::onText(Client *client, const QString &text)
{
    if (!client->socket || client->silent || text.isEmpty())
        return;
    // A non-empty text frame of whatever type proves the client is alive, so it counts as the
    // answer to a ping.
    client->awaitingPong = false;
    const QChar type = text.at(0);
    if (type == u'3')
        return; // pong
    if (type == u'2') {
        // The pong returns what came with the ping: "2probe" is answered with "3probe".
        client->socket->sendTextMessage(QStringLiteral("3") + text.mid(1));
        return;
    }
    if (type == u'1') {
        client->socket->close();
        return;
    }
    if (type != u'4' || text.size() < 2)
        return;
    const QChar packet = text.at(1);
    QString rest = text.mid(2);
    QString nsp = QStringLiteral("/");
    // A namespace stands before the first comma: "40/other,{}" gives "/other" and leaves "{}".
    // Without a comma the whole rest is the name.
    if (rest.startsWith(QLatin1Char('/'))) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        nsp = comma >= 0 ? rest.left(comma) : rest;
        rest = comma >= 0 ? rest.mid(comma + 1) : QString();
    }
    if (packet == u'0') {
        if (nsp != QLatin1String("/")) {
            client->socket->sendTextMessage(QStringLiteral("44%1,{\"message\":\"Invalid namespace\"}").arg(nsp));
            return;
        }
        // A repeated connect is ignored, so one join brings one acknowledgement and one fault.
        if (client->joined)
            return;
        // joined is set and the acknowledgement sent before the fault is applied, so the client
        // has seen its connect succeed when the fault begins.
        client->joined = true;
        client->socket->sendTextMessage(QStringLiteral("40{\"sid\":\"%1\"}").arg(newSid()));
        applyFault(client);
        return;
    }
    // Leaves the namespace but keeps the socket and its pings. Clearing the code means confirm()
    // can no longer match it, and the client may join again later.
    if (packet == u'1') {
        client->joined = false;
        client->code.clear();
        client->expiry->stop();
        return;
    }
    if (packet != u'2' || !client->joined)
        return;
    // Digits between the packet type and the JSON are the acknowledgement id: in
    // 4212["check_token","abc"] it is "12", and the reply is 4312[]. Broken JSON ends up as an
    // empty array and an empty name, which matches no event below.
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isDigit())
        ++i;
    const QString ackId = rest.left(i);
    const QJsonArray args = QJsonDocument::fromJson(rest.mid(i).toUtf8()).array();
    const QString name = args.at(0).toString();
    if (!ackId.isEmpty())
        client->socket->sendTextMessage(QStringLiteral("43") + ackId + QStringLiteral("[]"));
    if (name == QLatin1String("check_token")) {
        // The token may come as "abc", ["abc"], {"token":"abc"} or an object within a list, so the
        // array is unwrapped before the object. Whole numbers are turned into text. An empty
        // result is ignored and leaves an earlier code in force.
        QJsonValue token = args.at(1);
        if (token.isArray())
            token = token.toArray().at(0);
        if (token.isObject())
            token = token.toObject().value(QStringLiteral("token"));
        const QString value = token.isString() ? token.toString().trimmed() : token.isDouble() ? QString::number(token.toInteger()) : QString();
        if (value.isEmpty())
            return;
        client->checkToken = value;
        issueCode(client);
    } else if (name == QLatin1String("new_token")) {
        emitEvent(client, QStringLiteral("new_token"));
    }
}

// Replaces the client's previous code, which stops working at once. Starting a running timer
// restarts it, so the lifetime counts from the newest code: 120 seconds become 120000 ms.
void SocketChannel::issueCode(Client *client)
{
    client->code = loginCode();
    client->expiry->start(m_service.options.qrLifetimeSeconds * 1000);
    emitEvent(client, QStringLiteral("qr_code"),
              QJsonObject{{QStringLiteral("data"), m_service.linkBase() + QStringLiteral("/tv/") + client->code},
                          {QStringLiteral("code"), client->code},
                          {QStringLiteral("expires_in"), m_service.options.qrLifetimeSeconds}});
}

// The common way out for events; it sends nothing to a client that has not joined or has gone
// silent. Without a payload the frame is 42["new_token"]; the default Undefined marks that case,
// so a JSON null would still be sent as an argument.
void SocketChannel::emitEvent(Client *client, const QString &name, const QJsonValue &payload)
{
    if (!client->socket || !client->joined || client->silent)
        return;
    QJsonArray args{name};
    if (!payload.isUndefined())
        args.append(payload);
    client->socket->sendTextMessage(QStringLiteral("42") + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
}

// Compares the code with those of the joined clients, case-sensitively. Clients without a code
// hold an empty string, so the test for emptiness keeps an empty argument from matching them.
bool SocketChannel::confirm(const QString &code, int userId)
{
    for (Client *client : std::as_const(m_clients)) {
        if (!client->code.isEmpty() && client->code == code && client->socket && client->joined) {
            // Clearing the code makes it good for one confirmation, and stopping the timer
            // prevents a "new_token" after the login has gone through.
            client->code.clear();
            client->expiry->stop();
            const QString token = QString::fromLatin1(crypto::randomToken(24));
            // The token is stored with its account before it is sent, so it is known by the time
            // the client presents it.
            m_service.easyLoginTokens.insert(token, userId);
            emitEvent(client, QStringLiteral("api_key"), QJsonObject{{QStringLiteral("easy_login_token"), token}});
            return true;
        }
    }
    return false;
}

// Withdraws the current codes as well, so a QR picture still on a screen stops working before the
// client has answered. Returns the number of joined clients.
int SocketChannel::requestNewTokens()
{
    int n = 0;
    for (Client *client : std::as_const(m_clients)) {
        if (client->joined) {
            client->code.clear();
            client->expiry->stop();
            emitEvent(client, QStringLiteral("new_token"));
            ++n;
        }
    }
    return n;
}

// Runs on the socket's disconnected signal and ends the Client's life. It leaves the list first,
// so delayed fault steps no longer find it. The timers are stopped because their handlers hold the
// Client pointer and they outlive it until the socket goes; the socket itself is still emitting
// the signal, hence deleteLater().
void SocketChannel::drop(Client *client)
{
    m_clients.removeAll(client);
    client->ping->stop();
    client->expiry->stop();
    if (client->socket)
        client->socket->deleteLater();
    delete client;
}
