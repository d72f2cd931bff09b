#pragma once

// The application-wide endpoints: start-up bundle, notifications, subscription and payment,
// report departments and reports, search filter lists.

#include "base_api_service.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/app/gateway.h"
#include "data/remote/model/app/notification.h"
#include "data/remote/model/app/plan.h"
#include "data/remote/model/app/search_taxonomies.h"
#include "data/remote/model/app/startup_data.h"

#include <QList>

class AppApiService : public BaseApiService
{
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<ApiResponse<StartupData>> getStartupData();
    // page counts from 1.
    QCoro::Task<ApiResponse<QList<Notification>>> getAllNotifications(int page);
    QCoro::Task<ApiResponse<QList<Plan>>> getPlans();
    QCoro::Task<ApiResponse<QList<Gateway>>> getGateways();
    QCoro::Task<ApiResponse<QList<PlanDiscountPrice>>> verifyDiscountForAllPlans(QString code);
    // The payment page address: the result's "url", which must be text.
    QCoro::Task<ApiResponse<QString>> buy(qint64 planId, QString gateway, QString discountCode);
    QCoro::Task<ApiResponse<QList<Department>>> getDepartments();
    QCoro::Task<ApiResponse<NoData>> saveReport(qint64 department, QString content, qint64 postId);
    QCoro::Task<ApiResponse<SearchTaxonomies>> getSearchTaxonomies();

    // Reads the payment address out of the "create_payment" result.
    static QString paymentUrlResult(const QJsonValue &value);
};
