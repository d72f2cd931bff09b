// User and support records: sign-in answers, profile, dashboard, devices, content requests,
// tickets with their replies, and personal lists with their images.

#include "record_test_support.h"

#include "data/remote/model/user/auth_response.h"
#include "data/remote/model/user/dashboard.h"
#include "data/remote/model/user/device.h"
#include "data/remote/model/user/request.h"
#include "data/remote/model/user/ticket.h"
#include "data/remote/model/user/user_data.h"
#include "data/remote/model/user/user_list.h"

using namespace records_test;

// Parses account, request, ticket and user list JSON into records and checks both the values and
// the errors. Small inline objects cover one rule each, while two fixture files cover whole
// answers. Single records go straight through fromJson, with readError collecting the message when
// a read must fail; requests and tickets go as lists through throughEnvelope, so their errors
// arrive in the returned state. The tables show where the readers are strict about the kind of a
// value and where they convert or skip it.
class TstUserRecords : public QObject
{
    Q_OBJECT

private slots:
    void accountRecords()
    {
        const AuthResponse a = AuthResponse::fromJson(object(R"({"api_key": "k", "device_limit": true})"));
        QCOMPARE(a.apiKey(), u"k"_qs);
        QVERIFY(a.deviceLimit());

        const UserData u = UserData::fromJson(object(R"({"username": "ali", "first_name": "علی", "vip_info": {"have_vip": true, "days": 3}})"));
        QCOMPARE(u.firstName(), u"علی"_qs);
        // The nested record is optional, so its presence is tested before it is dereferenced.
        QVERIFY(u.vipInfo() && u.vipInfo()->haveVip());
        // An explicit null gives no nested record at all, not one filled with defaults.
        QVERIFY(!UserData::fromJson(object(R"({"vip_info": null})")).vipInfo());

        const Device d = Device::fromJson(object(R"({"name": "Windows 11", "is_current": true})"));
        QVERIFY(d.isCurrent());
        QCOMPARE(d.type(), QString());

        // The dashboard numbers are read leniently: the text "12" becomes 12, 4.9 is cut to 4, and
        // both the text "many" and the absent devices count become 0.
        const Dashboard dash = Dashboard::fromJson(object(R"({"vip_time": "12", "vip_time_percentage": "33.5", "lists_count": 4.9, "watched_count": "many", "avatar": "a.png"})"));
        QCOMPARE(dash.vipTime(), 12);
        QCOMPARE(dash.vipTimePercentage(), 33.5);
        QCOMPARE(dash.listsCount(), 4);
        QCOMPARE(dash.watchedCount(), 0);
        QCOMPARE(dash.devicesCount(), 0);
    }

    void accountWrongKinds_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        // The key that the error message must name.
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("api key as number") << "auth" << QByteArray(R"({"api_key": 5})") << "api_key";
        // The text "false" is not converted to a boolean; the read fails.
        QTest::newRow("device limit as text") << "auth" << QByteArray(R"({"device_limit": "false"})") << "device_limit";
        QTest::newRow("phone as number") << "user" << QByteArray(R"({"phone": 9121234567})") << "phone";
        QTest::newRow("vip as list") << "user" << QByteArray(R"({"vip_info": []})") << "vip_info";
        // Unlike the dashboard's counters, its date is strict: a number is not turned into text.
        QTest::newRow("dashboard date as number") << "dashboard" << QByteArray(R"({"vip_end_date": 1402})") << "vip_end_date";
    }

    void accountWrongKinds()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QString, namedKey);
        const QString error = readError([&] {
            const QJsonObject o = object(json);
            // Any record name other than "auth" and "user" lands in the dashboard branch, so a new
            // kind of record needs a branch of its own here.
            if (record == u"auth")
                AuthResponse::fromJson(o);
            else if (record == u"user")
                UserData::fromJson(o);
            else
                Dashboard::fromJson(o);
        });
        QVERIFY2(namesKey(error, namedKey), qPrintable(error));
    }

    void requests_data()
    {
        // In the rows that name an error, the last three columns are fillers that are not
        // compared.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("linkedPostId"); // -1 for none
        QTest::addColumn<bool>("submitted");
        QTest::newRow("linked post") << QByteArray(R"({"ID": "9", "post_id": "123", "status": "تایید شده"})") << QString() << qint64(9) << qint64(123) << true;
        // The blanks are trimmed first, and the resulting 0 means that no post is linked.
        QTest::newRow("post id zero with blanks") << QByteArray(R"({"ID": "9", "post_id": " 0 ", "status": "در انتظار"})") << QString() << qint64(9) << qint64(-1) << false;
        QTest::newRow("post id padded") << QByteArray(R"({"ID": "9", "post_id": " 45 "})") << QString() << qint64(9) << qint64(45) << false;
        // Text that is no number is not an error: the id falls back to 0 and the link is left out.
        QTest::newRow("post id not a number") << QByteArray(R"({"ID": "x", "post_id": "abc"})") << QString() << qint64(0) << qint64(-1) << false;
        QTest::newRow("negative post id") << QByteArray(R"({"ID": "1", "post_id": "-4"})") << QString() << qint64(1) << qint64(-1) << false;
        // The lenient reading covers only the content of the text. A JSON number in place of the
        // text fails and names the key.
        QTest::newRow("id as number") << QByteArray(R"({"ID": 9})") << "ID" << qint64(0) << qint64(-1) << false;
        QTest::newRow("id missing") << QByteArray(R"({"title": "x"})") << "ID" << qint64(0) << qint64(-1) << false;
        QTest::newRow("post id as number") << QByteArray(R"({"ID": "1", "post_id": 123})") << "post_id" << qint64(0) << qint64(-1) << false;
    }

    void requests()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // The row's object is wrapped in an array because the reader under test expects a list.
        const auto state = throughEnvelope<QList<Request>>("[" + json + "]", &json::objectListResult<Request>);
        // Rows that expect success must pass QString(): an empty but non-null string would count
        // as an expected error here.
        if (!error.isNull()) {
            QVERIFY2(namesKey(state.message(), error), qPrintable(state.message()));
            return;
        }
        QVERIFY2(state.isSuccess(), qPrintable(state.message()));
        const Request &r = state.data()->first();
        QTEST(r.id(), "id");
        // The absent link is folded into -1, the value the table uses for none. A real link cannot
        // be confused with it, since the "-4" row shows that negative ids are dropped.
        QTEST(r.linkedPostId().value_or(-1), "linkedPostId");
        QTEST(r.isSubmitted(), "submitted");
    }

    void tickets_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("complete") << QByteArray(R"({"ID": "4", "department": "3", "title": "t"})") << QString();
        QTest::newRow("department as number") << QByteArray(R"({"ID": "4", "department": 3})") << "department";
        // The department is required, whereas the title may be left out, as the first ticket of
        // each list shows.
        QTest::newRow("department missing") << QByteArray(R"({"ID": "4"})") << "department";
        QTest::newRow("id null") << QByteArray(R"({"ID": null, "department": "3"})") << "ID";
        QTest::newRow("title as number") << QByteArray(R"({"ID": "4", "department": "3", "title": 1})") << "title";
    }

    void tickets()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // A good ticket precedes the row's own. One bad element must therefore turn the whole list
        // into an error, not just drop out of it.
        const auto state = throughEnvelope<QList<Ticket>>(R"([{"ID": "1", "department": "1"}, )" + json + "]", &json::objectListResult<Ticket>);
        if (!error.isNull()) {
            QVERIFY(state.isError());
            QVERIFY2(namesKey(state.message(), error), qPrintable(state.message()));
            return;
        }
        QVERIFY2(state.isSuccess(), qPrintable(state.message()));
        // Index 1 is the row's ticket; its department came as the text "3" and is now a number.
        QCOMPARE(state.data()->at(1).department(), 3);
        QVERIFY(!state.data()->at(0).title()); // absent title stays absent
    }

    void ticketDetails()
    {
        // The expected values below mirror ticket_details.json, so the two have to change
        // together.
        const TicketDetails d = TicketDetails::fromJson(fixture(u"ticket_details.json"_qs).toObject());
        QCOMPARE(d.ticket().id(), 88);
        // Comparing with an optional checks that the value is present as well as what it says.
        QCOMPARE(d.ticket().title(), std::optional<QString>(u"پرداخت ناموفق"_qs));
        QCOMPARE(d.replies().size(), 3);
        QCOMPARE(d.replies().at(1).createdAt(), std::optional<QString>(u"1402/01/02"_qs));
        QCOMPARE(d.replies().at(1).name(), std::optional<QString>(u"پشتیبانی"_qs));
        QVERIFY(d.replies().at(1).isFromSupport());
        QCOMPARE(d.replies().at(2).content(), u"5"_qs);
        QCOMPARE(d.replies().at(2).createdAt(), std::optional<QString>(u"1700000000"_qs));
        QVERIFY(!d.replies().at(2).name());
        QVERIFY(d.replies().at(2).isFromSupport()); // type 1

        // An empty reply list is no excuse for a missing ticket id: the read still fails on ID.
        const QString error = readError([] { TicketDetails::fromJson(object(R"({"replies": []})")); });
        QVERIFY2(namesKey(error, u"ID"_qs), qPrintable(error));
    }

    void replySides_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fromSupport");
        // The side is recognised from words within the type, regardless of case, surrounding
        // blanks or underscores: " ADMIN_REPLY " and "staff_member" both count as support.
        QTest::newRow("Support Team") << QByteArray(R"({"type": "Support Team"})") << true;
        QTest::newRow("User") << QByteArray(R"({"type": "User"})") << false;
        QTest::newRow("2") << QByteArray(R"({"type": "2"})") << false;
        // The number 1 means support, while the text "2" means the user.
        QTest::newRow("number 1") << QByteArray(R"({"type": 1})") << true;
        QTest::newRow("admin_reply padded") << QByteArray(R"({"type": " ADMIN_REPLY "})") << true;
        QTest::newRow("persian support") << QByteArray(R"({"type": "پاسخ پشتیبان"})") << true;
        QTest::newRow("customer") << QByteArray(R"({"type": "Customer"})") << false;
        QTest::newRow("staff member") << QByteArray(R"({"type": "staff_member"})") << true;
        // Without a usable type the reply counts as the user's.
        QTest::newRow("missing") << QByteArray(R"({})") << false;
        QTest::newRow("null") << QByteArray(R"({"type": null})") << false;
        // A boolean is not taken for the number 1, so true does not mean support.
        QTest::newRow("true") << QByteArray(R"({"type": true})") << false;
    }

    void replySides()
    {
        QFETCH(QByteArray, reply);
        QTEST(TicketReply::fromJson(object(reply)).isFromSupport(), "fromSupport");
    }

    void replyFirstPresentKeys()
    {
        // Each value comes from the first of its keys that is present and not null: created_at is
        // null, so date is taken before time, and author is taken before username.
        const TicketReply r = TicketReply::fromJson(object(R"({"created_at": null, "date": "d", "time": "t", "author": "a", "username": "u"})"));
        QCOMPARE(r.createdAt(), std::optional<QString>(u"d"_qs));
        QCOMPARE(r.name(), std::optional<QString>(u"a"_qs));
    }

    void userListFixture()
    {
        const UserList l = UserList::fromJson(fixture(u"user_list.json"_qs).toObject());
        QCOMPARE(l.id(), 17);
        QCOMPARE(l.content(), u"12"_qs);
        QCOMPARE(l.itemsId(), QList<qint64>({3, 5}));
        QCOMPARE(l.postsCount(), 2);
        // The order matters here, and the last entry shows that an image given as "42" is kept as
        // text.
        QCOMPARE(l.thumbnails(), QStringList({u"https://img.example/a.jpg"_qs, u"https://img.example/b.jpg"_qs,
                                              u"https://img.example/c.jpg"_qs, u"42"_qs}));
        // No list background: the posts have no background, so it is their last poster.
        QCOMPARE(l.backgroundThumbnail(), u"https://img.example/p2.jpg"_qs);
        QVERIFY(!l.needsThumbnailFetch());
    }

    void userListImages_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("thumbnails");
        QTest::addColumn<QString>("background");
        QTest::addColumn<qint64>("postsCount");
        // In this table a fetch is needed in just those rows that yield no thumbnail while the
        // posts count is above zero. No row has both at zero.
        QTest::addColumn<bool>("needsFetch");

        QTest::newRow("thumbnails as src objects") << QByteArray(R"({"thumbnails": [{"src": "s1"}, {"src": " s2 "}]})")
                                                   << QStringList{u"s1"_qs, u"s2"_qs} << "" << qint64(0) << false;
        // The blank poster and the entry that is no object are skipped, leaving p1 and p2. The
        // count is the stated 3, not the four entries of the array.
        QTest::newRow("posters from posts, last poster as background")
            << QByteArray(R"({"posts": [{"thumbnail": "p1"}, {"thumbnail": " "}, "junk", {"thumbnail": "p2"}], "posts_count": 3})")
            << QStringList{u"p1"_qs, u"p2"_qs} << "p2" << qint64(3) << false;
        // The search for a background passes over the empty last value and stops at b2.
        // Backgrounds of posts do not serve as thumbnails, so that list stays empty.
        QTest::newRow("last posts background wins")
            << QByteArray(R"({"posts": [{"bg_thumbnail": "b1"}, {"bg_thumbnail": "b2"}, {"bg_thumbnail": ""}], "posts_count": "2"})")
            << QStringList{} << "b2" << qint64(2) << true;
        // The blank background_thumbnail falls through to bg_thumbnail, which is trimmed and beats
        // the post's "pb". With no posts_count and no items_id the count is 0, even though one
        // post is listed.
        QTest::newRow("own background before posts")
            << QByteArray(R"({"background_thumbnail": "  ", "bg_thumbnail": " own ", "posts": [{"thumbnail": "p", "bg_thumbnail": "pb"}]})")
            << QStringList{u"p"_qs} << "own" << qint64(0) << false;
        // Wrong kinds are ignored here without an error. The count of 1 comes from the single id
        // in items_id.
        QTest::newRow("thumbnails not a list are ignored")
            << QByteArray(R"({"thumbnails": "t.jpg", "posts": {"thumbnail": "x"}, "items_id": [7]})")
            << QStringList{} << "" << qint64(1) << true;
        // Within an entry the empty url gives way to image, whose 5 becomes "5", and the null
        // thumbnail gives way to bg_thumbnail. The empty object adds nothing. None of these images
        // becomes the list's background.
        QTest::newRow("object image as last resort")
            << QByteArray(R"({"thumbnails": [{"url": "", "image": 5}, {"thumbnail": null, "bg_thumbnail": "bg"}, {}]})")
            << QStringList{u"5"_qs, u"bg"_qs} << "" << qint64(0) << false;
    }

    void userListImages()
    {
        QFETCH(QByteArray, json);
        const UserList l = UserList::fromJson(object(json));
        QTEST(l.thumbnails(), "thumbnails");
        QTEST(l.backgroundThumbnail(), "background");
        QTEST(l.postsCount(), "postsCount");
        QTEST(l.needsThumbnailFetch(), "needsFetch");
    }

    void userListLeniency()
    {
        // Of the five ids, 1.5, true and null are dropped, and the text "2" is converted. The last
        // is 2^53 + 1, which a double cannot hold exactly, so below it is only required to be
        // positive. The fractional ID becomes 0.
        const UserList l = UserList::fromJson(object(R"({"ID": 12.5, "title": 7, "items_id": [1.5, "2", true, null, 9007199254740993]})"));
        QCOMPARE(l.id(), 0);
        QCOMPARE(l.title(), u"7"_qs);
        QCOMPARE(l.itemsId().size(), 2);
        QCOMPARE(l.itemsId().at(0), 2);
        QVERIFY(l.itemsId().at(1) > 0);
        // "items_id" must still be a list.
        const QString error = readError([] { UserList::fromJson(object(R"({"items_id": "1,2"})")); });
        QVERIFY2(namesKey(error, u"items_id"_qs), qPrintable(error));

        // copyWith replaces the background and the thumbnails, carries the rest over, and leaves
        // the record it is called on as it was.
        const UserList copy = l.copyWith(u"bg"_qs, {u"t"_qs});
        QCOMPARE(copy.backgroundThumbnail(), u"bg"_qs);
        QCOMPARE(copy.thumbnails(), QStringList{u"t"_qs});
        QCOMPARE(copy.itemsId(), l.itemsId());
        QVERIFY(l.thumbnails().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstUserRecords)
#include "tst_user_records.moc"
