#pragma once

// The support endpoints. Tickets and reports share the conversation endpoints; the kind ("ticket"
// or "report") is the first path segment.

#include "base_api_service.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/user/ticket.h"

#include <QList>
#include <optional>

class TicketApiService : public BaseApiService
{
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<ApiResponse<QList<Department>>> getDepartments();
    QCoro::Task<ApiResponse<QList<Ticket>>> getTickets(QString kind);
    QCoro::Task<ApiResponse<TicketDetails>> getTicketDetails(QString kind, qint64 id);
    QCoro::Task<ApiResponse<NoData>> replyTicket(QString kind, qint64 id, QString content);
    // The result as it came; read it with parseCreatedTicketId.
    QCoro::Task<ApiResponse<QJsonValue>> addTicket(QString title, qint64 department, QString content);

    // The new ticket's identifier in a creation result: an integer, a real (truncated), a decimal
    // text, or an object holding one under "ID", "id" or "ticket_id" (the first present); none
    // otherwise.
    static std::optional<qint64> parseCreatedTicketId(const QJsonValue &value);
};
