/*
 * Sends requests and chooses the text shown when one fails. The get, post, put and del templates
 * await send; finish then takes errorMessage for a failed outcome, while parseResponse takes
 * messageFromData for a status of 400 or above.
 */
#include "base_api_service.h"

#include "common/json.h"

QCoro::Task<HttpOutcome> BaseApiService::send(HttpRequestParts parts, QPointer<CancelToken> cancel)
{
    // Kept as a local in the coroutine frame, so the client lives until the awaited send has
    // completed.
    const HttpClient client = m_dio->getDio();
    co_return co_await client.send(std::move(parts), cancel);
}

std::optional<QString> BaseApiService::messageFromData(const HttpResponse &response)
{
    switch (response.bodyKind) {
    case HttpResponse::BodyKind::None:
        return std::nullopt;
    case HttpResponse::BodyKind::Text: {
        const QString trimmed = response.text.trimmed();
        // Giving no value for blank text lets callers fall back to their own message.
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    }
    case HttpResponse::BodyKind::Json: {
        if (response.json.isString()) {
            const QString trimmed = response.json.toString().trimmed();
            if (trimmed.isEmpty())
                return std::nullopt;
            return trimmed;
        }
        if (!response.json.isObject())
            return std::nullopt;
        const QJsonValue m = response.json.toObject().value(u"message");
        if (m.isUndefined() || m.isNull()) // null reads as absent, as everywhere else
            return std::nullopt;
        if (m.isString() && !m.toString().trimmed().isEmpty())
            return m.toString().trimmed();
        return json::valueTextForm(m);
    }
    }
    return std::nullopt;
}

QString BaseApiService::errorMessage(const HttpOutcome &failure)
{
    // The server's message comes first, then the client's, then the fixed connection text.
    if (failure.response) {
        if (auto m = messageFromData(*failure.response); m && !m->isEmpty())
            return *m;
    }
    const QString own = failure.clientMessage.trimmed();
    if (!own.isEmpty())
        return own;
    return connectionErrorMessage();
}
