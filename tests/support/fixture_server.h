#pragma once

// A loopback HTTP or HTTPS server for tests: answers each path with a canned response and
// records every request as it arrived.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

struct RecordedRequest
{
    QByteArray method;
    QUrl url;            // as sent, path and query
    QByteArray rawQuery; // the query exactly as encoded by the client
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

struct CannedResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool closeWithoutAnswer = false; // drop the connection instead of answering
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers
    qint64 declaredLength = -1; // RawHttpServer: a larger Content-Length, the body cut short and the connection closed
    int delayMs = 0; // FixtureServer: answer this much later, the request held open meanwhile
    int closeAfterMs = -1; // RawHttpServer: close the kept-alive connection this long after answering
};

class FixtureServer : public QAbstractHttpServer
{
public:
    FixtureServer();

    // Starts listening on a free loopback port; with a certificate the server speaks TLS.
    bool start(const QSslCertificate &certificate = QSslCertificate(), const QSslKey &key = QSslKey());
    quint16 port() const { return m_port; }
    QString baseUrl(const QString &host = QStringLiteral("127.0.0.1")) const;

    void setResponse(const QString &path, CannedResponse response) { m_responses.insert(path, std::move(response)); }
    void setJson(const QString &path, const QByteArray &json, int status = 200)
    {
        setResponse(path, CannedResponse{status, "application/json", json});
    }
    // A handler for every path without a canned response.
    void setFallback(std::function<CannedResponse(const RecordedRequest &)> handler) { m_fallback = std::move(handler); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 m_port = 0;
    bool m_tls = false;
    QHash<QString, CannedResponse> m_responses;
    std::function<CannedResponse(const RecordedRequest &)> m_fallback;
    QList<RecordedRequest> m_requests;
};

// A loopback port on which nothing listens.
quint16 unusedLoopbackPort();

// A plain HTTP server that keeps each request's bytes exactly as they came over the wire (header
// values included, which a conforming parser would trim) and answers with one fixed response.
class RawHttpServer : public QObject
{
public:
    explicit RawHttpServer(QByteArray responseBody = R"({"status":true})");
    // Decides the answer by the request line's path; nullopt closes the connection unanswered.
    void setHandler(std::function<std::optional<CannedResponse>(const QByteArray &path)> handler) { m_handler = std::move(handler); }
    bool start();
    QString baseUrl() const;
    const QList<QByteArray> &requests() const { return m_requests; }
    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    void serve(class QTcpSocket *socket);
    class QTcpServer *m_server;
    int m_connections = 0;
    QByteArray m_body;
    QList<QByteArray> m_requests;
    std::function<std::optional<CannedResponse>(const QByteArray &path)> m_handler;
};
