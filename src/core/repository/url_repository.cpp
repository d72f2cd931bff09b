#include "url_repository.h"

#include "data/local/shared_preference_helper.h"
#include "data/remote/api_service/url_api_service.h"
#include "data/remote/url_helper.h"

UrlRepository::UrlRepository(UrlApiService *api, SharedPreferenceHelper *prefs)
    : m_api(api), m_prefs(prefs)
{
}

QCoro::Task<DataState<NoData>> UrlRepository::getBaseUrl(int tryCount, int type)
{
    // Written as a loop; the order of attempts is that of the retry rule: try 0 of a pass asks the
    // link address, tries 1 to 4 the "/uc" address, and a first pass that fails starts a second.
    while (true) {
        if (tryCount < 5) {
            // Not a conditional expression: g++ 12 mis-compiles co_await inside "?:".
            HttpOutcome outcome;
            if (tryCount == 0)
                outcome = co_await m_api->getBaseUrl();
            else
                outcome = co_await m_api->getBaseUrl2();
            if (!outcome.failed && outcome.response && outcome.response->statusCode == 200
                && outcome.response->bodyKind == HttpResponse::BodyKind::Text) {
                const QString body = outcome.response->text;
                UrlHelper::setData(body);
                m_prefs->setUrlData(body);
                co_return DataState<NoData>::successEmpty();
            }
            ++tryCount;
            continue;
        }
        if (type == 1) {
            tryCount = 0;
            type = 2;
            continue;
        }
        co_return DataState<NoData>::error(genericErrorMessage());
    }
}
