// Application and subscription records: the start-up bundle with its version flags, plans,
// discount prices, gateways, notifications, departments and the search filter lists.

#include "record_test_support.h"

#include "data/remote/model/app/department.h"
#include "data/remote/model/app/gateway.h"
#include "data/remote/model/app/notification.h"
#include "data/remote/model/app/plan.h"
#include "data/remote/model/app/search_taxonomies.h"
#include "data/remote/model/app/startup_data.h"

using namespace records_test;

// Feeds literal JSON and one fixture to the readers of the application records, then checks either
// the parsed fields or the key named in the error. Qt Test runs each private slot as a test. A
// slot with a `_data` partner gets its table from that partner and runs once per row, picking up
// the columns with QFETCH. Failing payloads go through `throughEnvelope`, which turns a thrown
// JsonError into an error state whose text `namesKey` can search. Rows and slots share no state,
// so they can run alone or in any order.
class TstAppRecords : public QObject
{
    Q_OBJECT

private slots:
    // The expected values mirror startup.json, so a change to that fixture has to be matched here.
    void startup()
    {
        const StartupData s = StartupData::fromJson(fixture(u"startup.json"_qs).toObject());
        QCOMPARE(s.genres().size(), 2);
        QCOMPARE(s.genres().first().count(), 120);
        // QString equality treats null and empty text as equal, so this holds for either of them.
        QCOMPARE(s.genres().last().backgroundUrl(), QString());
        QCOMPARE(s.version().version(), 42);
        QCOMPARE(s.version().requiresVersion(), 30);
        QCOMPARE(s.version().directDownloadLink(), u"https://dl.example/velmora-1.4.0.exe"_qs);
        // No build number has been attached yet, so both flags must stay false although the bundle
        // announces 42 as newest and 30 as minimum.
        QVERIFY(!s.version().updateAvailable() && !s.version().updateRequired());
        QVERIFY(s.vipInfo().haveVip());
        QCOMPARE(s.vipInfo().percentage(), 40); // number as integer, truncated
        QCOMPARE(s.promotions().first().imdbRate(), u"8"_qs);
        QCOMPARE(s.supportLink(), u"https://chat.example/velmora"_qs);
        QVERIFY(s.isAuth());
        QVERIFY(!s.haveUnreadNotif());
        QCOMPARE(s.aboutUs().about(), u"ولمورا"_qs);
    }

    // The rows sit on the edges of the range 30 to 42: build 29 is below the minimum and raises
    // both flags, 30 equals the minimum and only has an update available, and 42 equals the newest
    // and raises neither. Both comparisons must therefore be strict.
    void versionFlags_data()
    {
        // Columns are filled in the order they are declared here. A bare C string streamed into a
        // row is stored as a QString, so the JSON cells need an explicit QByteArray to match this
        // column type.
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("required");
        QTest::newRow("older than minimum") << QByteArray(R"({"version": {"version": 42, "requires_version": 30}})") << "29" << true << true;
        QTest::newRow("between") << QByteArray(R"({"version": {"version": 42, "requires_version": 30}})") << "30" << true << false;
        QTest::newRow("newest") << QByteArray(R"({"version": {"version": 42, "requires_version": 30}})") << "42" << false << false;
        // Absent version numbers must not count as greater than build 0, or an empty bundle would
        // ask for an update.
        QTest::newRow("no version object") << QByteArray("{}") << "0" << false << false;
        // "1.2" is not a whole number. The build it yields must still rank below version 1, while
        // the absent minimum keeps the update optional.
        QTest::newRow("unparsable own build") << QByteArray(R"({"version": {"version": 1}})") << "1.2" << true << false;
    }

    void versionFlags()
    {
        QFETCH(QByteArray, startup);
        QFETCH(QString, buildNumber);
        // The bundle holds only the announced numbers; the program's own build is parsed
        // separately and attached afterwards, and only the value returned here has flags worth
        // checking.
        const StartupData s = StartupData::fromJson(object(startup)).withBuildNumber(AppVersion::parseBuildNumber(buildNumber));
        QTEST(s.version().updateAvailable(), "available");
        QTEST(s.version().updateRequired(), "required");
    }

    // Each row gives one field the wrong JSON kind. The expected key is that of the faulty field
    // itself, even when it is nested: a text count inside a genre must be reported as `count`.
    void startupWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("genre count as text") << QByteArray(R"({"genres": [{"count": "3"}]})") << "count";
        QTest::newRow("version as text") << QByteArray(R"({"version": "42"})") << "version";
        // The outer object and the number inside it share the key `version`, so this row proves
        // the failure but not which of the two levels the message names.
        QTest::newRow("build number with fraction") << QByteArray(R"({"version": {"version": 4.5}})") << "version";
        QTest::newRow("vip days as text") << QByteArray(R"({"vip_info": {"days": "3"}})") << "days";
        QTest::newRow("vip percentage as text") << QByteArray(R"({"vip_info": {"percentage": "3"}})") << "percentage";
        QTest::newRow("url hash as number") << QByteArray(R"({"url_hash": 5})") << "url_hash";
        QTest::newRow("new token as boolean") << QByteArray(R"({"new_token": false})") << "new_token";
        QTest::newRow("app type as object") << QByteArray(R"({"app_type": {}})") << "app_type";
        QTest::newRow("auth flag as number") << QByteArray(R"({"is_auth": 1})") << "is_auth";
        QTest::newRow("about us as list") << QByteArray(R"({"about_us": []})") << "about_us";
    }

    void startupWrongKinds()
    {
        QFETCH(QByteArray, startup);
        QFETCH(QString, namedKey);
        const auto state = throughEnvelope<StartupData>(startup, &json::objectResult<StartupData>);
        // QVERIFY leaves the slot when it fails, so the message below is only read from an error
        // state.
        QVERIFY(state.isError());
        QVERIFY2(namesKey(state.message(), namedKey), qPrintable(state.message()));
    }

    // Each row is a one-element list payload read by the record's list converter; `error` names the
    // key a failure must mention, and `value` is the field checked on success.
    void listPayloads_data()
    {
        // A null `error` marks a row that must succeed. In the failing rows `value` is just a
        // filler and is not compared.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("value");

        QTest::newRow("plan days from text") << "plan" << QByteArray(R"({"id": 2, "time": "30", "price": 100})") << QString() << qint64(30);
        QTest::newRow("plan without time") << "plan" << QByteArray(R"({"id": 2})") << QString() << qint64(0);
        QTest::newRow("plan time as number") << "plan" << QByteArray(R"({"time": 30})") << "time" << qint64(0);
        // Trailing text makes the whole reading fail for a plan; it is not cut down to 30. The
        // discount price below is more lenient and turns unreadable text into 0.
        QTest::newRow("plan time not a number") << "plan" << QByteArray(R"({"time": "30 days"})") << "time" << qint64(0);
        QTest::newRow("plan price as text") << "plan" << QByteArray(R"({"price": "100"})") << "price" << qint64(0);
        QTest::newRow("discount price as text") << "discount" << QByteArray(R"({"id": "3", "price": "2500"})") << QString() << qint64(2500);
        // The fraction is dropped, not rounded: 2500.9 gives 2500.
        QTest::newRow("discount price as real") << "discount" << QByteArray(R"({"price": 2500.9})") << QString() << qint64(2500);
        QTest::newRow("discount price missing") << "discount" << QByteArray(R"({"id": 3})") << QString() << qint64(0);
        QTest::newRow("discount price not a number") << "discount" << QByteArray(R"({"price": "free"})") << QString() << qint64(0);
        QTest::newRow("gateway id text") << "gateway" << QByteArray(R"({"id": "3", "slug": "zarinpal"})") << QString() << qint64(3);
        // The gateway id must be present and be text, but its content may be unreadable and then
        // gives 0. The next three rows fail because the key is a number, missing or null.
        QTest::newRow("gateway id not a number") << "gateway" << QByteArray(R"({"id": "abc"})") << QString() << qint64(0);
        QTest::newRow("gateway id as number") << "gateway" << QByteArray(R"({"id": 3})") << "id" << qint64(0);
        QTest::newRow("gateway id missing") << "gateway" << QByteArray(R"({"slug": "x"})") << "id" << qint64(0);
        QTest::newRow("gateway id null") << "gateway" << QByteArray(R"({"id": null})") << "id" << qint64(0);
        QTest::newRow("notification age truncated") << "notification" << QByteArray(R"({"diff_time": 59.9})") << QString() << qint64(59);
        // Truncation goes towards zero, so -1.5 becomes -1; rounding down would give -2.
        QTest::newRow("notification age negative real") << "notification" << QByteArray(R"({"diff_time": -1.5})") << QString() << qint64(-1);
        QTest::newRow("notification age as text") << "notification" << QByteArray(R"({"diff_time": "5"})") << "diff_time" << qint64(0);
        // Spaces around the number are ignored, and the key is upper-case `ID`.
        QTest::newRow("department id text") << "department" << QByteArray(R"({"ID": " 2 ", "name": "فنی"})") << QString() << qint64(2);
        QTest::newRow("department id as number") << "department" << QByteArray(R"({"ID": 2})") << "ID" << qint64(0);
        QTest::newRow("department id not a number") << "department" << QByteArray(R"({"ID": "two"})") << "ID" << qint64(0);
        // Key lookup is case-sensitive, so `id` does not stand in for the required `ID`.
        QTest::newRow("department lower-case id only") << "department" << QByteArray(R"({"id": "2"})") << "ID" << qint64(0);
    }

    void listPayloads()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, item);
        QFETCH(QString, error);
        QFETCH(qint64, value);

        // A valid first element makes sure one bad element fails the whole list.
        const QByteArray page = "[" + QByteArray(record == u"department" ? R"({"ID": "1"})" : record == u"gateway" ? R"({"id": "1"})" : "{}") + ", " + item + "]";
        QString message;
        // No row expects -999, so a field that was never read cannot pass for a correct one.
        qint64 got = -999;
        // The list type is deduced from what the converter returns, so one lambda serves all the
        // record types. The field is taken from index 1, where the row's item sits behind the
        // valid first element.
        auto run = [&](auto converter, auto field) {
            const auto state = throughEnvelope<decltype(converter(QJsonValue()))>(page, converter);
            message = state.isError() ? state.message() : QString();
            if (state.isSuccess())
                got = field(state.data()->at(1));
        };
        // Any record name not matched here is read as a department, so a new kind needs its own
        // branch. If it has a required key, it also needs its own valid first element in `page`.
        if (record == u"plan")
            run(&json::objectListResult<Plan>, [](const Plan &p) { return p.days(); });
        else if (record == u"discount")
            run(&json::objectListResult<PlanDiscountPrice>, [](const PlanDiscountPrice &p) { return p.price(); });
        else if (record == u"gateway")
            run(&json::objectListResult<Gateway>, [](const Gateway &g) { return g.id(); });
        else if (record == u"notification")
            run(&json::objectListResult<Notification>, [](const Notification &n) { return n.diffTime(); });
        else
            run(&json::objectListResult<Department>, [](const Department &d) { return d.id(); });

        // The test is for null, not empty: a row with "" as its error would be treated as one that
        // must fail.
        if (error.isNull()) {
            QVERIFY2(message.isNull(), qPrintable(message));
            QCOMPARE(got, value);
        } else {
            QVERIFY2(namesKey(message, error), qPrintable(message));
        }
    }

    // Covers the three ways a filter list can be empty or bare: a missing key, a null value, and
    // an element without fields.
    void searchTaxonomies()
    {
        const SearchTaxonomies s = SearchTaxonomies::fromJson(object(R"({"countries": [{"id": 1, "name": "ایران"}], "age_rates": null, "networks": [{}]})"));
        QCOMPARE(s.countries().first().name(), u"ایران"_qs);
        // `languages` is missing from the object and `age_rates` is null; both must read as an
        // empty list, not as an error.
        QVERIFY(s.languages().isEmpty() && s.ageRates().isEmpty());
        QCOMPARE(s.networks().first().id(), 0);
        // Leniency stops at the elements: an id given as text fails the whole object.
        const QString error = readError([] { SearchTaxonomies::fromJson(object(R"({"languages": [{"id": "1"}]})")); });
        QVERIFY2(namesKey(error, u"id"_qs), qPrintable(error));
    }
};

// Creates a QCoreApplication without any GUI. The moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstAppRecords)
#include "tst_app_records.moc"
