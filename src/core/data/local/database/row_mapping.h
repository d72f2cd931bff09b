#pragma once

// Reading rows by column name and binding optional keys; shared by the data-access objects.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

namespace dbrow {

inline QVariant column(const QSqlQuery &query, const char *name)
{
    return query.value(query.record().indexOf(QLatin1String(name)));
}
inline qint64 int64(const QSqlQuery &query, const char *name)
{
    return column(query, name).toLongLong();
}
inline int int32(const QSqlQuery &query, const char *name)
{
    return column(query, name).toInt();
}
inline QString text(const QSqlQuery &query, const char *name)
{
    return column(query, name).toString();
}
inline std::optional<qint64> optionalInt64(const QSqlQuery &query, const char *name)
{
    const QVariant v = column(query, name);
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}
// NULL for an absent key, so SQLite assigns one.
inline QVariant bindable(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace dbrow
