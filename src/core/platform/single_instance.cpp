#include "platform/single_instance.h"

#include "common/logging.h"

#include <QCoroLocalSocket>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

// Wire format: a 32-bit big-endian length, then a QDataStream-encoded QStringList of links. The
// receiver answers one byte, 'k', once it has taken them.
constexpr char kAck = 'k';

QByteArray encode(const QStringList &links)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << links;
    }
    QByteArray message;
    QDataStream header(&message, QIODevice::WriteOnly);
    header << static_cast<quint32>(body.size());
    message.append(body);
    return message;
}

// The milliseconds left before a deadline, for Qt's waits (never "forever").
int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent) : QObject(parent), m_name(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    return privateServerName();
}

QStringList SingleInstance::linksFromArguments(const QStringList &arguments)
{
    QStringList links;
    for (const QString &argument : arguments) {
        const QUrl url(argument.trimmed(), QUrl::TolerantMode);
        if (url.isValid() && url.scheme().compare(QLatin1String("velmora"), Qt::CaseInsensitive) == 0)
            links.append(argument.trimmed());
    }
    return links;
}

QCoro::Task<SingleInstance::HandOver> SingleInstance::handOver(QStringList links, std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget);
    const bool forwarded = co_await forwardToRunning(links, deadline);
    if (forwarded)
        co_return HandOver::Forwarded;
    if (listen(deadline))
        co_return HandOver::Listening;
    // Another start may have taken the name between the two steps: it gets the links.
    const bool forwardedLate = co_await forwardToRunning(links, deadline);
    if (forwardedLate)
        co_return HandOver::Forwarded;
    qCWarning(lcUi) << "Single instance: the running instance does not answer; this one runs on its own";
    co_return HandOver::Alone;
}

QCoro::Task<bool> SingleInstance::forwardToRunning(QStringList links, QDeadlineTimer deadline)
{
    if (m_name.isEmpty() || deadline.hasExpired())
        co_return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // With no server of that name the attempt fails at once: nobody runs.
    if (socket.state() == QLocalSocket::UnconnectedState)
        co_return false;
    if (socket.state() != QLocalSocket::ConnectedState) {
        const bool connected = co_await qCoro(socket).waitForConnected(remainingMs(deadline));
        if (!connected)
            co_return false;
    }
    // The links go only to a listener of this user.
    if (!peerIsThisUser(socket, true)) {
        qCWarning(lcUi) << "Single instance: the listener belongs to another user; nothing sent";
        socket.abort();
        co_return false;
    }
    const QByteArray message = encode(links);
    socket.write(message);
    // Wait for the receiver's confirmation; a listener that never answers does not count.
    while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() < 1 && !deadline.hasExpired()) {
        const bool more = co_await qCoro(socket).waitForReadyRead(remainingMs(deadline));
        if (!more)
            break;
    }
    const bool taken = socket.bytesAvailable() >= 1 && socket.read(1) == QByteArray(1, kAck);
    socket.abort();
    co_return taken;
}

bool SingleInstance::listen(QDeadlineTimer deadline)
{
    if (m_server && m_server->isListening())
        return true;
    if (m_name.isEmpty()) {
        qCWarning(lcUi) << "Single instance: no private place for the socket";
        return false;
    }
    // Another instance that started at the same moment may own the name already. Listening would
    // replace its socket (with access options Qt moves a new socket over the old path), so ask first.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(remainingMs(deadline))) {
            const bool ours = peerIsThisUser(probe, true);
            probe.abort();
            if (ours) {
                qCWarning(lcUi) << "Single instance: another instance is listening";
                return false;
            }
            // Only a name in a shared place can be held by another user: it is never forwarded to.
            qCWarning(lcUi) << "Single instance: the name is held by another user";
        }
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_name))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket left by a process that ended without closing it: nobody answered on it.
        QLocalServer::removeServer(m_name);
        if (m_server->listen(m_name))
            return true;
    }
    qCWarning(lcUi) << "Single instance: cannot listen:" << m_server->errorString();
    return false;
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*socket, false)) {
            qCWarning(lcUi) << "Single instance: dropped a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->property("velmoraDone").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    const QByteArray header = socket->peek(4);
    quint32 length = 0;
    {
        QDataStream in(header);
        in >> length;
    }
    if (length > kMaxMessageBytes) {
        qCWarning(lcUi) << "Single instance: dropped an oversized message";
        socket->setProperty("velmoraDone", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length))
        return;
    socket->read(4);
    const QByteArray body = socket->read(length);
    QStringList links;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    in >> links;
    socket->setProperty("velmoraDone", true);
    if (in.status() != QDataStream::Ok) {
        qCWarning(lcUi) << "Single instance: dropped a malformed message";
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAck));
    socket->flush();
    Q_EMIT activationRequested();
    for (const QString &link : links)
        Q_EMIT linkReceived(link);
}
