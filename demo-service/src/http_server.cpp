/*
 * Serves HTTP/1.x on the local host, over plain TCP or TLS, with one connection object per socket.
 * Received bytes gather in a buffer until a whole request can be cut from it; the server then
 * parses its body, takes the matching faults, gets an answer from a fault or the handler, filters
 * it and logs it. The connection writes the head and pump() feeds the body as the socket drains or
 * a timer grants more bytes. A connection works on one request at a time: m_busy holds back later
 * ones until the current answer has left.
 */
#include "http_server.h"

#include "faults.h"
#include "request_log.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Applies while the end of the head is still missing; a larger buffer without one drops the
// connection.
constexpr qsizetype kMaxHeader = 64 * 1024;
constexpr qsizetype kMaxBody = 32 * 1024 * 1024;
// The largest piece of body written at once; the socket's write queue is held to about four of
// these.
constexpr qint64 kChunk = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray httpDate(const QDateTime &time)
{
    return httpDateText(time);
}

// Lets JSON fields be read like form fields. Whole numbers print without a fraction, so 5.0 gives
// "5"; others keep six significant digits, so 1234.5678 gives "1234.57".
QString jsonTextForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QString();
    default: return QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject())).toJson(QJsonDocument::Compact));
    }
}

// Walks from delimiter to delimiter and stores a part only once the delimiter after it is found,
// so a truncated body keeps just its complete parts.
void parseMultipart(HttpRequest &r, const QByteArray &contentType)
{
    int b = contentType.indexOf("boundary=");
    if (b < 0)
        return;
    QByteArray boundary = contentType.mid(b + 9);
    const int semi = boundary.indexOf(';');
    if (semi >= 0)
        boundary.truncate(semi);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = r.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (r.body.mid(pos, 2) == "--")
            break;
        if (r.body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            break;
        const QByteArray head = r.body.mid(pos, headEnd - pos);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // text and stays out of the data.
        const qsizetype next = r.body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            break;
        const QByteArray data = r.body.mid(headEnd + 4, next - headEnd - 4);
        QByteArray name;
        QByteArray fileName;
        QByteArray type;
        bool isFile = false;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                for (QByteArray part : l.mid(20).split(';')) {
                    part = part.trimmed();
                    auto unquote = [](QByteArray v) {
                        v = v.trimmed();
                        if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
                            v = v.mid(1, v.size() - 2);
                        return v;
                    };
                    if (part.startsWith("name="))
                        name = unquote(part.mid(5));
                    else if (part.startsWith("filename=")) {
                        fileName = unquote(part.mid(9));
                        // The presence of a file name decides, even an empty one, as browsers send
                        // for a file field left blank.
                        isFile = true;
                    }
                }
            } else if (l.toLower().startsWith("content-type:")) {
                type = l.mid(13).trimmed();
            }
        }
        if (!name.isEmpty()) {
            if (isFile)
                r.files.insert(QString::fromUtf8(name), FilePart{QString::fromUtf8(fileName), type, data});
            else
                r.form.insert(QString::fromUtf8(name), QString::fromUtf8(data));
        }
        // Skips the line break so that the search lands on the delimiter that ended this part,
        // which also opens the next one.
        pos = next + 2;
        pos = r.body.indexOf(delimiter, pos);
    }
}

void parseBody(HttpRequest &r)
{
    const QByteArray type = r.header("content-type").toLower();
    if (type.startsWith("multipart/form-data")) {
        // The header is read again in its original case, because the boundary is case-sensitive
        // and the lowered copy would not match the body.
        parseMultipart(r, r.header("content-type"));
    } else if (type.startsWith("application/x-www-form-urlencoded")) {
        QByteArray body = r.body;
        // Form encoding writes a space as '+', which QUrlQuery leaves alone. A real plus arrives
        // as %2B and is decoded only afterwards, so it survives.
        body.replace('+', ' ');
        const QUrlQuery q(QString::fromUtf8(body));
        for (const auto &item : q.queryItems(QUrl::FullyDecoded))
            r.form.insert(item.first, item.second);
    } else if (!r.body.isEmpty()) {
        // Any other type is tried as JSON whatever its label; malformed text or a value that is
        // not an object leaves the fields unset.
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        if (doc.isObject())
            r.json = doc.object();
    }
}

// Turns every integer and boolean inside "result" into text and "status" into the text "true".
QJsonValue wrongTypes(const QJsonValue &v)
{
    // Containers are rebuilt recursively, keeping keys and order of items while their leaves
    // change type: {"id":7,"ok":true,"name":"a"} becomes {"id":"7","ok":"1","name":0}. Null passes
    // through.
    if (v.isArray()) {
        QJsonArray out;
        for (const auto &item : v.toArray())
            out.append(wrongTypes(item));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), wrongTypes(it.value()));
        return out;
    }
    if (v.isDouble())
        return jsonTextForm(v);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isString())
        return 0;
    return v;
}

} // namespace

// Looks in the form, then the JSON body, then the query, so a body field hides a query item of the
// same name. A JSON null counts as present and gives empty text, not the fallback.
QString HttpRequest::value(const QString &key, const QString &fallback) const
{
    if (form.contains(key))
        return form.value(key);
    if (json.contains(key))
        return jsonTextForm(json.value(key));
    if (query.hasQueryItem(key))
        return query.queryItemValue(key, QUrl::FullyDecoded);
    return fallback;
}

bool HttpRequest::has(const QString &key) const
{
    return form.contains(key) || json.contains(key) || query.hasQueryItem(key);
}

// Replaces an existing header whatever its letter case, so a name set twice through here is sent
// once, with the later value.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::headerValue(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// A value that is neither array nor object is written as an empty object.
HttpResponse HttpResponse::json(const QJsonValue &value, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::html(const QString &html, int status)
{
    return text(html.toUtf8(), status, "text/html; charset=utf-8");
}

HttpResponse HttpResponse::text(const QByteArray &text, int status, const QByteArray &type)
{
    HttpResponse r;
    r.status = status;
    r.body = text;
    r.setHeader("Content-Type", type);
    return r;
}

HttpResponse HttpResponse::redirect(const QString &location, const QString &html)
{
    HttpResponse r = HttpResponse::html(html.isEmpty() ? QStringLiteral("<!doctype html><a href=\"%1\">%1</a>").arg(location.toHtmlEscaped()) : html, 302);
    r.setHeader("Location", location.toUtf8());
    return r;
}

HttpResponse HttpResponse::notFound()
{
    return html(QStringLiteral("<!doctype html><html lang=\"fa\" dir=\"rtl\"><meta charset=\"utf-8\"><title>404</title>"
                               "<body><h1>صفحه مورد نظر پیدا نشد</h1></body></html>"),
                404);
}

QJsonObject envelope(bool status, const QString &message, const QJsonValue &result)
{
    QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}};
    // An undefined result leaves the key out, while a null result is written as null.
    if (!result.isUndefined())
        o.insert(QStringLiteral("result"), result);
    return o;
}

HttpResponse ok(const QJsonValue &result, const QString &message)
{
    return HttpResponse::json(envelope(true, message, result));
}

HttpResponse fail(int httpStatus, const QString &message)
{
    return HttpResponse::json(envelope(false, message), httpStatus);
}

// Uses the C locale because HTTP dates need English day and month names whatever the system
// language. The time is converted to UTC first, as "GMT" is fixed text.
QByteArray httpDateText(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// False means the header is to be ignored and the whole file served; true with satisfiable unset
// calls for a 416. Several ranges in one header do not match and are ignored. With size 1000,
// "bytes=-200" gives 800 to 999, "bytes=900-2000" gives 900 to 999, and "bytes=1000-" is
// unsatisfiable.
bool parseByteRange(const QByteArray &header, qint64 size, qint64 &from, qint64 &to, bool &satisfiable)
{
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    satisfiable = true;
    if (m.captured(1).isEmpty()) {
        const qint64 suffix = m.captured(2).toLongLong();
        if (suffix == 0) {
            satisfiable = false;
            return true;
        }
        // A suffix longer than the file means the whole file, so the start stops at 0.
        from = qMax<qint64>(0, size - suffix);
        to = size - 1;
    } else {
        from = m.captured(1).toLongLong();
        to = m.captured(2).isEmpty() ? size - 1 : qMin(size - 1, m.captured(2).toLongLong());
        if (from >= size || to < from)
            satisfiable = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

class HttpConnection : public QObject
{
public:
    // The server owns the connection and the connection owns the socket, so deleting either owner
    // cleans up what hangs below it.
    HttpConnection(HttpServer *server, QTcpSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { finishConnection(); });
        // Twenty ticks a second. At a rate of 512 each tick earns 25 bytes and the savings stop at
        // 128, so a pause cannot build up into a large burst.
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A limited body earns one twentieth of its rate per tick; writes spend it.
            m_allowance = qMin(m_allowance + qMax<qint64>(1, m_rate / 20), qMax<qint64>(1, m_rate / 4));
            pump();
        });
        // Bytes may have arrived before readyRead was connected, and no signal would announce them
        // again.
        onReadyRead();
    }

private:
    void finishConnection()
    {
        m_timer.stop();
        m_file.reset();
        // The client left before its answer went out, during a delay or a hang, so the owner is
        // told which request was given up.
        if (m_unanswered && m_server->m_abandoned)
            m_server->m_abandoned(*m_unanswered);
        m_unanswered.reset();
        // Deferred because abort() can emit disconnected while a method of this object is still
        // running.
        deleteLater();
    }

    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        // During an answer the bytes are only stored; pump() comes back here when the answer is
        // done.
        if (!m_busy)
            tryParse();
    }

    // Removes nothing from the buffer until the request is complete. Each early return without an
    // abort waits for more data, and the next read parses again from the start.
    void tryParse()
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > kMaxHeader)
                m_socket->abort();
            return;
        }
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 3) {
            m_socket->abort();
            return;
        }
        HttpRequest request;
        request.method = requestLine[0].toUpper();
        request.server = m_server->name();
        request.peer = m_socket->peerAddress();
        // Names are lowered so that lookups can use one spelling; trimming also removes the
        // carriage return left by splitting at '\n'.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        qsizetype consumed = headEnd + 4;
        if (request.header("transfer-encoding").toLower().contains("chunked")) {
            QByteArray body;
            qsizetype pos = consumed;
            while (true) {
                const qsizetype lineEnd = m_buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    return;
                bool okSize = false;
                // Chunk sizes are hexadecimal and may carry an extension after ';', which is
                // dropped: "1a;x=1" means 26 bytes.
                const qint64 size = m_buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&okSize, 16);
                if (!okSize) {
                    m_socket->abort();
                    return;
                }
                // Waits for the chunk's data and the line break after it before touching either.
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return;
                if (size == 0) {
                    const qsizetype trailerEnd = m_buffer.indexOf("\r\n", lineEnd + 2);
                    if (trailerEnd < 0)
                        return;
                    consumed = trailerEnd + 2;
                    break;
                }
                body += m_buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
            request.body = body;
        } else {
            // A missing Content-Length reads as 0, so such a request has no body.
            const qint64 length = request.header("content-length").toLongLong();
            if (length > kMaxBody) {
                m_socket->abort();
                return;
            }
            if (m_buffer.size() < consumed + length)
                return;
            request.body = m_buffer.mid(consumed, length);
            consumed += length;
        }
        // Takes off this request only; a pipelined one behind it stays for the next round.
        m_buffer.remove(0, consumed);

        const QByteArray target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        // The query is split off before decoding, so an encoded question mark stays part of the
        // path.
        request.path = QUrl::fromPercentEncoding(q >= 0 ? target.left(q) : target);
        if (q >= 0) {
            request.rawQuery = target.mid(q + 1);
            // Makes '+' decode to a space in the parsed query, while rawQuery keeps the bytes as
            // they were sent.
            QByteArray plusFixed = request.rawQuery;
            plusFixed.replace('+', "%20");
            request.query.setQuery(QString::fromUtf8(plusFixed));
        }
        // HTTP/1.0 clients are not offered a kept-open connection, even if they ask for one.
        m_closeAfter = request.header("connection").toLower() == "close" || requestLine[2] == "HTTP/1.0";
        m_head = request.method == "HEAD";
        // Set before dispatch, so bytes that arrive while a delay runs cannot start a second
        // request.
        m_busy = true;
        HttpResponse response = m_server->dispatch(request);
        if (response.delayMs > 0) {
            const int delay = response.delayMs;
            response.delayMs = 0;
            // Copied after dispatch, so it carries the parsed fields and faults. It is kept so
            // that a client leaving during the delay is reported; the timer is bound to this
            // object and dies with it.
            m_unanswered = std::make_unique<HttpRequest>(request);
            QTimer::singleShot(delay, this, [this, response] { execute(response); });
        } else {
            if (response.action == HttpResponse::Action::Hang)
                m_unanswered = std::make_unique<HttpRequest>(request);
            execute(response);
        }
    }

    void execute(const HttpResponse &response)
    {
        // The client may have gone during the delay.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // A hanging request stays unanswered on purpose, so finishConnection() can report it once
        // the client closes.
        if (response.action != HttpResponse::Action::Hang)
            m_unanswered.reset();
        if (response.action == HttpResponse::Action::Reset) {
            // Lingering for zero seconds makes the close send a TCP reset instead of an orderly
            // end. It has to be set before abort() closes the socket.
            const linger l{1, 0};
            ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
            m_socket->abort();
            return;
        }
        if (response.action == HttpResponse::Action::Hang)
            return; // the client gives up on its own
        qint64 length = response.body.size();
        m_file.reset();
        m_generate = nullptr;
        // A generator takes precedence over a file path, and both over the stored body. The two
        // earlier sources are cleared first, since the object is reused for every request of the
        // connection.
        if (response.generate) {
            m_generate = response.generate;
            m_generatedAt = response.fileOffset;
            length = qMax<qint64>(0, response.fileLength);
        } else if (!response.filePath.isEmpty()) {
            m_file = std::make_unique<QFile>(response.filePath);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                length = 0;
            } else {
                m_file->seek(response.fileOffset);
                // A negative length stands for the rest of the file from the offset on.
                length = response.fileLength >= 0 ? response.fileLength : m_file->size() - response.fileOffset;
            }
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        head += "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
        head += "Server: velmora-demo\r\n";
        for (const auto &h : response.headers)
            head += h.first + ": " + h.second + "\r\n";
        // The length is worked out before this, so a HEAD answer announces the same length as the
        // GET would.
        const bool noBody = m_head || response.status == 204 || response.status == 304;
        if (response.omitContentLength) {
            // Without a length only the end of the connection tells the client that the body is
            // over.
            m_closeAfter = true;
        } else {
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        head += m_closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        m_socket->write(head);
        m_body = noBody ? QByteArray() : response.body;
        m_remaining = noBody ? 0 : length;
        // The head already announces the full length, so the client can tell that the body is
        // short. A limit at or beyond the length changes nothing.
        m_cut = !noBody && response.cutAfter >= 0 && response.cutAfter < length;
        if (m_cut)
            m_remaining = response.cutAfter;
        // Measured against what a cut has left: with length 1000, a cut at 300 and a stall at 100,
        // 100 bytes go out and the stall wins, because pump() checks it before closing.
        m_stalled = !noBody && response.stallAfter >= 0 && response.stallAfter < m_remaining;
        if (m_stalled)
            m_remaining = response.stallAfter;
        if (noBody) {
            m_file.reset();
            m_generate = nullptr;
        }
        m_rate = response.rate;
        // One tick's worth is granted at once, so a limited body starts without waiting for the
        // timer; at least one byte keeps tiny rates moving.
        m_allowance = m_rate > 0 ? qMax<qint64>(1, m_rate / 20) : 0;
        if (m_rate > 0)
            m_timer.start();
        pump();
    }

    // Runs after the head is written, whenever the socket has written bytes and on every tick.
    // Each call sends what it may and returns; the answer ends once nothing remains and the
    // socket's queue is empty.
    void pump()
    {
        if (!m_busy || !m_socket)
            return;
        if (m_remaining > 0) {
            // Without a rate the socket's buffer bounds each round; with one, the earned allowance.
            qint64 budget = m_rate > 0 ? m_allowance : kChunk;
            if (m_rate > 0 && budget <= 0)
                return;
            // A full queue ends the round without loss, because bytesWritten calls again as it
            // drains. This keeps large bodies out of memory.
            while (m_remaining > 0 && budget > 0 && m_socket->bytesToWrite() < 4 * kChunk) {
                const qint64 take = qMin(qMin(budget, m_remaining), kChunk);
                QByteArray chunk;
                if (m_file) {
                    chunk = m_file->read(take);
                    // The file ended early or could not be read, so the announced length cannot be
                    // met; aborting shows the client a failure.
                    if (chunk.isEmpty()) {
                        m_socket->abort();
                        return;
                    }
                } else if (m_generate) {
                    chunk = m_generate(m_generatedAt, take);
                    m_generatedAt += chunk.size();
                } else {
                    chunk = m_body.mid(m_body.size() - m_remaining, take);
                }
                m_socket->write(chunk);
                m_remaining -= chunk.size();
                budget -= chunk.size();
                // A limited body gets one write per call and pays for it from the allowance.
                if (m_rate > 0) {
                    m_allowance -= chunk.size();
                    break;
                }
            }
            if (m_remaining > 0)
                return;
        }
        // The last bytes are still queued; bytesWritten brings control back here when they have
        // gone.
        if (m_socket->bytesToWrite() > 0)
            return;
        // m_busy stays set, so further requests on this connection are stored but not parsed.
        if (m_stalled) {
            // A stalled body: nothing more, until the client gives up and closes.
            m_timer.stop();
            return;
        }
        // The response is complete (or as much of it as is sent).
        m_timer.stop();
        m_file.reset();
        m_generate = nullptr;
        m_body.clear();
        m_busy = false;
        // After a cut the client still expects body bytes, so another answer on this connection
        // would be taken for them.
        if (m_closeAfter || m_cut) {
            m_socket->disconnectFromHost();
            return;
        }
        // Queued instead of called directly, because pump() may be running inside tryParse() and a
        // row of pipelined requests would nest ever deeper.
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { onReadyRead(); });
    }

    HttpServer *m_server;
    // Becomes null by itself when the socket is deleted, which execute() and pump() check.
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    std::function<QByteArray(qint64, qint64)> m_generate; // a generated body, and where it stands
    qint64 m_generatedAt = 0;
    bool m_stalled = false; // the body stops before its end and the connection stays open
    std::unique_ptr<HttpRequest> m_unanswered; // a request whose answer has not gone out yet
    // Body bytes still to be written, already lowered by a cut or a stall.
    qint64 m_remaining = 0;
    // Bytes per second; 0 means no limit and leaves the timer unused.
    qint64 m_rate = 0;
    bool m_cut = false; // the body ends before its announced length
    qint64 m_allowance = 0; // bytes a rate-limited body may still send before the next tick
    QTimer m_timer;
    bool m_busy = false;
    bool m_closeAfter = false;
    bool m_head = false;
};

// ---------------------------------------------------------------------------------------------

HttpServer::HttpServer(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
}

HttpServer::~HttpServer() = default;

void HttpServer::setSslConfiguration(const QSslConfiguration &config)
{
    // Has to come before listen(), which chooses the kind of server from this flag.
    m_tls = true;
    m_ssl = config;
}

bool HttpServer::listen(quint16 port, QString &error)
{
    if (m_tls) {
        auto *ssl = new QSslServer(this);
        ssl->setSslConfiguration(m_ssl);
        ssl->setHandshakeTimeout(15000);
        m_server = ssl;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    // Binds to the loopback address only, so other machines cannot connect.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        error = QStringLiteral("%1 server: %2").arg(m_name, m_server->errorString());
        return false;
    }
    return true;
}

quint16 HttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void HttpServer::accept(QTcpSocket *socket)
{
    // No pointer is kept: the connection is a child of this server and deletes itself when its
    // socket disconnects.
    new HttpConnection(this, socket);
}

HttpResponse HttpServer::dispatch(HttpRequest &request)
{
    parseBody(request);
    QList<Fault> faults;
    // Taking spends limited uses, so this happens once per request and the list is reused below.
    if (m_faults)
        faults = m_faults->take(request.path, request.query);
    // Copied into the request so that a handler can act on faults it has to apply itself, such as
    // the range switches.
    for (const Fault &f : faults) {
        request.faultKinds << f.kind;
        request.faultArgs.insert(f.kind, f.arg);
    }

    HttpResponse response;
    bool handled = false;
    int delay = 0;
    // Latencies add up. Among the faults that replace the answer the last one wins, since an error
    // page overwrites the whole response and a reset or timeout overwrites its action.
    for (const Fault &f : faults) {
        if (f.kind == QLatin1String("latency")) {
            delay += f.arg > 0 ? int(f.arg) : 3000;
        } else if (f.kind == QLatin1String("reset")) {
            response.action = HttpResponse::Action::Reset;
            handled = true;
        } else if (f.kind == QLatin1String("timeout")) {
            response.action = HttpResponse::Action::Hang;
            handled = true;
        } else if (f.kind == QLatin1String("http-5xx")) {
            // An argument outside the class falls back to the default: 503 is kept, 404 becomes
            // 500.
            const int status = f.arg >= 500 && f.arg <= 599 ? int(f.arg) : 500;
            response = HttpResponse::html(QStringLiteral("<!doctype html><html><head><title>%1 %2</title></head>"
                                                         "<body><center><h1>%1 %2</h1></center><hr><center>nginx</center></body></html>")
                                              .arg(status)
                                              .arg(QString::fromLatin1(reasonPhrase(status))),
                                          status);
            handled = true;
        } else if (f.kind == QLatin1String("http-4xx")) {
            const int status = f.arg >= 400 && f.arg <= 499 ? int(f.arg) : 422;
            response = fail(status, QStringLiteral("  درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید  "));
            handled = true;
        }
    }
    // A replaced answer never reaches the handler, so the request has no effect there, and the
    // body faults below are skipped too.
    if (!handled) {
        response = m_handler ? m_handler(request) : HttpResponse::notFound();
        for (const Fault &f : faults) {
            // Parsed anew for each fault so that changes build on one another. After "list" the
            // body is an array, and later faults that need an object pass it by.
            QJsonDocument doc = QJsonDocument::fromJson(response.body);
            if (f.kind == QLatin1String("status-false") && doc.isObject()) {
                QJsonObject o = doc.object();
                o.insert(QStringLiteral("status"), false);
                o.insert(QStringLiteral("message"), QStringLiteral("سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید"));
                o.remove(QStringLiteral("result"));
                response.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            } else if (f.kind == QLatin1String("wrong-types") && doc.isObject()) {
                QJsonObject o = doc.object();
                o.insert(QStringLiteral("status"), QStringLiteral("true"));
                // An earlier "status-false" may have removed the result, and it must not come back
                // as null.
                if (o.contains(QStringLiteral("result")))
                    o.insert(QStringLiteral("result"), wrongTypes(o.value(QStringLiteral("result"))));
                response.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            } else if (f.kind == QLatin1String("list") && doc.isObject()) {
                response.body = QJsonDocument(QJsonArray{doc.object()}).toJson(QJsonDocument::Compact);
            } else if (f.kind == QLatin1String("no-content-length")) {
                response.omitContentLength = true;
            } else if (f.kind == QLatin1String("slow-body")) {
                // Overrides a rate set by the handler.
                response.rate = f.arg > 0 ? f.arg : 512;
            } else if (f.kind == QLatin1String("drop-body")) {
                response.cutAfter = f.arg > 0 ? f.arg : 1024 * 1024;
            } else if (f.kind == QLatin1String("stall-body")) {
                response.stallAfter = f.arg > 0 ? f.arg : 1024 * 1024;
            }
        }
    }
    // Added to a delay the handler chose, and applied to error pages and resets as well.
    response.delayMs += delay;
    const QByteArray contentType = response.headerValue("Content-Type");
    // Runs after the faults, so it sees the final text. Changing the size is fine here, as
    // execute() measures the body later.
    if (m_bodyFilter && response.filePath.isEmpty()
        && (contentType.startsWith("application/json") || contentType.startsWith("text/")))
        response.body = m_bodyFilter(response.body);
    // Written before any delay or sending; 0 stands for a reset or a hang, where no status goes
    // out.
    if (m_log)
        m_log->write(request, response.action == HttpResponse::Action::Send ? response.status : 0);
    return response;
}
