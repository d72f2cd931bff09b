#pragma once

#include "common/api_response.h"
#include "common/json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace records_test {

inline QJsonValue parse(const QByteArray &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(err.errorString()), text.constData());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

inline QJsonObject object(const QByteArray &text)
{
    return parse(text).toObject();
}

inline QByteArray fixtureBytes(const QString &name)
{
    QFile f(QStringLiteral(VELMORA_FIXTURES_DIR "/records/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

inline QJsonValue fixture(const QString &name)
{
    return parse(fixtureBytes(name));
}

// Runs a reader and gives the text of the JsonError it throws, or a null text when it succeeds.
template <typename F>
QString readError(F &&read)
{
    try {
        read();
    } catch (const json::JsonError &e) {
        return e.message();
    }
    return {};
}

// The envelope {"status": true, "result": <result>} read with a converter, as the request layer does.
template <typename T>
DataState<T> throughEnvelope(const QByteArray &result, const ResultConverter<T> &convert)
{
    const QJsonObject env = object("{\"status\": true, \"result\": " + result + "}");
    try {
        return ApiResponse<T>::fromJson(env, convert).toDataState();
    } catch (const json::JsonError &e) {
        return DataError{e.message()};
    }
}

// Whether an error text names the key: «key» exactly, or, with `prefix`, a key starting with it.
inline bool namesKey(const QString &message, const QString &key, bool prefix = false)
{
    return message.contains(QStringLiteral("«") + key + (prefix ? QString() : QStringLiteral("»")));
}

} // namespace records_test
