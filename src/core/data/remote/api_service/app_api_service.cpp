/*
 * Turns each application-wide operation into one HTTP request: a method picks the path, packs its
 * arguments into a query or form, and hands them with a result converter to the inherited get or
 * post. The returned task yields an ApiResponse, in which a failed request or an exception thrown
 * while converting appears as a failure.
 */
#include "app_api_service.h"

QString AppApiService::paymentUrlResult(const QJsonValue &value)
{
    // Runs as buy's converter inside parseResponse, whose catch blocks turn a thrown exception
    // into a failure response; a direct caller has to handle it.
    const QJsonObject obj = json::objectValue(value, u"result");
    return json::requiredText(obj, u"url");
}

QCoro::Task<ApiResponse<StartupData>> AppApiService::getStartupData()
{
    return get<StartupData>(QStringLiteral("/startup"), &json::objectResult<StartupData>);
}

QCoro::Task<ApiResponse<QList<Notification>>> AppApiService::getAllNotifications(int page)
{
    // The page is passed on unchecked, so the caller must count from 1; page 2 becomes the query
    // page=2.
    return get<QList<Notification>>(QStringLiteral("/notification"), &json::objectListResult<Notification>,
                                    pageQuery(page));
}

QCoro::Task<ApiResponse<QList<Plan>>> AppApiService::getPlans()
{
    return get<QList<Plan>>(QStringLiteral("/subscription/plans"), &json::objectListResult<Plan>);
}

QCoro::Task<ApiResponse<QList<Gateway>>> AppApiService::getGateways()
{
    return get<QList<Gateway>>(QStringLiteral("/subscription/gateways"), &json::objectListResult<Gateway>);
}

QCoro::Task<ApiResponse<QList<PlanDiscountPrice>>> AppApiService::verifyDiscountForAllPlans(QString code)
{
    // The code travels in the query because get has no body parameter.
    QueryParams query{{QStringLiteral("discount_code"), std::move(code)}};
    return get<QList<PlanDiscountPrice>>(QStringLiteral("/subscription/discount_for_all_plans"),
                                         &json::objectListResult<PlanDiscountPrice>, std::move(query));
}

QCoro::Task<ApiResponse<QString>> AppApiService::buy(qint64 planId, QString gateway, QString discountCode)
{
    // The discount_code field is put in the form even when the caller gives an empty code.
    FormBody form{
        {QStringLiteral("plan_id"), planId},
        {QStringLiteral("discount_code"), std::move(discountCode)},
        {QStringLiteral("gateway"), std::move(gateway)},
    };
    return post<QString>(QStringLiteral("/subscription/create_payment"), &paymentUrlResult, std::move(form));
}

QCoro::Task<ApiResponse<QList<Department>>> AppApiService::getDepartments()
{
    return get<QList<Department>>(QStringLiteral("/report/departments"), &json::objectListResult<Department>);
}

QCoro::Task<ApiResponse<NoData>> AppApiService::saveReport(qint64 department, QString content, qint64 postId)
{
    // "title" carries the reported title's post identifier.
    FormBody form{
        {QStringLiteral("department"), department},
        {QStringLiteral("content"), std::move(content)},
        {QStringLiteral("title"), postId},
    };
    return post<NoData>(QStringLiteral("/report/create"), &ignoreResult, std::move(form));
}

QCoro::Task<ApiResponse<SearchTaxonomies>> AppApiService::getSearchTaxonomies()
{
    return get<SearchTaxonomies>(QStringLiteral("/search_taxonomies"), &json::objectResult<SearchTaxonomies>);
}
