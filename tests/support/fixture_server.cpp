/*
 * Runs two loopback HTTP servers that record what they receive and reply with canned responses.
 * The first builds on Qt's HTTP server: each request is recorded, matched to a response by path,
 * then answered at once, after a delay, or by dropping the connection. The second parses requests
 * from raw socket bytes, which lets it announce more body than it sends or close a connection at a
 * chosen moment. Both take a port from the system when started, so a base URL is meaningful only
 * after a successful start.
 */
#include "fixture_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <QTcpSocket>

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

FixtureServer::FixtureServer() = default;

bool FixtureServer::start(const QSslCertificate &certificate, const QSslKey &key)
{
    // A null certificate means plain HTTP; m_tls must match this choice because baseUrl() takes
    // its scheme from it.
    if (!certificate.isNull()) {
        sslSetup(certificate, key);
        m_tls = true;
    }
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString FixtureServer::baseUrl(const QString &host) const
{
    return QStringLiteral("%1://%2:%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(m_port);
}

bool FixtureServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest rec;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: rec.method = "GET"; break;
    case QHttpServerRequest::Method::Put: rec.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: rec.method = "DELETE"; break;
    case QHttpServerRequest::Method::Post: rec.method = "POST"; break;
    case QHttpServerRequest::Method::Head: rec.method = "HEAD"; break;
    default: rec.method = "OTHER"; break;
    }
    rec.url = request.url();
    rec.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    rec.headers = request.headers();
    rec.body = request.body();
    // Recorded before a response is chosen, so requests that are dropped or get a 404 are kept
    // too.
    m_requests.append(rec);

    CannedResponse response;
    const QString path = request.url().path();
    // The query plays no part in the lookup: "/a?x=1" finds the response for "/a". An entry for
    // the path wins over the fallback.
    if (m_responses.contains(path))
        response = m_responses.value(path);
    else if (m_fallback)
        response = m_fallback(rec);
    else
        response = CannedResponse{404, "text/plain", "not found"};

    if (response.closeWithoutAnswer) {
        // Later, once the server has finished with the socket for this request.
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return true;
    }
    // The responder is move-only, so a shared pointer lets the copyable answer lambda hold it
    // until a delayed reply has run.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto answer = [responder, response] {
        responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
        if (!response.contentType.isEmpty())
            responder->writeHeader("Content-Type", response.contentType);
        responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
        for (const auto &h : response.headers)
            responder->writeHeader(h.first, h.second);
        responder->writeBody(response.body);
    };
    // With the socket as context, a delayed answer is dropped if the socket is destroyed first.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, answer);
    else
        answer();
    return true;
}

// Does nothing because handleRequest() returns true on every path, claiming each request.
void FixtureServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}

quint16 unusedLoopbackPort()
{
    // Port 0 lets the system pick a free port. Closing releases it, so the number is not reserved
    // for the caller.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

RawHttpServer::RawHttpServer(QByteArray responseBody)
    : m_server(new QTcpServer(this)), m_body(std::move(responseBody))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Several connections may be waiting when the signal arrives, hence the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            serve(socket);
        }
    });
}

bool RawHttpServer::start()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void RawHttpServer::serve(QTcpSocket *socket)
{
    // One buffer per connection, shared between readyRead calls, since a request may arrive in
    // pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        // Splitting at "\n" leaves a "\r" on the line, which trimmed() removes: "Content-Length:
        // 12\r" gives 12. Without the header the length stays 0.
        for (const QByteArray &line : buffer->left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // With the blank line found at 80 and a length of 12, 96 bytes are needed before the
        // request is handled.
        if (buffer->size() < end + 4 + length)
            return;
        const QByteArray request = buffer->left(end + 4 + length);
        m_requests.append(request);
        buffer->remove(0, end + 4 + length);
        CannedResponse response{200, "application/json", m_body};
        if (m_handler) {
            // "GET /a?b=1 HTTP/1.1" yields the target "/a?b=1", and the handler gets "/a".
            const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
            const auto decided = m_handler(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
            if (!decided) {
                socket->abort();
                return;
            }
            response = *decided;
        }
        // A declared length of 100 with a 40-byte body announces 100, sends 40 and closes, so the
        // client sees a truncated reply.
        const bool cutShort = response.declaredLength > response.body.size();
        const qint64 announced = cutShort ? response.declaredLength : response.body.size();
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: " + response.contentType
                      + "\r\nContent-Length: " + QByteArray::number(announced) + "\r\n\r\n" + response.body);
        // disconnectFromHost() first sends what is still queued, unlike abort(). A negative
        // closeAfterMs leaves the connection open for further requests.
        if (cutShort)
            socket->disconnectFromHost();
        else if (response.closeAfterMs >= 0)
            QTimer::singleShot(response.closeAfterMs, socket, [socket] { socket->disconnectFromHost(); });
    });
}
