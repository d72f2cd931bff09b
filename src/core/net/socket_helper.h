#pragma once

// The socket channel of the QR sign-in: a Socket.IO v5 client over Engine.IO v4, WebSocket
// transport only, and SocketHelper, which owns the one connection of the process.
//
// SocketIoClient behaves as the reference JavaScript client with the options
// {transports: ["websocket"], forceNew: true, autoConnect: false}:
// - open() connects; "connect" is reported once the server accepted the namespace.
// - The server pings, the client answers; when no ping arrives within the server's ping interval
//   plus its ping time-out the server counts as lost ("ping timeout").
// - After a loss (ping time-out, the transport closing or failing, no connection within the
//   connection time-out) it reconnects with a growing delay (1 s doubling up to 5 s, ±50 %) and
//   reports "connect" again. A disconnect by the server ("io server disconnect"), a refused
//   namespace and close() end the connection for good.
// - Packets that break the format are ignored; the connection stays.
// - An event emitted while not connected is dropped, not queued.
// Event payloads and the session id never reach a log.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

class QTimer;
class QWebSocket;

class SocketIoClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool reconnection = true;
        int reconnectionDelayMs = 1000;
        int reconnectionDelayMaxMs = 5000;
        double randomizationFactor = 0.5;
        int connectTimeoutMs = 20000; // from the start of an attempt to the namespace's acceptance
        QString path = QStringLiteral("/socket.io/");
        QJsonObject auth; // sent with the connect packet when not empty
    };

    enum class State { Closed, Opening, Connected, Reconnecting };
    Q_ENUM(State)

    // What a handler receives: see socketio::eventData. "connect" receives nothing, "disconnect" the
    // reason as text.
    using Handler = std::function<void(const QJsonValue &data)>;

    explicit SocketIoClient(const QUrl &address, Options options, QObject *parent = nullptr);
    explicit SocketIoClient(const QUrl &address, QObject *parent = nullptr);
    ~SocketIoClient() override;

    // Starts connecting; does nothing unless closed.
    void open();
    // Sends the namespace disconnect when connected, closes the transport, stops reconnecting and
    // reports "disconnect" ("io client disconnect") when it was connected.
    void close();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    QUrl address() const { return m_address; }

    // Registers a handler of an event, including the reserved "connect" and "disconnect". Handlers
    // run in the order registered and are dropped with their context object.
    void on(const QString &event, QObject *context, Handler handler);
    void off(const QString &event);

    // Sends an event with its arguments; false (nothing sent) when not connected.
    bool emitEvent(const QString &event, const QJsonArray &args = {});

signals:
    void connected();
    void disconnected(const QString &reason);
    void connectError(const QString &message);
    void eventReceived(const QString &event, const QJsonArray &args);

private:
    struct Registration
    {
        QString event;
        QPointer<QObject> context;
        Handler handler;
        bool hasContext = false;
    };

    void startAttempt();
    void onTextMessage(const QString &text);
    void onEngineOpen(const QString &data);
    void onSocketPacket(const QString &text);
    void onTransportClosed(const QString &reason);
    void lose(const QString &reason);
    void scheduleReconnect();
    void resetHeartbeat();
    void releaseTransport(bool graceful);
    void dispatch(const QString &event, const QJsonValue &data);

    QUrl m_address;
    Options m_options;
    QString m_nsp;
    State m_state = State::Closed;
    QWebSocket *m_ws = nullptr;
    bool m_engineOpen = false;
    int m_pingInterval = 0;
    int m_pingTimeout = 0;
    int m_attempts = 0;
    QTimer *m_heartbeat = nullptr;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QList<Registration> m_handlers;
};

// Raised by SocketHelper::socket() when no connection exists.
class SocketNotConnected : public std::runtime_error
{
public:
    SocketNotConnected() : std::runtime_error("Socket is not connected") {}
};

class SocketHelper
{
public:
    // Closes any existing connection (as disconnect()), makes a new client for the address the
    // process-wide connection, and starts connecting. Returns at once; "connect" reports success.
    static void connect(const QString &address, const SocketIoClient::Options &options = {});
    // The current connection; throws SocketNotConnected when there is none.
    static SocketIoClient &socket();
    // The current connection, or null.
    static SocketIoClient *current();
    // Closes and releases the current connection, if any, and forgets it in every case.
    static void disconnect();
};
