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
#include <optional>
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

// The name of a list element in error texts: "key[index]".
QString elementName(QStringView key, qsizetype index);

// A list read element by element; absent or null gives an empty list, a non-array fails, and an
// element of the wrong kind fails naming "key[index]".
template <typename T, typename F>
QList<T> list(const QJsonObject &obj, QStringView key, F &&readElement)
{
    const QJsonArray arr = array(obj, key);
    QList<T> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i)
        out.append(readElement(arr.at(i), elementName(key, i)));
    return out;
}

// A list of objects, each read by T::fromJson(const QJsonObject &). The element's name is made
// only for an error text.
template <typename T>
QList<T> objectList(const QJsonObject &obj, QStringView key)
{
    const QJsonArray arr = array(obj, key);
    QList<T> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i) {
        const QJsonValue v = arr.at(i);
        if (!v.isObject())
            typeError(elementName(key, i), u"شیء", v);
        out.append(T::fromJson(v.toObject()));
    }
    return out;
}

// A list of integers.
QList<qint64> integerList(const QJsonObject &obj, QStringView key);
// A list of texts.
QList<QString> textList(const QJsonObject &obj, QStringView key);

// --- Further reading rules ---

// Decimal integer in a text (surrounding white space allowed); nullopt when it is not one or does
// not fit 64 bits.
std::optional<qint64> parseDecimal(QStringView text);
// Lenient real: a JSON number; anything else turned into text and parsed as a real; 0 when that
// fails or the key is absent or null. Never throws.
double lenientReal(const QJsonObject &obj, QStringView key);
// Text form parsed as a decimal integer: 0 when absent, null or not a decimal integer. Never throws.
qint64 textFormInt(const QJsonObject &obj, QStringView key);
// Required numeric text: must be present and text (absent, null or any other kind fails); the text
// parsed as a decimal integer, 0 when it is not one.
qint64 requiredNumericText(const QJsonObject &obj, QStringView key);
// Strict required numeric text: as requiredNumericText, but text that is not a decimal integer fails.
qint64 requiredStrictNumericText(const QJsonObject &obj, QStringView key);

// Checks of keys read for their type only: absent or null passes, a present value of another kind
// throws. Nothing is converted.
void checkText(const QJsonObject &obj, QStringView key);
void checkBoolean(const QJsonObject &obj, QStringView key);
void checkArray(const QJsonObject &obj, QStringView key);
// A list of integers, checked element by element as integerList reads it, without building it.
void checkIntegerList(const QJsonObject &obj, QStringView key);

// A bare value that must be a list of objects, each read by T::fromJson; `what` names the value in
// errors ("result", "result[3]"). Used for list payloads of the envelope.
template <typename T>
QList<T> objectListValue(const QJsonValue &value, QStringView what = u"result")
{
    if (!value.isArray())
        typeError(what, u"فهرست", value);
    const QJsonArray arr = value.toArray();
    QList<T> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i) {
        const QJsonValue v = arr.at(i);
        if (!v.isObject())
            typeError(elementName(what, i), u"شیء", v);
        out.append(T::fromJson(v.toObject()));
    }
    return out;
}

// A bare value that must be an object, read by T::fromJson.
template <typename T>
T objectValueAs(const QJsonValue &value, QStringView what = u"result")
{
    return T::fromJson(objectValue(value, what));
}

// Converters of the envelope's "result" for the request layer: `&json::objectListResult<Post>`.
template <typename T>
QList<T> objectListResult(const QJsonValue &value)
{
    return objectListValue<T>(value, u"result");
}
template <typename T>
T objectResult(const QJsonValue &value)
{
    return objectValueAs<T>(value, u"result");
}

} // namespace json
