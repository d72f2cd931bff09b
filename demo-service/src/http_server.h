#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QFile;
class QTimer;
class FaultSet;
class RequestLog;

struct FilePart
{
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// One parsed HTTP/1.1 request.
struct HttpRequest
{
    QByteArray method;
    QString path;            // percent-decoded
    QByteArray rawQuery;     // as sent, without "?"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress peer;
    QString server;          // "link", "api", "media"

    QMap<QString, QString> form;   // multipart or url-encoded fields
    QHash<QString, FilePart> files;
    QJsonObject json;              // JSON body, when it was an object

    QStringList faultKinds;        // fault switches active for this request (for handlers that care)
    QHash<QString, qint64> faultArgs; // their arguments, by kind (0 when the switch has none)

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    // A field by name: form first, then JSON body (text form), then the query.
    QString value(const QString &key, const QString &fallback = QString()) const;
    bool has(const QString &key) const;
    bool hasFault(const QString &kind) const { return faultKinds.contains(kind); }
    // The argument of an active switch of that kind, or `fallback` when it has none.
    qint64 faultArg(const QString &kind, qint64 fallback) const
    {
        const qint64 arg = faultArgs.value(kind, 0);
        return arg > 0 ? arg : fallback;
    }
};

struct HttpResponse
{
    enum class Action { Send, Reset, Hang };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString filePath;        // stream this file instead of body
    qint64 fileOffset = 0;
    qint64 fileLength = -1;
    qint64 rate = 0;         // bytes per second, 0 = as fast as possible
    bool omitContentLength = false;
    qint64 cutAfter = -1;    // >= 0: the connection closes after this many body bytes (a body cut short)
    qint64 stallAfter = -1;  // >= 0: after this many body bytes nothing more is sent; the connection stays open
    // Produces the body instead of body or filePath: the bytes at (offset, length) of a body of
    // fileLength bytes starting at fileOffset. Called per chunk, so nothing large is held.
    std::function<QByteArray(qint64 offset, qint64 length)> generate;
    Action action = Action::Send;
    int delayMs = 0;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray headerValue(const QByteArray &name) const;

    static HttpResponse json(const QJsonValue &value, int status = 200);
    static HttpResponse html(const QString &html, int status = 200);
    static HttpResponse text(const QByteArray &text, int status = 200, const QByteArray &type = "text/plain; charset=utf-8");
    static HttpResponse redirect(const QString &location, const QString &html = QString());
    static HttpResponse notFound();
};

using HttpHandler = std::function<HttpResponse(HttpRequest &)>;

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
QByteArray httpDateText(const QDateTime &time);

// Parses a single "bytes=a-b" / "bytes=a-" / "bytes=-n" range. Returns false when malformed
// (the header is then ignored) and sets `satisfiable` when the range lies inside the file.
bool parseByteRange(const QByteArray &header, qint64 size, qint64 &from, qint64 &to, bool &satisfiable);

// A small HTTP/1.1 server (plain or TLS) with full control over what goes on the wire, so that
// byte ranges, bandwidth limits and the fault switches (resets, time-outs, slow bodies) are exact.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    HttpServer(const QString &name, QObject *parent = nullptr);
    ~HttpServer() override;

    void setSslConfiguration(const QSslConfiguration &config);
    void setHandler(HttpHandler handler) { m_handler = std::move(handler); }
    void setFaults(FaultSet *faults) { m_faults = faults; }
    void setRequestLog(RequestLog *log) { m_log = log; }
    // Rewrites response bodies before they are sent (used to insert the live addresses).
    void setBodyFilter(std::function<QByteArray(const QByteArray &)> filter) { m_bodyFilter = std::move(filter); }
    // Told about each request whose client closed the connection before any answer went out
    // (a delayed or withheld answer), e.g. a request the client cancelled.
    void setAbandonedHandler(std::function<void(const HttpRequest &)> handler) { m_abandoned = std::move(handler); }

    bool listen(quint16 port, QString &error);
    quint16 port() const;
    QString name() const { return m_name; }

private:
    friend class HttpConnection;
    void accept(QTcpSocket *socket);
    HttpResponse dispatch(HttpRequest &request);

    QString m_name;
    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QSslConfiguration m_ssl;
    HttpHandler m_handler;
    FaultSet *m_faults = nullptr;
    RequestLog *m_log = nullptr;
    std::function<QByteArray(const QByteArray &)> m_bodyFilter;
    std::function<void(const HttpRequest &)> m_abandoned;
};

// Envelope helpers of the API.
QJsonObject envelope(bool status, const QString &message, const QJsonValue &result = QJsonValue::Undefined);
HttpResponse ok(const QJsonValue &result = QJsonValue::Undefined, const QString &message = QString());
HttpResponse fail(int httpStatus, const QString &message);
