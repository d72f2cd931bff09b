/*
 * Reads typed values out of JSON objects and throws JsonError with a Persian text when a value has
 * the wrong kind. Most readers fetch the value, settle absent or null first, then check the kind
 * and convert. The required readers leave out that early default, so a missing key fails the kind
 * check itself. Whole numbers pass through truncToInt, and the lenient readers fall back to
 * valueTextForm and then to 0.
 */
#include "json.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace json {

// m_message must stay declared before m_utf8, which is built from it. The bytes are stored because
// what() returns a pointer into them, valid as long as the exception lives.
JsonError::JsonError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("تهی");
    case QJsonValue::Bool: return QStringLiteral("بولی");
    case QJsonValue::Double: return QStringLiteral("عدد");
    case QJsonValue::String: return QStringLiteral("متن");
    case QJsonValue::Array: return QStringLiteral("فهرست");
    case QJsonValue::Object: return QStringLiteral("شیء");
    case QJsonValue::Undefined: return QStringLiteral("ناموجود");
    }
    return QStringLiteral("ناشناخته");
}

// All three texts go into one arg call, which fills the markers in a single pass; a key that
// itself contains "%2" is not expanded again.
void typeError(QStringView key, QStringView expected, const QJsonValue &got)
{
    throw JsonError(QStringLiteral("پاسخ سرور نامعتبر است: مقدار «%1» باید %2 باشد، اما %3 است")
                        .arg(key, expected, kindName(got)));
}

namespace {

// The finite test is needed because trunc leaves infinity equal to itself. 7.0 passes, 7.5 does
// not.
bool isIntegral(double d)
{
    return std::isfinite(d) && std::trunc(d) == d;
}

// Casting a double outside the 64-bit range is undefined behaviour, so such values are clamped
// first and non-finite ones become 0. -7.9 gives -7.
qint64 truncToInt(double d)
{
    if (!std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    // As a double this literal rounds up to 2^63, the first value that does not fit, hence ">=".
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

const QString kText = QStringLiteral("متن");
const QString kInteger = QStringLiteral("عدد صحیح");
const QString kNumber = QStringLiteral("عدد");
const QString kBool = QStringLiteral("بولی");
const QString kObject = QStringLiteral("شیء");
const QString kArray = QStringLiteral("فهرست");
const QString kNumericText = QStringLiteral("متن عددی");

} // namespace

QString textValue(const QJsonValue &v, QStringView key)
{
    if (!v.isString())
        typeError(key, kText, v);
    return v.toString();
}

// Size is not a reason to fail: 1e19 is integral and gives the largest qint64.
qint64 integerValue(const QJsonValue &v, QStringView key)
{
    if (!v.isDouble() || !isIntegral(v.toDouble()))
        typeError(key, kInteger, v);
    return truncToInt(v.toDouble());
}

QJsonObject objectValue(const QJsonValue &v, QStringView key)
{
    if (!v.isObject())
        typeError(key, kObject, v);
    return v.toObject();
}

QString text(const QJsonObject &obj, QStringView key, const QString &def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    return textValue(v, key);
}

// An absent key yields an Undefined value, which textValue rejects like any other non-string.
QString requiredText(const QJsonObject &obj, QStringView key)
{
    return textValue(obj.value(key), key);
}

qint64 integer(const QJsonObject &obj, QStringView key, qint64 def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    return integerValue(v, key);
}

bool boolean(const QJsonObject &obj, QStringView key, bool def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    if (!v.isBool())
        typeError(key, kBool, v);
    return v.toBool();
}

// Differs from integer() in accepting fractions: 7.9 gives 7 here and throws there.
qint64 numberAsInt(const QJsonObject &obj, QStringView key, qint64 def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    if (!v.isDouble())
        typeError(key, kNumber, v);
    return truncToInt(v.toDouble());
}

double number(const QJsonObject &obj, QStringView key, double def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    if (!v.isDouble())
        typeError(key, kNumber, v);
    return v.toDouble();
}

qint64 lenientInt(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isDouble())
        return truncToInt(v.toDouble());
    bool ok = false;
    // Only a number may carry a fraction: the number 7.5 gave 7 above, while the text "7.5" fails
    // to parse and gives 0. The text " 42 " gives 42, and true gives 0.
    const qint64 n = valueTextForm(v).trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

QString valueTextForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Shortest "g" formatting would write 1000000 as "1e+06", which no decimal integer parse
        // accepts. Whole values below 1e15 are therefore printed as integers.
        if (isIntegral(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // The fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Reached only when a bare value is passed in; the readers here that take a key handle absent
    // and null before calling.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object: {
        // QJsonDocument takes an array or an object, not a bare value, so the two are wrapped
        // separately.
        const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    }
    return {};
}

QString textForm(const QJsonObject &obj, QStringView key, const QString &def)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    return valueTextForm(v);
}

// Only a missing value gives 0. Present but empty text is not a number and throws.
qint64 numericText(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isString())
        typeError(key, kNumericText, v);
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
    // The quoted value is cut to 40 characters to keep the error text short.
    if (!ok)
        throw JsonError(QStringLiteral("پاسخ سرور نامعتبر است: مقدار «%1» عدد صحیح نیست: %2")
                            .arg(key, v.toString().left(40)));
    return n;
}

// The empty object lets nested reads go on, with each key in it then counting as missing.
QJsonObject object(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    return objectValue(v, key);
}

QJsonObject requiredObject(const QJsonObject &obj, QStringView key)
{
    return objectValue(obj.value(key), key);
}

QJsonArray array(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        typeError(key, kArray, v);
    return v.toArray();
}

QString elementName(QStringView key, qsizetype index)
{
    return key.toString() + u'[' + QString::number(index) + u']';
}

// One bad element, null included, throws and discards the whole list. The "key[index]" name is
// built only on that path.
QList<qint64> integerList(const QJsonObject &obj, QStringView key)
{
    const QJsonArray arr = array(obj, key);
    QList<qint64> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i) {
        const QJsonValue v = arr.at(i);
        if (!v.isDouble() || !isIntegral(v.toDouble()))
            typeError(elementName(key, i), kInteger, v);
        out.append(truncToInt(v.toDouble()));
    }
    return out;
}

QList<QString> textList(const QJsonObject &obj, QStringView key)
{
    const QJsonArray arr = array(obj, key);
    QList<QString> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i) {
        const QJsonValue v = arr.at(i);
        if (!v.isString())
            typeError(elementName(key, i), kText, v);
        out.append(v.toString());
    }
    return out;
}

// The whole trimmed text must be the number: "4a" and empty text give nullopt.
std::optional<qint64> parseDecimal(QStringView text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

double lenientReal(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = valueTextForm(v).trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Numbers go through text as well, so 7.5 becomes "7.5" and gives 0, where lenientInt gives 7.
qint64 textFormInt(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    return parseDecimal(valueTextForm(v)).value_or(0);
}

// Strict about the kind but not the content: null throws, while the text "abc" gives 0.
qint64 requiredNumericText(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (!v.isString())
        typeError(key, kNumericText, v);
    return parseDecimal(v.toString()).value_or(0);
}

qint64 requiredStrictNumericText(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (!v.isString())
        typeError(key, kNumericText, v);
    // The optional is kept apart from its value so that the text "0" is a valid result and not a
    // failure.
    const auto n = parseDecimal(v.toString());
    if (!n)
        throw JsonError(QStringLiteral("پاسخ سرور نامعتبر است: مقدار «%1» عدد صحیح نیست: %2")
                            .arg(key, v.toString().left(40)));
    return *n;
}

void checkText(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (!v.isUndefined() && !v.isNull() && !v.isString())
        typeError(key, kText, v);
}

void checkBoolean(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (!v.isUndefined() && !v.isNull() && !v.isBool())
        typeError(key, kBool, v);
}

// Looks at the outer kind only; the elements are not checked.
void checkArray(const QJsonObject &obj, QStringView key)
{
    const auto v = obj.value(key);
    if (!v.isUndefined() && !v.isNull() && !v.isArray())
        typeError(key, kArray, v);
}

void checkIntegerList(const QJsonObject &obj, QStringView key)
{
    // array() already throws for a non-array and gives an empty list for a missing key, so only
    // elements are left to check. This test must stay the same as the one in integerList, or the
    // two would disagree on what is valid.
    const QJsonArray arr = array(obj, key);
    for (qsizetype i = 0; i < arr.size(); ++i) {
        const QJsonValue v = arr.at(i);
        if (!v.isDouble() || !isIntegral(v.toDouble()))
            typeError(elementName(key, i), kInteger, v);
    }
}

} // namespace json
