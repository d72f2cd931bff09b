/*
 * Performs two GET requests on a client made for the link address. The constructor settles the
 * link and the file id, and the requests only read them: getBaseUrl sets no path, while
 * getBaseUrl2 builds a download query around the file id.
 */
#include "url_api_service.h"

#include "config/app_config.h"

UrlApiService::UrlApiService(DioHelper *dio, QString linkUrl, QString fileId)
    : m_dio(dio)
    , m_linkUrl(linkUrl.isEmpty() ? QString::fromUtf8(config::kLinkUrl) : std::move(linkUrl))
    , m_fileId(fileId.isEmpty() ? QString::fromUtf8(config::kLinkFileId) : std::move(fileId))
{
}

QCoro::Task<HttpOutcome> UrlApiService::getBaseUrl()
{
    // The client is a named local in the coroutine frame, so it lives until send completes.
    const HttpClient client = m_dio->getLinkDio(m_linkUrl);
    // Named, not a temporary: g++ 12 mishandles temporaries inside co_await expressions.
    HttpRequestParts parts;
    parts.method = HttpMethod::Get;
    HttpOutcome outcome = co_await client.send(std::move(parts));
    co_return outcome;
}

QCoro::Task<HttpOutcome> UrlApiService::getBaseUrl2()
{
    const HttpClient client = m_dio->getLinkDio(m_linkUrl);
    HttpRequestParts parts;
    parts.method = HttpMethod::Get;
    parts.path = QStringLiteral("/uc");
    parts.query = {{QStringLiteral("export"), QStringLiteral("download")}, {QStringLiteral("id"), m_fileId}};
    HttpOutcome outcome = co_await client.send(std::move(parts));
    co_return outcome;
}
