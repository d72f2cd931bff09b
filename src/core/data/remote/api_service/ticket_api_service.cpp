/*
 * Builds the support conversation requests and reads the new identifier out of a creation result.
 * The kind fills the first path segment, so tickets and reports share the list, details and reply
 * methods. The result of addTicket stays raw because its shape varies, and parseCreatedTicketId
 * does the reading.
 */
#include "ticket_api_service.h"

#include <cmath>

namespace {
std::optional<qint64> numberOf(const QJsonValue &v)
{
    const double d = v.toDouble();
    // Casting a double outside the qint64 range is undefined in C++; 9.2e18 lies just below the
    // limit of about 9.223e18.
    if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}
} // namespace

std::optional<qint64> TicketApiService::parseCreatedTicketId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return numberOf(value);
    if (value.isString())
        return json::parseDecimal(value.toString());
    if (value.isObject()) {
        const QJsonObject obj = value.toObject();
        // Null or absent keys are passed over, but the first present one decides: an "ID" of null
        // with an "id" of 7 gives 7, while a text "ID" is parsed and "id" is never tried.
        for (const QStringView key : {u"ID", u"id", u"ticket_id"}) {
            const QJsonValue v = obj.value(key);
            if (v.isUndefined() || v.isNull())
                continue;
            if (v.isDouble())
                return numberOf(v);
            return json::parseDecimal(json::valueTextForm(v));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<ApiResponse<QList<Department>>> TicketApiService::getDepartments()
{
    return get<QList<Department>>(QStringLiteral("/ticket/departments"), &json::objectListResult<Department>);
}

QCoro::Task<ApiResponse<QList<Ticket>>> TicketApiService::getTickets(QString kind)
{
    return get<QList<Ticket>>(QLatin1Char('/') + pathSegment(kind) + QStringLiteral("/list"),
                              &json::objectListResult<Ticket>);
}

QCoro::Task<ApiResponse<TicketDetails>> TicketApiService::getTicketDetails(QString kind, qint64 id)
{
    return get<TicketDetails>(QLatin1Char('/') + pathSegment(kind) + QLatin1Char('/') + QString::number(id),
                              &json::objectResult<TicketDetails>);
}

QCoro::Task<ApiResponse<NoData>> TicketApiService::replyTicket(QString kind, qint64 id, QString content)
{
    FormBody form{{QStringLiteral("content"), std::move(content)}};
    // Kind "ticket" with id 7 gives /ticket/7/reply; pathSegment keeps a slash inside kind from
    // adding a segment.
    QString path = QLatin1Char('/') + pathSegment(kind) + QLatin1Char('/') + QString::number(id) + QStringLiteral("/reply");
    return post<NoData>(std::move(path), &ignoreResult, std::move(form));
}

QCoro::Task<ApiResponse<QJsonValue>> TicketApiService::addTicket(QString title, qint64 department, QString content)
{
    FormBody form{
        {QStringLiteral("title"), std::move(title)},
        {QStringLiteral("department"), department},
        {QStringLiteral("content"), std::move(content)},
    };
    return post<QJsonValue>(QStringLiteral("/ticket/create"), &rawResult, std::move(form));
}
