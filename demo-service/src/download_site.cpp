/*
 * Answers GET and HEAD for generated files by describing the body instead of building it: the
 * response carries a start offset, a length and a function that makes any slice on demand. The
 * size comes from the query and the generation from a counter kept per path. Both go into the
 * ETag, so If-Range is compared with the same values that decide the bytes.
 */
#include "download_site.h"

#include "demo_service.h"
#include "download_pattern.h"

DownloadSite::DownloadSite(Service &service)
    : m_service(service), m_started(QDateTime::currentDateTimeUtc().addSecs(-3600))
{
}

HttpResponse DownloadSite::handle(HttpRequest &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text("Method Not Allowed", 405);
    qint64 size = kDefaultSize;
    if (request.query.hasQueryItem(QStringLiteral("size"))) {
        bool ok = false;
        size = request.query.queryItemValue(QStringLiteral("size")).toLongLong(&ok);
        if (!ok || size < 0 || size > kMaxSize)
            return HttpResponse::text("size must be 0 to 64 GiB", 400);
    }
    // A reference into the hash, so the increment lasts for later requests; an unseen path starts
    // at 0.
    quint64 &generation = m_generations[request.path];
    if (request.hasFault(QStringLiteral("change-etag")))
        ++generation;
    // The size is in hexadecimal: 1024 bytes at generation 2 give "f400-g2".
    const QByteArray etag = "\"f" + QByteArray::number(size, 16) + "-g" + QByteArray::number(generation) + '"';
    const QByteArray modified = httpDateText(m_started.addSecs(qint64(generation)));

    HttpResponse r;
    r.setHeader("Content-Type", "application/octet-stream");
    r.setHeader("Accept-Ranges", "bytes");
    r.setHeader("ETag", etag);
    r.setHeader("Last-Modified", modified);
    r.rate = m_service.bandwidth;

    const QByteArray range = request.header("range");
    const QByteArray ifRange = request.header("if-range");
    const bool rangeApplies = !range.isEmpty() && !request.hasFault(QStringLiteral("ignore-range"))
        && (ifRange.isEmpty() || ifRange == etag || ifRange == modified);
    qint64 from = 0;
    qint64 to = size - 1;
    bool satisfiable = true;
    if (rangeApplies && parseByteRange(range, size, from, to, satisfiable)) {
        if (!satisfiable || request.hasFault(QStringLiteral("range-416"))) {
            HttpResponse e = HttpResponse::text("Requested Range Not Satisfiable", 416);
            e.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
            e.setHeader("ETag", etag);
            return e;
        }
        // Shifted before Content-Range is written, so header and body agree; qMin keeps the start
        // from passing the end.
        if (request.hasFault(QStringLiteral("shift-range")))
            from = qMin(to, from + request.faultArg(QStringLiteral("shift-range"), 1));
        r.status = 206;
        r.setHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size));
    }
    r.fileOffset = from;
    r.fileLength = size == 0 ? 0 : to - from + 1;
    // Captured by value, because the body is produced after this call, when the hash entry may
    // have moved or changed.
    r.generate = [generation = quint64(generation)](qint64 offset, qint64 length) { return download_pattern::bytes(offset, length, generation); };
    return r;
}
