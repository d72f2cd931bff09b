#pragma once

// Shared pieces of the repository tests that run against the demo service: an in-memory protected
// store, the service's request log read from a mark, fault switches and control calls.

#include "demo_service.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <optional>

// The protected storage, kept in memory so a test can see what was stored.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<ReadResult> read(QString key) override
    {
        if (m_values.contains(key))
            co_return ReadResult{m_values.value(key), false};
        co_return ReadResult{std::nullopt, false};
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        m_values.remove(key);
        co_return true;
    }
    QHash<QString, QString> m_values;
};

// One request as the service received it.
struct LoggedRequest
{
    QString method;
    QString path;
    QString query;
    QString key; // "Bearer", "Bearer+key" or empty when no key header was sent
    int status = 0;
};

// The api server's requests logged after a mark.
class RequestLog
{
public:
    explicit RequestLog(QString path) : m_path(std::move(path)) {}

    // Forgets everything logged so far.
    void mark()
    {
        QFile f(m_path);
        m_offset = f.open(QIODevice::ReadOnly) ? f.size() : 0;
    }

    QList<LoggedRequest> since() const
    {
        QList<LoggedRequest> out;
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        f.seek(m_offset);
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(u"server").toString() != QLatin1String("api"))
                continue;
            out.append({o.value(u"method").toString(), o.value(u"path").toString(), o.value(u"query").toString(),
                        o.value(u"key").toString(), o.value(u"status").toInt()});
        }
        return out;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

// A control request to the demo service's link server; the answer's status code.
inline int controlRequest(const DemoService &service, const QByteArray &verb, const QString &pathAndQuery,
                          QByteArray *body = nullptr)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service.linkUrl() + pathAndQuery));
    QNetworkReply *reply = nam.sendCustomRequest(request, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body)
        *body = reply->readAll();
    reply->deleteLater();
    return status;
}

inline bool addFault(const DemoService &service, const QString &rule)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("rule"), rule);
    return controlRequest(service, "POST", QStringLiteral("/control/faults?") + q.toString(QUrl::FullyEncoded)) == 200;
}

inline void clearFaults(const DemoService &service)
{
    controlRequest(service, "DELETE", QStringLiteral("/control/faults"));
}

// The demo service's nginx-style error page, which the request layer passes on as the message.
inline QString nginxPage(int status, const QString &reason)
{
    return QStringLiteral("<!doctype html><html><head><title>%1 %2</title></head><body><center><h1>%1 %2</h1></center>"
                          "<hr><center>nginx</center></body></html>")
        .arg(status)
        .arg(reason);
}

// The value of one field of a multipart form body; nullopt when the body has no such field.
inline std::optional<QByteArray> formField(const QByteArray &body, const QByteArray &name)
{
    const QByteArray marker = "name=\"" + name + "\"";
    qsizetype at = body.indexOf(marker);
    while (at >= 0) {
        const qsizetype end = at + marker.size();
        // The exact name: followed by the end of the header line or by "; filename=".
        if (end < body.size() && (body.at(end) == '\r' || body.at(end) == ';')) {
            const qsizetype start = body.indexOf("\r\n\r\n", end);
            const qsizetype stop = body.indexOf("\r\n--", start + 4);
            if (start < 0 || stop < 0)
                return std::nullopt;
            return body.mid(start + 4, stop - start - 4);
        }
        at = body.indexOf(marker, end);
    }
    return std::nullopt;
}
