#pragma once

// Fetches the service-address text with retries, applies it and stores it.

#include "common/data_state.h"

#include <QCoroTask>

class UrlApiService;
class SharedPreferenceHelper;

class UrlRepository
{
public:
    UrlRepository(UrlApiService *api, SharedPreferenceHelper *prefs);

    // At most ten requests: the link address, then the "/uc" address four times, and the same
    // again in a second pass. DataSuccess on the first status-200 text answer.
    QCoro::Task<DataState<NoData>> getBaseUrl(int tryCount = 0, int type = 1);

private:
    UrlApiService *m_api;
    SharedPreferenceHelper *m_prefs;
};
