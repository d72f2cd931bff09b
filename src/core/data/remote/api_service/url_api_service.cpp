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
    const HttpClient client = m_dio->getLinkDio(m_linkUrl);
    co_return co_await client.send(HttpRequestSpec{HttpMethod::Get, QString(), {}, std::nullopt, std::nullopt});
}

QCoro::Task<HttpOutcome> UrlApiService::getBaseUrl2()
{
    const HttpClient client = m_dio->getLinkDio(m_linkUrl);
    QueryParams query{{QStringLiteral("export"), QStringLiteral("download")}, {QStringLiteral("id"), m_fileId}};
    co_return co_await client.send(HttpRequestSpec{HttpMethod::Get, QStringLiteral("/uc"), query, std::nullopt, std::nullopt});
}
