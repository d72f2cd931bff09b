/*
 * Appends one compact JSON object per request to a text file and masks credentials on the way.
 * After open() has succeeded, write() collects the request's fields, passing the query and the key
 * header through the two static helpers so that their secret values stay out of the line. Without
 * an open file, write() does nothing, which makes logging optional for the caller.
 */
#include "request_log.h"

#include "http_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

// Append mode keeps the lines of earlier runs.
bool RequestLog::open(const QString &path, QString &error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        error = QStringLiteral("cannot open the request log %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

// Reduces the header to its form: "Bearer abc" gives "Bearer+key", "Bearer " gives "Bearer",
// "Basic abc" gives "other". The prefix is case-sensitive, and a null value gives a null string.
QString RequestLog::keyHeaderForm(const QByteArray &value)
{
    if (value.isNull())
        return QString();
    if (value.startsWith("Bearer "))
        return value.mid(7).trimmed().isEmpty() ? QStringLiteral("Bearer") : QStringLiteral("Bearer+key");
    // Catches the bare word without a trailing space, which the prefix test above does not match.
    if (value.trimmed() == "Bearer")
        return QStringLiteral("Bearer");
    return QStringLiteral("other");
}

// Keeps the order and spelling of the parameters and masks values by lower-cased name:
// "page=2&Token=abc&code" becomes "page=2&Token=***&code". The last part has no "=", hence no
// value to hide.
QString RequestLog::redactedQuery(const QByteArray &rawQuery)
{
    static const QList<QByteArray> secret{"token", "code", "password", "api_key", "code_verifier", "client_secret", "easy_login_token"};
    QList<QByteArray> parts = rawQuery.split('&');
    for (QByteArray &part : parts) {
        const int eq = part.indexOf('=');
        const QByteArray key = eq >= 0 ? part.left(eq) : part;
        if (eq >= 0 && secret.contains(key.toLower()))
            part = key + "=***";
    }
    return QString::fromUtf8(rawQuery.isEmpty() ? QByteArray() : parts.join('&'));
}

void RequestLog::write(const HttpRequest &request, int status)
{
    if (!m_file.isOpen())
        return;
    QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("server"), request.server},
        {QStringLiteral("method"), QString::fromLatin1(request.method)},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("query"), redactedQuery(request.rawQuery)},
        {QStringLiteral("status"), status},
    };
    // Optional headers get a field when the request carries them, so a reader can tell an absent
    // header from an empty one.
    if (request.headers.contains("velmora-api-key"))
        line.insert(QStringLiteral("key"), keyHeaderForm(request.header("velmora-api-key")));
    if (request.headers.contains("velmora-desktop"))
        line.insert(QStringLiteral("desktop"), QString::fromUtf8(request.header("velmora-desktop")));
    if (request.headers.contains("user-agent"))
        line.insert(QStringLiteral("userAgent"), QString::fromUtf8(request.header("user-agent")));
    if (request.headers.contains("range"))
        line.insert(QStringLiteral("range"), QString::fromUtf8(request.header("range")));
    if (request.headers.contains("if-range"))
        line.insert(QStringLiteral("ifRange"), QString::fromUtf8(request.header("if-range")));
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Flushing per line lets another process read the entry right after the request.
    m_file.flush();
}
