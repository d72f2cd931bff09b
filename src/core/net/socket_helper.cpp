/*
 * Keeps one Socket.IO connection alive over a WebSocket and passes its events to registered
 * handlers. An attempt opens the transport, waits for the engine handshake, asks for the namespace
 * and counts as connected only when the server accepts it. Incoming text goes through the engine
 * layer first and, if it is a message, through the socket layer. Failures and losses drop the
 * transport and arm the reconnect timer, while a refusal, a server disconnect or a local close
 * ends in the closed state. All of this runs on the event loop, with the state and the current
 * socket pointer deciding which callbacks still count.
 */
#include "socket_helper.h"

#include "common/logging.h"
#include "socket_io_codec.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <cmath>

namespace {

// How long a closing transport may take to finish its closing handshake before it is cut.
constexpr int kCloseGraceMs = 1000;

QString textOf(const QJsonValue &value)
{
    // The refusal's data may be plain text or an object with a "message" entry; an object without
    // that text gives an empty string.
    if (value.isString())
        return value.toString();
    return value.toObject().value(QLatin1String("message")).toString();
}

} // namespace

SocketIoClient::SocketIoClient(const QUrl &address, Options options, QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_options(std::move(options))
    , m_nsp(socketio::namespaceOf(address))
    , m_heartbeat(new QTimer(this))
    , m_connectTimer(new QTimer(this))
    , m_reconnectTimer(new QTimer(this))
{
    m_heartbeat->setSingleShot(true);
    m_connectTimer->setSingleShot(true);
    m_reconnectTimer->setSingleShot(true);
    // Needs no state check here: lose() itself ignores a time-out that arrives while not
    // connected.
    QObject::connect(m_heartbeat, &QTimer::timeout, this, [this] { lose(QStringLiteral("ping timeout")); });
    QObject::connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::Opening)
            return;
        qCDebug(lcNet) << "Socket.IO: no connection within" << m_options.connectTimeoutMs << "ms";
        releaseTransport(false);
        emit connectError(QStringLiteral("timeout"));
        scheduleReconnect();
    });
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Reconnecting)
            startAttempt();
    });
}

SocketIoClient::SocketIoClient(const QUrl &address, QObject *parent) : SocketIoClient(address, Options{}, parent)
{
}

SocketIoClient::~SocketIoClient()
{
    // The server is told before the transport goes, but no signal or handler runs from the
    // destructor.
    if (m_ws && m_state == State::Connected)
        m_ws->sendTextMessage(socketio::disconnectFrame(m_nsp));
    releaseTransport(true);
}

void SocketIoClient::open()
{
    if (m_state != State::Closed)
        return;
    // A fresh open() starts the back-off again at the shortest delay.
    m_attempts = 0;
    startAttempt();
}

void SocketIoClient::close()
{
    // Remembered first, because the release and the state change below would hide it. Closing
    // during an attempt or a reconnect wait therefore reports nothing.
    const bool wasConnected = m_state == State::Connected;
    m_reconnectTimer->stop();
    if (m_ws && wasConnected)
        m_ws->sendTextMessage(socketio::disconnectFrame(m_nsp));
    releaseTransport(true);
    // Set before the handlers run, so one that calls open() on "disconnect" starts a new
    // connection, and one that calls close() again changes nothing.
    m_state = State::Closed;
    m_attempts = 0;
    if (wasConnected) {
        const QString reason = QStringLiteral("io client disconnect");
        qCDebug(lcNet) << "Socket.IO: disconnected," << reason;
        emit disconnected(reason);
        dispatch(QStringLiteral("disconnect"), reason);
    }
}

void SocketIoClient::on(const QString &event, QObject *context, Handler handler)
{
    // The flag is stored beside the pointer because a null QPointer alone can't tell a handler
    // registered without a context from one whose context was destroyed.
    m_handlers.append({event, context, std::move(handler), context != nullptr});
}

void SocketIoClient::off(const QString &event)
{
    // Drops all handlers of the event, whatever their context. A dispatch already running works on
    // its own copy and still calls them.
    m_handlers.removeIf([&](const Registration &r) { return r.event == event; });
}

bool SocketIoClient::emitEvent(const QString &event, const QJsonArray &args)
{
    if (m_state != State::Connected || !m_ws)
        return false;
    qCDebug(lcNet) << "Socket.IO: sending" << event;
    m_ws->sendTextMessage(socketio::eventFrame(event, args, m_nsp));
    // True means the frame was handed to the socket, not that the server received it.
    return true;
}

void SocketIoClient::startAttempt()
{
    const QUrl url = socketio::handshakeUrl(m_address, m_options.path);
    // An empty URL marks an address that can't be used. Trying again would give the same result,
    // so no reconnect is scheduled.
    if (url.isEmpty()) {
        qCWarning(lcNet) << "Socket.IO: not a server address:" << logging::redactUrl(m_address);
        m_state = State::Closed;
        emit connectError(QStringLiteral("invalid address"));
        return;
    }
    m_state = State::Opening;
    m_engineOpen = false;
    m_ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // The callbacks capture this attempt's socket and compare it with m_ws, so a late signal from
    // a socket already released can't disturb a newer attempt.
    QWebSocket *ws = m_ws;
    QObject::connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &text) {
        if (ws == m_ws)
            onTextMessage(text);
    });
    QObject::connect(ws, &QWebSocket::disconnected, this, [this, ws] {
        if (ws == m_ws)
            onTransportClosed(QStringLiteral("transport close"));
    });
    // The overload is picked by hand because QWebSocket has both a getter and a signal named
    // error. A failure can raise this signal and disconnected; the first one handled releases the
    // socket, and the other is then ignored.
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, ws](QAbstractSocket::SocketError error) {
        if (ws != m_ws)
            return;
        qCDebug(lcNet) << "Socket.IO: transport error" << error;
        // The server ending the TCP connection is a close, as the reference client names it.
        onTransportClosed(error == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("transport close")
                                                                           : QStringLiteral("transport error"));
    });
    // Covers the whole attempt, not just the TCP part: it is stopped when the namespace is
    // accepted or the transport is released.
    m_connectTimer->start(m_options.connectTimeoutMs);
    qCDebug(lcNet) << "Socket.IO: connecting to" << logging::redactUrl(url);
    ws->open(url);
}

void SocketIoClient::onTextMessage(const QString &text)
{
    const auto packet = engineio::decodePacket(text);
    if (!packet) {
        qCDebug(lcNet) << "Socket.IO: ignored a malformed packet";
        return;
    }
    switch (packet->type) {
    case engineio::PacketType::Open:
        onEngineOpen(packet->data);
        return;
    case engineio::PacketType::Ping:
        if (!m_engineOpen)
            return;
        // The pong carries the ping's data back unchanged.
        m_ws->sendTextMessage(engineio::encodePacket(engineio::PacketType::Pong, packet->data));
        resetHeartbeat();
        return;
    case engineio::PacketType::Close:
        onTransportClosed(QStringLiteral("transport close"));
        return;
    case engineio::PacketType::Message:
        if (m_engineOpen)
            onSocketPacket(packet->data);
        return;
    case engineio::PacketType::Pong:
    case engineio::PacketType::Upgrade:
    case engineio::PacketType::Noop:
        return;
    }
}

void SocketIoClient::onEngineOpen(const QString &data)
{
    // A second open packet is ignored, so it can't change the ping times or request the namespace
    // twice.
    if (m_engineOpen)
        return;
    const auto handshake = engineio::parseHandshake(data);
    if (!handshake) {
        qCDebug(lcNet) << "Socket.IO: ignored a malformed open packet";
        return;
    }
    m_engineOpen = true;
    m_pingInterval = handshake->pingInterval;
    m_pingTimeout = handshake->pingTimeout;
    // The ping deadline runs from the handshake on, before the namespace is accepted. If it passes
    // in that phase, lose() does nothing and the connection time-out ends the attempt.
    resetHeartbeat();
    m_ws->sendTextMessage(socketio::connectFrame(m_nsp, m_options.auth));
}

void SocketIoClient::onSocketPacket(const QString &text)
{
    const auto packet = socketio::decodePacket(text);
    if (!packet) {
        qCDebug(lcNet) << "Socket.IO: ignored a malformed packet";
        return;
    }
    // One transport can carry several namespaces; packets for any other than the one requested are
    // dropped.
    if (packet->nsp != m_nsp)
        return;
    switch (packet->type) {
    case socketio::PacketType::Connect:
        if (m_state != State::Opening)
            return;
        m_connectTimer->stop();
        m_state = State::Connected;
        // Only an accepted namespace resets the back-off. A transport that opens but gets no
        // further keeps lengthening the delays.
        m_attempts = 0;
        qCDebug(lcNet) << "Socket.IO: connected";
        emit connected();
        dispatch(QStringLiteral("connect"), QJsonValue::Undefined);
        return;
    case socketio::PacketType::ConnectError: {
        if (m_state != State::Opening)
            return;
        const QString message = textOf(packet->data);
        qCDebug(lcNet) << "Socket.IO: the server refused the namespace";
        releaseTransport(true);
        m_state = State::Closed;
        emit connectError(message);
        return;
    }
    case socketio::PacketType::Disconnect: {
        const bool wasConnected = m_state == State::Connected;
        // The server ended the namespace on purpose, so no reconnect is scheduled. During an
        // attempt this closes without any signal.
        m_reconnectTimer->stop();
        releaseTransport(true);
        m_state = State::Closed;
        if (wasConnected) {
            const QString reason = QStringLiteral("io server disconnect");
            qCDebug(lcNet) << "Socket.IO: disconnected," << reason;
            emit disconnected(reason);
            dispatch(QStringLiteral("disconnect"), reason);
        }
        return;
    }
    case socketio::PacketType::Event: {
        if (m_state != State::Connected)
            return;
        QJsonArray args = packet->data.toArray();
        // Taking the first entry is sound because decodePacket accepts an event only as a
        // non-empty list that starts with a string. What remains are the arguments alone.
        const QString name = args.takeAt(0).toString();
        qCDebug(lcNet) << "Socket.IO: received" << name;
        emit eventReceived(name, args);
        dispatch(name, socketio::eventData(args));
        return;
    }
    case socketio::PacketType::Ack:
    case socketio::PacketType::BinaryEvent:
    case socketio::PacketType::BinaryAck:
        return; // this client asks for no acknowledgements and no binary data
    }
}

void SocketIoClient::onTransportClosed(const QString &reason)
{
    // The same closing means two things: a lost connection is reported as "disconnect", a failed
    // attempt as connectError.
    if (m_state == State::Connected) {
        lose(reason);
        return;
    }
    if (m_state != State::Opening)
        return;
    qCDebug(lcNet) << "Socket.IO: connection attempt failed," << reason;
    releaseTransport(false);
    emit connectError(reason);
    scheduleReconnect();
}

void SocketIoClient::lose(const QString &reason)
{
    if (m_state != State::Connected)
        return;
    qCDebug(lcNet) << "Socket.IO: disconnected," << reason;
    releaseTransport(false);
    m_state = State::Closed;
    // Scheduled before the handlers hear of the loss, so a handler that calls close() also cancels
    // the pending reconnect.
    scheduleReconnect();
    emit disconnected(reason);
    dispatch(QStringLiteral("disconnect"), reason);
}

void SocketIoClient::scheduleReconnect()
{
    if (!m_options.reconnection) {
        m_state = State::Closed;
        return;
    }
    // Exponential back-off with jitter, as the reference client's manager computes it.
    double ms = m_options.reconnectionDelayMs * std::pow(2.0, std::min(m_attempts, 30));
    // One random number gives both size and sign of the jitter. With a base of 2000 ms, a factor
    // of 0.5 and 0.42 drawn, the deviation is 420; the first decimal, 4, is even, so the delay is
    // 1580 ms. An odd digit adds instead.
    if (m_options.randomizationFactor > 0) {
        const double rand = QRandomGenerator::global()->generateDouble();
        const double deviation = std::floor(rand * m_options.randomizationFactor * ms);
        ms = (int(std::floor(rand * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    // The limit applies after the jitter, so it holds for the final delay, and it brings the large
    // powers of two down before the conversion to int.
    ms = std::min(ms, double(m_options.reconnectionDelayMaxMs));
    ++m_attempts;
    m_state = State::Reconnecting;
    qCDebug(lcNet) << "Socket.IO: reconnecting in" << int(ms) << "ms";
    m_reconnectTimer->start(int(ms));
}

void SocketIoClient::resetHeartbeat()
{
    // Starting a running timer restarts it. With an interval of 25000 and a time-out of 20000, the
    // next ping has 45000 ms to arrive; other packets don't extend this.
    m_heartbeat->start(m_pingInterval + m_pingTimeout);
}

void SocketIoClient::releaseTransport(bool graceful)
{
    m_heartbeat->stop();
    m_connectTimer->stop();
    m_engineOpen = false;
    QWebSocket *ws = m_ws;
    // The pointer is cleared and the signals are cut before the socket is closed or aborted, since
    // either call could otherwise report back as a new transport failure.
    m_ws = nullptr;
    if (!ws)
        return;
    QObject::disconnect(ws, nullptr, this, nullptr);
    // A graceful release needs an open socket; one still connecting is aborted below.
    if (graceful && ws->state() == QAbstractSocket::ConnectedState) {
        // The closing handshake finishes on its own; the socket outlives this client if need be.
        ws->setParent(nullptr);
        QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, ws, [ws] {
            ws->abort();
            ws->deleteLater();
        });
        ws->close();
        return;
    }
    // Deletion is deferred because this may run inside one of the socket's own signals.
    ws->abort();
    ws->deleteLater();
}

void SocketIoClient::dispatch(const QString &event, const QJsonValue &data)
{
    m_handlers.removeIf([](const Registration &r) { return r.hasContext && !r.context; });
    // Handlers may call on() or off(), which change m_handlers, so the loop runs over a copy.
    QList<Registration> matching;
    for (const Registration &r : std::as_const(m_handlers)) {
        if (r.event == event)
            matching.append(r);
    }
    const QPointer<SocketIoClient> self(this);
    for (const Registration &r : std::as_const(matching)) {
        // An earlier handler may have deleted this client; nothing of it may be touched after
        // that.
        if (!self)
            return;
        // Checked again here because an earlier handler may have destroyed this one's context
        // since the sweep above.
        if (r.hasContext && !r.context)
            continue;
        r.handler(data);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
// A QPointer, so it turns null by itself if the client is destroyed elsewhere.
QPointer<SocketIoClient> g_socket;
}

void SocketHelper::connect(const QString &address, const SocketIoClient::Options &options)
{
    disconnect();
    auto *client = new SocketIoClient(QUrl(address), options);
    g_socket = client;
    client->open();
}

SocketIoClient &SocketHelper::socket()
{
    if (!g_socket)
        throw SocketNotConnected();
    return *g_socket;
}

SocketIoClient *SocketHelper::current()
{
    return g_socket.data();
}

void SocketHelper::disconnect()
{
    const QPointer<SocketIoClient> client = g_socket;
    // Forgotten before closing, so a "disconnect" handler that asks for the current connection no
    // longer finds this one.
    g_socket = nullptr;
    if (!client)
        return;
    try {
        client->close();
    } catch (...) {
        qCWarning(lcNet) << "Socket.IO: closing the connection failed";
        return;
    }
    // The handlers run by close() may have deleted the client already. Otherwise deletion waits
    // for the event loop, since this call may come from one of the client's own signals.
    if (client)
        client->deleteLater();
}
