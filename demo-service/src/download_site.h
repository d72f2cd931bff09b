#pragma once

#include "http_server.h"

#include <QDateTime>
#include <QHash>

struct Service;

// Large generated downloads on the media server: "/files/<name>?size=N" (default 1 GiB, any name)
// is a file of N bytes made on the fly from a deterministic pattern (download_pattern.h), served
// with byte ranges, If-Range, ETag and Last-Modified and never held in memory. A file's
// generation (each path has its own) rises with each answer under the "change-etag" switch (new bytes, new ETag, new
// Last-Modified: a file changed on the server). Other switches of these files: "range-416" (every
// range request is refused with 416), "shift-range:N" (a 206 whose Content-Range and body start N
// bytes after the byte asked for). The general body switches (ignore-range, no-content-length,
// slow-body, drop-body, stall-body, reset, timeout, http-5xx) apply as everywhere.
class DownloadSite
{
public:
    explicit DownloadSite(Service &service);

    static bool serves(const QString &path) { return path.startsWith(QLatin1String("/files/")); }
    HttpResponse handle(HttpRequest &request);

    static constexpr qint64 kDefaultSize = 1024LL * 1024 * 1024;
    static constexpr qint64 kMaxSize = 64LL * 1024 * 1024 * 1024;

private:
    Service &m_service;
    QDateTime m_started;
    QHash<QString, quint64> m_generations; // by path; 0 when never changed
};
