// Strict JSON reading, the observable value and the envelope.

#include "common/api_response.h"
#include "common/json.h"
#include "common/logging.h"
#include "common/observable.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse, or is not an object, gives an empty object without any error. A typo
// in a test's JSON therefore reads as an absent key.
QJsonObject obj(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Runs a reader and returns its value as text, or "error: <key named>" when it threw.
template <typename F>
QString outcome(F &&read)
{
    // Only JsonError is turned into text; any other exception escapes and fails the test. The
    // message is searched for the key in guillemets, so a plain "v" somewhere in its wording does
    // not count.
    try {
        return read();
    } catch (const json::JsonError &e) {
        return e.message().contains(QStringLiteral("«v»")) ? QStringLiteral("error naming v") : QStringLiteral("error without key");
    }
}
} // namespace

class TestCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data()
    {
        // "reader" selects the branch in readers(). "expected" is either the value printed as text
        // or one of the two error strings that outcome() returns.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");
        // text
        QTest::newRow("text absent") << QByteArray("{}") << "text" << "def";
        // An explicit null counts as absent and gives the default. A value of the wrong type, as
        // in the next row, is an error and does not fall back.
        QTest::newRow("text null") << QByteArray(R"({"v":null})") << "text" << "def";
        QTest::newRow("text number") << QByteArray(R"({"v":5})") << "text" << "error naming v";
        // integer
        QTest::newRow("integer") << QByteArray(R"({"v":42})") << "integer" << "42";
        // A fractional number is refused here, while numberAsInt accepts one and cuts it.
        QTest::newRow("integer real") << QByteArray(R"({"v":4.5})") << "integer" << "error naming v";
        QTest::newRow("integer text") << QByteArray(R"({"v":"42"})") << "integer" << "error naming v";
        // boolean
        QTest::newRow("boolean text true") << QByteArray(R"({"v":"true"})") << "boolean" << "error naming v";
        // QString::number() prints a bool as 1 or 0, hence "1" and not "true".
        QTest::newRow("boolean") << QByteArray(R"({"v":true})") << "boolean" << "1";
        // number as integer
        QTest::newRow("numberAsInt real truncates") << QByteArray(R"({"v":-7.9})") << "numberAsInt" << "-7";
        QTest::newRow("numberAsInt text") << QByteArray(R"({"v":"7"})") << "numberAsInt" << "error naming v";
        // lenient
        QTest::newRow("lenient text") << QByteArray(R"({"v":" 12 "})") << "lenientInt" << "12";
        // The whole text has to be a number: "12a" gives 0, not the leading 12.
        QTest::newRow("lenient junk") << QByteArray(R"({"v":"12a"})") << "lenientInt" << "0";
        QTest::newRow("lenient real") << QByteArray(R"({"v":3.99})") << "lenientInt" << "3";
        // A boolean is not converted to 1; like junk text it gives 0.
        QTest::newRow("lenient bool") << QByteArray(R"({"v":true})") << "lenientInt" << "0";
        // 1e300 does not fit in 64 bits, and casting such a double directly is undefined in C++,
        // so the reader has to clamp to the maximum first.
        QTest::newRow("lenient huge") << QByteArray(R"({"v":1e300})") << "lenientInt" << QString::number(std::numeric_limits<qint64>::max());
        // text form
        QTest::newRow("textForm real") << QByteArray(R"({"v":7.5})") << "textForm" << "7.5";
        // A whole number is written without a decimal point, although JSON does not tell 8 from
        // 8.0.
        QTest::newRow("textForm int") << QByteArray(R"({"v":8})") << "textForm" << "8";
        QTest::newRow("textForm bool") << QByteArray(R"({"v":false})") << "textForm" << "false";
        // numeric text
        QTest::newRow("numericText") << QByteArray(R"({"v":"2024"})") << "numericText" << "2024";
        QTest::newRow("numericText absent") << QByteArray("{}") << "numericText" << "0";
        // This reader wants digits inside a string: an absent key gives 0, but a real JSON number
        // is an error, the reverse of what integer() accepts.
        QTest::newRow("numericText number") << QByteArray(R"({"v":2024})") << "numericText" << "error naming v";
        QTest::newRow("numericText junk") << QByteArray(R"({"v":"20x"})") << "numericText" << "error naming v";
        // lists
        QTest::newRow("integer list") << QByteArray(R"({"v":[1,2,3]})") << "integerList" << "1,2,3";
        // The error is about the element, not the list, so «v» does not appear in the message. A
        // value that is no array at all, as in the next row, does name the key.
        QTest::newRow("integer list bad element") << QByteArray(R"({"v":[1,"2"]})") << "integerList" << "error without key";
        QTest::newRow("list not array") << QByteArray(R"({"v":{}})") << "integerList" << "error naming v";
    }
    void readers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        const QJsonObject o = obj(json.constData());
        const QString got = outcome([&]() -> QString {
            if (reader == QLatin1String("text"))
                return json::text(o, u"v", QStringLiteral("def"));
            if (reader == QLatin1String("integer"))
                return QString::number(json::integer(o, u"v"));
            if (reader == QLatin1String("boolean"))
                return QString::number(json::boolean(o, u"v"));
            // The fraction is cut towards zero: -7.9 gives -7, where rounding down would give -8.
            if (reader == QLatin1String("numberAsInt"))
                return QString::number(json::numberAsInt(o, u"v"));
            if (reader == QLatin1String("lenientInt"))
                return QString::number(json::lenientInt(o, u"v"));
            if (reader == QLatin1String("textForm"))
                return json::textForm(o, u"v");
            if (reader == QLatin1String("numericText"))
                return QString::number(json::numericText(o, u"v"));
            if (reader == QLatin1String("integerList")) {
                QStringList parts;
                for (qint64 n : json::integerList(o, u"v"))
                    parts << QString::number(n);
                return parts.join(QLatin1Char(','));
            }
            // A misspelt reader name in the table ends up here and fails the comparison, so it
            // cannot pass unnoticed.
            return QStringLiteral("unknown reader");
        });
        QCOMPARE(got, expected);
    }

    void listErrorNamesTheElement()
    {
        try {
            json::integerList(obj(R"({"ids":[1,2,"x"]})"), u"ids");
            QFAIL("no error");
        } catch (const json::JsonError &e) {
            // Elements are counted from zero, so the bad "x" in third place is ids[2].
            QVERIFY2(e.message().contains(QStringLiteral("ids[2]")), qPrintable(e.message()));
        }
    }

    void envelope()
    {
        // Converts the result field to the envelope's type. It throws on anything that is not an
        // integer, so fromJson must not call it when the result is absent.
        const auto convert = [](const QJsonValue &v) { return json::integerValue(v, u"result"); };
        auto r = ApiResponse<qint64>::fromJson(obj(R"({"status":true})"), convert);
        QVERIFY(r.status);
        // Separates two cases: a missing optional would read as "none", whereas an absent message
        // has to arrive as present but empty.
        QCOMPARE(r.message.value_or(QStringLiteral("none")), QString());
        QVERIFY(!r.result.has_value());
        const auto state = r.toDataState();
        QVERIFY(state.isSuccess());
        // Success does not imply data, so code using the state has to check for a value before
        // reading it.
        QVERIFY(!state.data().has_value());

        r = ApiResponse<qint64>::fromJson(obj(R"({"status":false,"message":"نه","result":null})"), convert);
        QVERIFY(r.toDataState().isError());
        QCOMPARE(r.toDataState().message(), QStringLiteral("نه"));

        // The status must be a real boolean. In the line after it, the converter's own error has
        // to pass through fromJson unchanged.
        QVERIFY_THROWS_EXCEPTION(json::JsonError, ApiResponse<qint64>::fromJson(obj(R"({"status":"true"})"), convert));
        QVERIFY_THROWS_EXCEPTION(json::JsonError, ApiResponse<qint64>::fromJson(obj(R"({"status":true,"result":"1"})"), convert));
    }

    void observableNotifiesOnlyOnChange()
    {
        ObservableValue<bool> value(false);
        QList<QString> calls;
        value.addListener([&](bool v) { calls << QStringLiteral("a%1").arg(v); });
        const auto second = value.addListener([&](bool v) { calls << QStringLiteral("b%1").arg(v); });
        // Assigning the value already held is not a change, so no listener may run.
        value.setValue(false);
        QVERIFY(calls.isEmpty());
        value.setValue(true);
        // Listeners run in the order they were added; the bool is formatted as 1.
        QCOMPARE(calls, (QList<QString>{QStringLiteral("a1"), QStringLiteral("b1")}));
        value.removeListener(second);
        value.setValue(false);
        QCOMPARE(calls.last(), QStringLiteral("a0"));
        // Three calls in all: a1 and b1 from the first change, then a0 alone once the second
        // listener is gone.
        QCOMPARE(calls.size(), 3);
    }

    void listenerRemovedDuringNotificationIsNotCalled()
    {
        ObservableValue<int> value(0);
        int laterCalls = 0;
        ObservableValue<int>::ListenerId later = 0;
        // Captures the id by reference because the second listener is not registered yet. By the
        // time setValue() runs, the variable holds the real id, so the first listener removes the
        // second in the middle of the notification.
        value.addListener([&](int) { value.removeListener(later); });
        later = value.addListener([&](int) { ++laterCalls; });
        value.setValue(1);
        // Walking a plain copy of the listener list would still call the removed one, so
        // setValue() has to check that each listener is still registered before calling it.
        QCOMPARE(laterCalls, 0);
    }

    void secretsAreRedactedFromAddresses()
    {
        // Holds a password in the user part and secrets in the query beside a harmless parameter.
        // Dropping the whole query would hide the secrets too, but page=2 has to stay readable in
        // the log.
        const QString logged = logging::redactUrl(QUrl(QStringLiteral("https://u:pw@h/api/x?page=2&api_key=abc&token=t&code=1234#frag")));
        QVERIFY(!logged.contains(QStringLiteral("abc")));
        QVERIFY(!logged.contains(QStringLiteral("pw")));
        QVERIFY(!logged.contains(QStringLiteral("1234")));
        QVERIFY(logged.contains(QStringLiteral("page=2")));
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
