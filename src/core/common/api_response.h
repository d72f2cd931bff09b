#pragma once

// The service's envelope {"status", "message", "result"} with the converted payload.

#include "data_state.h"
#include "json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <optional>

template <typename T>
using ResultConverter = std::function<T(const QJsonValue &)>;

template <typename T>
struct ApiResponse
{
    bool status = false;
    std::optional<QString> message;
    std::optional<T> result;

    static ApiResponse failure(QString text)
    {
        ApiResponse r;
        r.message = std::move(text);
        return r;
    }

    // Reads the envelope; throws json::JsonError on a wrong type, including one met by the converter.
    static ApiResponse fromJson(const QJsonObject &obj, const ResultConverter<T> &convert)
    {
        ApiResponse r;
        r.status = json::boolean(obj, u"status", false);
        r.message = json::text(obj, u"message", QString());
        if (json::has(obj, u"result"))
            r.result = convert(obj.value(u"result"));
        return r;
    }

    // The standard conversion: success with the result and an empty message, or the message as error.
    DataState<T> toDataState() const
    {
        if (status)
            return DataSuccess<T>{result, QString()};
        return DataError{message.value_or(QString())};
    }
};

// Converter for operations whose payload is not read.
inline NoData ignoreResult(const QJsonValue &)
{
    return {};
}
// Converter that keeps the payload as it came.
inline QJsonValue rawResult(const QJsonValue &v)
{
    return v;
}
