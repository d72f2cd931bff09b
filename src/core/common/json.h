#pragma once

// Strict reading of service JSON. Every reader takes an object and a key: an absent key or a null
// value gives the default, a value of the wrong kind throws JsonError whose text names the key and
// the expected type. The request layer catches JsonError and turns it into a failed response.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace json {

class JsonError : public std::exception
{
public:
    explicit JsonError(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Throws the standard text for "key holds something other than expected".
[[noreturn]] void typeError(QStringView key, QStringView expected, const QJsonValue &got);

// Persian name of a JSON value's kind, as used in the error texts.
QString kindName(const QJsonValue &value);

// True when the key is absent or null.
inline bool isMissing(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    return v.isUndefined() || v.isNull();
}

// Text: must be a JSON string.
QString text(const QJsonObject &obj, QStringView key, const QString &def = {});
// Required text: absent or null also fails.
QString requiredText(const QJsonObject &obj, QStringView key);
// Integer: must be a JSON number without a fractional part.
qint64 integer(const QJsonObject &obj, QStringView key, qint64 def = 0);
// Boolean: must be a JSON boolean.
bool boolean(const QJsonObject &obj, QStringView key, bool def = false);
// Number as integer: any JSON number, truncated towards zero.
qint64 numberAsInt(const QJsonObject &obj, QStringView key, qint64 def = 0);
// Real number: any JSON number.
double number(const QJsonObject &obj, QStringView key, double def = 0);
// Lenient integer: an integer, a real truncated towards zero, otherwise the value's text form
// parsed as a decimal integer; 0 when absent or when that fails. Never throws.
qint64 lenientInt(const QJsonObject &obj, QStringView key);
// Text form: any value turned into text (7.5 gives "7.5", true gives "true").
QString textForm(const QJsonObject &obj, QStringView key, const QString &def = {});
// Numeric text: absent or null gives 0; otherwise must be text holding a decimal integer.
qint64 numericText(const QJsonObject &obj, QStringView key);
// Object: must be a JSON object; absent or null gives an empty object.
QJsonObject object(const QJsonObject &obj, QStringView key);
// Required object: absent or null also fails.
QJsonObject requiredObject(const QJsonObject &obj, QStringView key);
// Array: must be a JSON array; absent or null gives an empty array.
QJsonArray array(const QJsonObject &obj, QStringView key);
// True when the key is present and not null (and so must be read).
inline bool has(const QJsonObject &obj, QStringView key) { return !isMissing(obj, key); }

// Text form of a single value (used by textForm and by error texts).
QString valueTextForm(const QJsonValue &value);
// An integer from a bare value, with the key named in errors.
qint64 integerValue(const QJsonValue &value, QStringView key);
// An object from a bare value, with the key named in errors.
QJsonObject objectValue(const QJsonValue &value, QStringView key);
QString textValue(const QJsonValue &value, QStringView key);

// A list read element by element; absent or null gives an empty list, a non-array fails, and an
// element of the wrong kind fails naming "key[index]".
template <typename T, typename F>
QList<T> list(const QJsonObject &obj, QStringView key, F &&readElement)
{
    const QJsonArray arr = array(obj, key);
    QList<T> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i)
        out.append(readElement(arr.at(i), QStringLiteral("%1[%2]").arg(key).arg(i)));
    return out;
}

// A list of objects, each read by T::fromJson(const QJsonObject &).
template <typename T>
QList<T> objectList(const QJsonObject &obj, QStringView key)
{
    return list<T>(obj, key, [](const QJsonValue &v, const QString &where) {
        return T::fromJson(objectValue(v, where));
    });
}

// A list of integers.
QList<qint64> integerList(const QJsonObject &obj, QStringView key);
// A list of texts.
QList<QString> textList(const QJsonObject &obj, QStringView key);

} // namespace json
