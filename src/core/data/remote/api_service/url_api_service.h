#pragma once

// Fetches the published service-address text, from the link address or from its "/uc" fallback.

#include "net/dio_helper.h"

#include <QCoroTask>

class UrlApiService
{
public:
    // linkUrl: the address of the published text; empty means the build's setting.
    explicit UrlApiService(DioHelper *dio, QString linkUrl = {}, QString fileId = {});

    virtual ~UrlApiService() = default;

    virtual QCoro::Task<HttpOutcome> getBaseUrl();
    virtual QCoro::Task<HttpOutcome> getBaseUrl2();

private:
    DioHelper *m_dio;
    QString m_linkUrl;
    QString m_fileId;
};
