#include "fixture_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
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
    const QByteArray methods[] = {"UNKNOWN", "GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH"};
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: rec.method = "GET"; break;
    case QHttpServerRequest::Method::Put: rec.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: rec.method = "DELETE"; break;
    case QHttpServerRequest::Method::Post: rec.method = "POST"; break;
    case QHttpServerRequest::Method::Head: rec.method = "HEAD"; break;
    default: rec.method = methods[0]; break;
    }
    rec.url = request.url();
    rec.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    rec.headers = request.headers();
    rec.body = request.body();
    m_requests.append(rec);

    CannedResponse response;
    const QString path = request.url().path();
    if (m_responses.contains(path))
        response = m_responses.value(path);
    else if (m_fallback)
        response = m_fallback(rec);
    else
        response = CannedResponse{404, "text/plain", "not found"};

    if (response.closeWithoutAnswer) {
        socket->abort();
        return true;
    }
    auto responder = makeResponder(request, socket);
    responder.write(response.body, response.contentType,
                    static_cast<QHttpServerResponder::StatusCode>(response.status));
    return true;
}

void FixtureServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}

quint16 unusedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
