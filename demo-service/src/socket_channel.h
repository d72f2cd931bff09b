#pragma once

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebSocketServer;
class QWebSocket;
struct Service;

// The QR easy-login channel: Socket.IO (Engine.IO v4, WebSocket transport only) on "/socket.io/".
//   client "check_token" <token>  -> server "qr_code" {"data": "<link>/tv/<CODE>"}
//   server "new_token"            -> when the code expires (the client announces a fresh token)
//   a signed-in account confirms CODE through "/tv-remote-login"
//                                 -> server "api_key" {"easy_login_token": "..."} (accepted once by "/easy-login")
//
// Fault switches (--socket-fault KIND[:ARG][,times=N]), each applied to a connection right after
// its namespace connect is acknowledged; a connection takes the first switch with uses left:
//   silent[:MS]      after MS (default 0) the server sends nothing more on it (no pings, no events)
//                    and ignores what it receives, but keeps it open: a dead server
//   malformed        the server sends a run of packets that break the format (malformedPackets())
//                    and a binary frame, then goes on normally
//   disconnect[:MS]  after MS (default 0) the server disconnects the namespace ("41") and closes
class SocketChannel : public QObject
{
    Q_OBJECT
public:
    SocketChannel(Service &service, QObject *parent = nullptr);
    bool listen(quint16 port, QString &error);
    quint16 port() const;

    // Confirms a login code for an account; false when the code is unknown or expired.
    bool confirm(const QString &code, int userId);
    // Asks every connected client for a fresh token.
    int requestNewTokens();
    int connectedClients() const;

    // The text frames the "malformed" switch sends, in order.
    static QStringList malformedPackets();

private:
    struct Fault
    {
        enum Kind { Silent, Malformed, Disconnect } kind = Silent;
        int delayMs = 0;
        int times = -1; // uses left, -1 = unlimited
    };
    static bool parseFault(const QString &rule, Fault &fault, QString &error);
    struct Client
    {
        QPointer<QWebSocket> socket;
        QString sid;
        bool joined = false;
        QString checkToken;
        QString code;
        qint64 codeExpires = 0;
        QTimer *ping = nullptr;
        QTimer *expiry = nullptr;
        bool awaitingPong = false;
        bool silent = false;
    };
    void applyFault(Client *client);
    void onConnection();
    void onText(Client *client, const QString &text);
    void emitEvent(Client *client, const QString &name, const QJsonValue &payload = QJsonValue::Undefined);
    void issueCode(Client *client);
    void drop(Client *client);

    Service &m_service;
    QWebSocketServer *m_server = nullptr;
    QList<Client *> m_clients;
    QList<Fault> m_faults;
};
