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

namespace {

constexpr int kPingInterval = 25000;
constexpr int kPingTimeout = 20000;

QString newSid()
{
    return QString::fromLatin1(crypto::randomToken(15));
}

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

bool SocketChannel::listen(quint16 port, QString &error)
{
    m_server = new QWebSocketServer(QStringLiteral("velmora-demo"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, &SocketChannel::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        error = QStringLiteral("socket server: %1").arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 SocketChannel::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

int SocketChannel::connectedClients() const
{
    int n = 0;
    for (const Client *c : m_clients)
        n += c->joined ? 1 : 0;
    return n;
}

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
        client->ping = new QTimer(socket);
        client->expiry = new QTimer(socket);
        client->expiry->setSingleShot(true);
        m_clients.append(client);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString &text) { onText(client, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, client] { drop(client); });
        connect(client->ping, &QTimer::timeout, this, [client] {
            if (!client->socket)
                return;
            if (client->awaitingPong) {
                client->socket->abort(); // no pong within the time-out
                return;
            }
            client->awaitingPong = true;
            client->socket->sendTextMessage(QStringLiteral("2"));
        });
        connect(client->expiry, &QTimer::timeout, this, [this, client] {
            client->code.clear();
            emitEvent(client, QStringLiteral("new_token"));
        });
        client->ping->start(kPingInterval);
        const QJsonObject open{{QStringLiteral("sid"), client->sid},
                               {QStringLiteral("upgrades"), QJsonArray()},
                               {QStringLiteral("pingInterval"), kPingInterval},
                               {QStringLiteral("pingTimeout"), kPingTimeout},
                               {QStringLiteral("maxPayload"), 1000000}};
        socket->sendTextMessage(QStringLiteral("0") + QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact)));
    }
}

void SocketChannel::onText(Client *client, const QString &text)
{
    if (!client->socket || text.isEmpty())
        return;
    client->awaitingPong = false;
    const QChar type = text.at(0);
    if (type == u'3')
        return; // pong
    if (type == u'2') {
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
        client->joined = true;
        client->socket->sendTextMessage(QStringLiteral("40{\"sid\":\"%1\"}").arg(newSid()));
        return;
    }
    if (packet == u'1') {
        client->joined = false;
        client->code.clear();
        client->expiry->stop();
        return;
    }
    if (packet != u'2' || !client->joined)
        return;
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isDigit())
        ++i;
    const QString ackId = rest.left(i);
    const QJsonArray args = QJsonDocument::fromJson(rest.mid(i).toUtf8()).array();
    const QString name = args.at(0).toString();
    if (!ackId.isEmpty())
        client->socket->sendTextMessage(QStringLiteral("43") + ackId + QStringLiteral("[]"));
    if (name == QLatin1String("check_token")) {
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

void SocketChannel::issueCode(Client *client)
{
    client->code = loginCode();
    client->expiry->start(m_service.options.qrLifetimeSeconds * 1000);
    emitEvent(client, QStringLiteral("qr_code"),
              QJsonObject{{QStringLiteral("data"), m_service.linkBase() + QStringLiteral("/tv/") + client->code},
                          {QStringLiteral("code"), client->code},
                          {QStringLiteral("expires_in"), m_service.options.qrLifetimeSeconds}});
}

void SocketChannel::emitEvent(Client *client, const QString &name, const QJsonValue &payload)
{
    if (!client->socket || !client->joined)
        return;
    QJsonArray args{name};
    if (!payload.isUndefined())
        args.append(payload);
    client->socket->sendTextMessage(QStringLiteral("42") + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
}

bool SocketChannel::confirm(const QString &code, int userId)
{
    for (Client *client : std::as_const(m_clients)) {
        if (!client->code.isEmpty() && client->code == code && client->socket && client->joined) {
            client->code.clear();
            client->expiry->stop();
            const QString token = QString::fromLatin1(crypto::randomToken(24));
            m_service.easyLoginTokens.insert(token, userId);
            emitEvent(client, QStringLiteral("api_key"), QJsonObject{{QStringLiteral("easy_login_token"), token}});
            return true;
        }
    }
    return false;
}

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

void SocketChannel::drop(Client *client)
{
    m_clients.removeAll(client);
    client->ping->stop();
    client->expiry->stop();
    if (client->socket)
        client->socket->deleteLater();
    delete client;
}
