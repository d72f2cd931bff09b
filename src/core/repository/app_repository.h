#pragma once

// Wraps the application-wide endpoints for the state holders, keeps the process-wide values they
// feed, and fronts the playback and subtitle settings.

#include "common/data_state.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/app/gateway.h"
#include "data/remote/model/app/notification.h"
#include "data/remote/model/app/plan.h"
#include "data/remote/model/app/startup_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppApiService;
class SharedPreferenceHelper;

class AppRepository
{
public:
    // buildNumber: the application's own build number as text; empty means the build's setting.
    AppRepository(AppApiService *api, SharedPreferenceHelper *prefs, QString buildNumber = {});

    // Applies the stored service-address text, sends the stored key with "/startup", fills the
    // shared state from the answer and signs out when the service did not accept the key.
    QCoro::Task<DataState<StartupData>> getStartupData();
    QCoro::Task<DataState<QList<Notification>>> getAllNotifications(int page);
    QCoro::Task<DataState<QList<Plan>>> getPlans();
    QCoro::Task<DataState<QList<Gateway>>> getGateways();
    QCoro::Task<DataState<QList<PlanDiscountPrice>>> verifyDiscountForAllPlans(QString code);
    // The payment page address.
    QCoro::Task<DataState<QString>> buy(qint64 planId, QString gateway, QString discountCode);
    QCoro::Task<DataState<QList<Department>>> getDepartments();
    QCoro::Task<DataState<NoData>> saveReport(qint64 department, QString content, qint64 postId);
    // Keeps the countries, languages and age ratings in TempDb.
    QCoro::Task<DataState<NoData>> getSearchTaxonomies();

    int getVideoSpeed() const;
    void setVideoSpeed(int n);
    int getSubTextColor() const;
    void setSubTextColor(int n);
    int getSubBgColor() const;
    void setSubBgColor(int n);
    int getSubFont() const;
    void setSubFont(int n);
    int getSubSize() const;
    void setSubSize(int n);
    int getSubMargin() const;
    void setSubMargin(int n);
    int getDefaultPlaybackQuality() const;
    void setDefaultPlaybackQuality(int n);

private:
    AppApiService *m_api;
    SharedPreferenceHelper *m_prefs;
    QString m_buildNumber;
};
