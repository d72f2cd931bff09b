/*
 * Runs the application-wide API calls as coroutines and hands their answers on as DataState, while
 * the settings calls go straight to the preference helper. getStartupData() ties stored and shared
 * state together: it applies the stored addresses and key before the request, then publishes the
 * answer through TempDb and the process-wide session values. getSearchTaxonomies() also fills
 * TempDb; the remaining endpoint calls only convert the response.
 */
#include "app_repository.h"

#include "common/logging.h"
#include "config/app_config.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/url_helper.h"

// Neither pointer is deleted by this class, so both objects must outlive it and any of its
// coroutines still waiting.
AppRepository::AppRepository(AppApiService *api, SharedPreferenceHelper *prefs, QString buildNumber)
    : m_api(api)
    , m_prefs(prefs)
    , m_buildNumber(buildNumber.isEmpty() ? QString::number(config::kBuildNumber) : std::move(buildNumber))
{
}

QCoro::Task<DataState<StartupData>> AppRepository::getStartupData()
{
    // Without stored address text no request is sent and the shared state stays as it was.
    const QString urlData = m_prefs->getUrlData();
    if (urlData.isEmpty())
        co_return DataError{genericErrorMessage()};
    UrlHelper::setData(urlData);

    const QString storedKey = m_prefs->getApiKey();
    // Set before the request, which carries this key; an empty stored key also replaces one left
    // from an earlier call.
    currentApiKey = storedKey;
    if (!storedKey.isEmpty()) {
        currentUsername = m_prefs->getUsername();
        currentAvatar = m_prefs->getAvatar();
        // The user counts as logged in while the request is still under way. A failed request
        // returns before the sign-out below, so it does not end the login.
        TempDb::isLoggedIn().setValue(true);
    }

    const ApiResponse<StartupData> response = co_await m_api->getStartupData();
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    if (!response.result)
        co_return DataError{BaseApiService::invalidResponseMessage()};
    // A reference into response, which lives in the coroutine frame and so stays valid across the
    // co_await below.
    const StartupData &data = *response.result;

    TempDb::genres = data.genres();
    TempDb::vipInfo().setValue(data.vipInfo());
    TempDb::haveUnreadNotif().setValue(data.haveUnreadNotif());
    supportLink = data.supportLink();

    // This also runs when no key was stored; only the log line is skipped then. The stored login
    // is cleared first, then the values in memory.
    if (!data.isAuth()) {
        if (!storedKey.isEmpty())
            qCInfo(lcAuth) << "the service did not accept the stored key; signing out";
        co_await m_prefs->clearAuthData();
        TempDb::isLoggedIn().setValue(false);
        currentApiKey.clear();
        currentUsername.clear();
        currentAvatar.clear();
    }

    // An answer that led to a sign-out is still returned as success, so callers must look at
    // isAuth() themselves.
    co_return DataState<StartupData>::success(data.withBuildNumber(AppVersion::parseBuildNumber(m_buildNumber)));
}

QCoro::Task<DataState<QList<Notification>>> AppRepository::getAllNotifications(int page)
{
    const auto response = co_await m_api->getAllNotifications(page);
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Plan>>> AppRepository::getPlans()
{
    const auto response = co_await m_api->getPlans();
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Gateway>>> AppRepository::getGateways()
{
    const auto response = co_await m_api->getGateways();
    co_return response.toDataState();
}

// Strings are taken by value because the coroutine can outlast the caller's own copy while it
// waits.
QCoro::Task<DataState<QList<PlanDiscountPrice>>> AppRepository::verifyDiscountForAllPlans(QString code)
{
    const auto response = co_await m_api->verifyDiscountForAllPlans(std::move(code));
    co_return response.toDataState();
}

QCoro::Task<DataState<QString>> AppRepository::buy(qint64 planId, QString gateway, QString discountCode)
{
    const auto response = co_await m_api->buy(planId, std::move(gateway), std::move(discountCode));
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Department>>> AppRepository::getDepartments()
{
    const auto response = co_await m_api->getDepartments();
    co_return response.toDataState();
}

QCoro::Task<DataState<NoData>> AppRepository::saveReport(qint64 department, QString content, qint64 postId)
{
    const auto response = co_await m_api->saveReport(department, std::move(content), postId);
    co_return response.toDataState();
}

QCoro::Task<DataState<NoData>> AppRepository::getSearchTaxonomies()
{
    const auto response = co_await m_api->getSearchTaxonomies();
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    // Unlike in getStartupData(), a missing result is no error here: the lists from an earlier
    // call stay and the caller gets success.
    if (response.result) {
        TempDb::contries = response.result->countries();
        TempDb::languages = response.result->languages();
        TempDb::ageRates = response.result->ageRates();
    }
    co_return DataState<NoData>::successEmpty();
}

// No setting is cached in this class, so each getter asks m_prefs again.
int AppRepository::getVideoSpeed() const { return m_prefs->getVideoSpeed(); }
void AppRepository::setVideoSpeed(int n) { m_prefs->setVideoSpeed(n); }
int AppRepository::getSubTextColor() const { return m_prefs->getSubTextColor(); }
void AppRepository::setSubTextColor(int n) { m_prefs->setSubTextColor(n); }
int AppRepository::getSubBgColor() const { return m_prefs->getSubBgColor(); }
void AppRepository::setSubBgColor(int n) { m_prefs->setSubBgColor(n); }
int AppRepository::getSubFont() const { return m_prefs->getSubFont(); }
void AppRepository::setSubFont(int n) { m_prefs->setSubFont(n); }
int AppRepository::getSubSize() const { return m_prefs->getSubSize(); }
void AppRepository::setSubSize(int n) { m_prefs->setSubSize(n); }
int AppRepository::getSubMargin() const { return m_prefs->getSubMargin(); }
void AppRepository::setSubMargin(int n) { m_prefs->setSubMargin(n); }
int AppRepository::getDefaultPlaybackQuality() const { return m_prefs->getDefaultPlaybackQuality(); }
void AppRepository::setDefaultPlaybackQuality(int n) { m_prefs->setDefaultPlaybackQuality(n); }
