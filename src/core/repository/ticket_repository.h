#pragma once

// The support conversations: ticket departments, the user's tickets and reports, one
// conversation, replies and new tickets.

#include "common/data_state.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/user/ticket.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class TicketApiService;

class TicketRepository
{
public:
    explicit TicketRepository(TicketApiService *api);

    QCoro::Task<DataState<QList<Department>>> getDepartments();
    // kind: "ticket" or "report".
    QCoro::Task<DataState<QList<Ticket>>> getTickets(QString kind);
    QCoro::Task<DataState<TicketDetails>> getTicketDetails(QString kind, qint64 id);
    QCoro::Task<DataState<NoData>> replyTicket(QString kind, qint64 id, QString content);
    // The new ticket's identifier; a success may carry none.
    QCoro::Task<DataState<qint64>> createTicket(QString title, qint64 department, QString content);

private:
    TicketApiService *m_api;
};
