/*
 * Forwards support calls to the ticket service and turns the awaited answers into DataState
 * values, so that callers deal with one success-or-error type. Nothing is cached between calls.
 * Most of the work is plain conversion; creating a ticket also has to read the new identifier out
 * of the answer.
 */
#include "ticket_repository.h"

#include "data/remote/api_service/ticket_api_service.h"

TicketRepository::TicketRepository(TicketApiService *api) : m_api(api) {}

QCoro::Task<DataState<QList<Department>>> TicketRepository::getDepartments()
{
    const auto response = co_await m_api->getDepartments();
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Ticket>>> TicketRepository::getTickets(QString kind)
{
    const auto response = co_await m_api->getTickets(std::move(kind));
    co_return response.toDataState();
}

QCoro::Task<DataState<TicketDetails>> TicketRepository::getTicketDetails(QString kind, qint64 id)
{
    const auto response = co_await m_api->getTicketDetails(std::move(kind), id);
    co_return response.toDataState();
}

QCoro::Task<DataState<NoData>> TicketRepository::replyTicket(QString kind, qint64 id, QString content)
{
    const auto response = co_await m_api->replyTicket(std::move(kind), id, std::move(content));
    co_return response.toDataState();
}

QCoro::Task<DataState<qint64>> TicketRepository::createTicket(QString title, qint64 department, QString content)
{
    const auto response = co_await m_api->addTicket(std::move(title), department, std::move(content));
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    // Stays unset when an accepted answer has no result; the call still ends as a success, because
    // the status test above has already settled that.
    std::optional<qint64> id;
    if (response.result)
        id = TicketApiService::parseCreatedTicketId(*response.result);
    co_return DataSuccess<qint64>{id, QString()};
}
