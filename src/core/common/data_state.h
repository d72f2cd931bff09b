#pragma once

// The result of every repository operation: DataSuccess (an optional value and a message, as a
// rule empty) or DataError (a text for the user). Callers tell the cases apart by type.

#include <QString>
#include <optional>
#include <utility>
#include <variant>

// The value type of operations that give nothing back.
struct NoData
{
    bool operator==(const NoData &) const = default;
};

template <typename T>
struct DataSuccess
{
    std::optional<T> data;
    QString message;
};

struct DataError
{
    QString message;
};

template <typename T>
class DataState
{
public:
    // An empty success; exists so states can sit in containers and coroutine results.
    DataState() : m_value(DataSuccess<T>{}) {}
    DataState(DataSuccess<T> s) : m_value(std::move(s)) {}
    DataState(DataError e) : m_value(std::move(e)) {}

    static DataState success(T value, QString message = {})
    {
        return DataSuccess<T>{std::move(value), std::move(message)};
    }
    static DataState successEmpty(QString message = {}) { return DataSuccess<T>{std::nullopt, std::move(message)}; }
    static DataState error(QString message) { return DataError{std::move(message)}; }

    bool isSuccess() const { return std::holds_alternative<DataSuccess<T>>(m_value); }
    bool isError() const { return !isSuccess(); }

    const DataSuccess<T> *asSuccess() const { return std::get_if<DataSuccess<T>>(&m_value); }
    const DataError *asError() const { return std::get_if<DataError>(&m_value); }

    // The value of a success, when there is one.
    const std::optional<T> &data() const
    {
        static const std::optional<T> none;
        const auto *s = asSuccess();
        return s ? s->data : none;
    }
    const QString &message() const
    {
        if (const auto *s = asSuccess())
            return s->message;
        return std::get<DataError>(m_value).message;
    }

private:
    std::variant<DataSuccess<T>, DataError> m_value;
};

// The generic failure text.
inline QString genericErrorMessage()
{
    return QStringLiteral("خطایی رخ داده است");
}
