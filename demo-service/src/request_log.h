#pragma once

#include <QFile>
#include <QString>

struct HttpRequest;

// One JSON line per request: time, server, method, path, query and the client's identification
// headers. The key header is reduced to "Bearer" (no key) or "Bearer+key"; secrets in the query
// are replaced by "***".
class RequestLog
{
public:
    bool open(const QString &path, QString &error);
    void write(const HttpRequest &request, int status);

    static QString keyHeaderForm(const QByteArray &value);
    static QString redactedQuery(const QByteArray &rawQuery);

private:
    QFile m_file;
};
