// Accounts, collections, tickets and notifications against a running demo service.
#include "demo_fixture.h"

#include <QBuffer>
#include <QImage>

// Runs all account checks against one service process, so whatever a test changes stays changed
// for the tests after it. Qt Test calls the private slots in the order of declaration, starting
// with initTestCase(), and feeds a slot from the one with the same name plus "_data". Tests that
// need a known starting state register an account of their own through newAccount(), each under a
// different username. The others share the seeded accounts, so take care when moving them or
// changing what they leave behind.
class DemoAccountsTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase() and shared by every test below.
    DemoProcess m_demo;
    // Key of the seeded "subscriber" account, fetched once. Several tests depend on it, so no test
    // may log this key out or remove its device.
    QString m_subscriber;

    // Adds the two device fields that the sign-in and registration calls send. The map is taken by
    // value, so the caller's form stays as it was.
    static QVariantMap device(QVariantMap form)
    {
        form.insert(QStringLiteral("device_model"), QStringLiteral("Windows"));
        form.insert(QStringLiteral("android_version"), QStringLiteral("1.0.0"));
        return form;
    }

private slots:
    // When a check fails here, Qt Test runs none of the test functions, so they can rely on a
    // running service and a usable subscriber key.
    void initTestCase()
    {
        QVERIFY(m_demo.start());
        m_subscriber = m_demo.login(QStringLiteral("subscriber"));
        QVERIFY(!m_subscriber.isEmpty());
    }

    // Rows for passwordSignIn(): the credentials, then the expected HTTP status and the exact
    // message.
    void passwordSignIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("subscriber") << QStringLiteral("subscriber") << QStringLiteral("velmora1234") << 200 << QStringLiteral("با موفقیت وارد شدید");
        // The email goes into the same "username" field, so this row checks that the service
        // accepts either one there.
        QTest::newRow("by email") << QStringLiteral("guest@velmora.test") << QStringLiteral("velmora1234") << 200 << QStringLiteral("با موفقیت وارد شدید");
        // A wrong password and an unknown user must give the same status and text; a reply that
        // told the two apart would fail one of these rows.
        QTest::newRow("wrong password") << QStringLiteral("guest") << QStringLiteral("nope12345") << 422 << QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
        QTest::newRow("unknown user") << QStringLiteral("nobody") << QStringLiteral("velmora1234") << 422 << QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
        QTest::newRow("empty") << QString() << QString() << 422 << QStringLiteral("نام کاربری و رمز عبور را وارد کنید");
    }
    // Refused rows end after the status and message checks. Accepted rows go on to follow the key
    // through its whole life: it is issued, recognised, logged out and then rejected.
    void passwordSignIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        const HttpResult r = m_demo.call("POST", QStringLiteral("/login"), {},
                                         device({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}}));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        if (status == 200) {
            const QJsonObject auth = r.result().toObject();
            // Only the presence and the type of device_limit are checked here; its value matters
            // in the device limit tests further down.
            QCOMPARE(shapeMismatch(auth, {{QStringLiteral("api_key"), QJsonValue::String}, {QStringLiteral("device_limit"), QJsonValue::Bool}}), QString());
            const QString key = auth.value(QStringLiteral("api_key")).toString();
            // /startup reports the sign-in state as a field in its answer, while /user/data turns
            // a dead key away with 401. That is why the check before the logout and the one after
            // it use different calls.
            QVERIFY(m_demo.call("GET", QStringLiteral("/startup"), key).result().toObject().value(QStringLiteral("is_auth")).toBool());
            QVERIFY(m_demo.call("GET", QStringLiteral("/logout"), key).ok());
            QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).status, 401);
        }
    }

    // Reads the seeded accounts: the subscriber has a running subscription and the guest has none.
    // The bounds are loose where other sign-ins or the passing of time may move the numbers.
    void profileRecordsAndSubscription()
    {
        const QJsonObject user = m_demo.call("GET", QStringLiteral("/user/data"), m_subscriber).result().toObject();
        // A missing field is not a string either, so this covers presence and type together. The
        // key is passed as the message so that a failure names the field.
        for (const char *key : {"avatar", "username", "email", "first_name", "last_name", "nickname", "phone", "city", "description"})
            QVERIFY2(user.value(QString::fromLatin1(key)).isString(), key);
        const QJsonObject vip = user.value(QStringLiteral("vip_info")).toObject();
        QCOMPARE(vip.value(QStringLiteral("have_vip")).toBool(), true);
        QVERIFY(vip.value(QStringLiteral("days")).toInt() >= 44);
        const QString guest = m_demo.login(QStringLiteral("guest"));
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), guest).result().toObject().value(QStringLiteral("vip_info")).toObject().value(QStringLiteral("have_vip")).toBool(), false);
        const QJsonObject dash = m_demo.call("GET", QStringLiteral("/dashboard"), m_subscriber).result().toObject();
        QVERIFY(dash.value(QStringLiteral("favorites_count")).toInt() > 0);
        QVERIFY(dash.value(QStringLiteral("devices_count")).toInt() >= 2);
        QVERIFY(!dash.value(QStringLiteral("vip_end_date")).toString().isEmpty());
    }

    // Rows for registration(). They run from top to bottom against the same service, and the
    // accepted ones create real accounts, so their order is part of the test.
    void registration_data()
    {
        QTest::addColumn<QVariantMap>("form");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QVariantMap good{{QStringLiteral("email"), QStringLiteral("newbie@example.com")}, {QStringLiteral("username"), QStringLiteral("newbie")},
                               {QStringLiteral("password"), QStringLiteral("longenough")}, {QStringLiteral("re_password"), QStringLiteral("longenough")}};
        // Copies the valid form and replaces or adds one field, so that each row differs from a
        // good request in a single place.
        auto with = [&](const QString &k, const QVariant &v) { QVariantMap m = good; m.insert(k, v); return m; };
        // The email is still unused at this point, so the username is the only thing that can
        // clash.
        QTest::newRow("taken username") << with(QStringLiteral("username"), QStringLiteral("guest")) << 422 << QStringLiteral("این نام کاربری قبلا ثبت شده است");
        QTest::newRow("bad email") << with(QStringLiteral("email"), QStringLiteral("not-an-email")) << 422 << QStringLiteral("ایمیل معتبر نیست");
        // The repeated password stays "longenough", so the two also differ here. Expecting the
        // length message means that the length has to be reported ahead of the mismatch.
        QTest::newRow("short password") << with(QStringLiteral("password"), QStringLiteral("short")) << 422 << QStringLiteral("رمز عبور باید حداقل ۸ کاراکتر باشد");
        QTest::newRow("mismatch") << with(QStringLiteral("re_password"), QStringLiteral("different1")) << 422 << QStringLiteral("رمز عبور و تکرار آن یکسان نیستند");
        QTest::newRow("bad phone") << with(QStringLiteral("phone"), QStringLiteral("0912")) << 422 << QStringLiteral("شماره موبایل معتبر نیست");
        // The first row that creates an account. The refused rows above must leave "newbie" and
        // its email free, or this one fails.
        QTest::newRow("without phone") << good << 200 << QStringLiteral("ثبت نام با موفقیت انجام شد");
        // The row before has taken the username and email of the valid form, so this one needs its
        // own pair as well as the phone.
        QVariantMap withPhone = good;
        withPhone.insert(QStringLiteral("username"), QStringLiteral("newbie2"));
        withPhone.insert(QStringLiteral("email"), QStringLiteral("newbie2@example.com"));
        withPhone.insert(QStringLiteral("phone"), QStringLiteral("09121112233"));
        QTest::newRow("with phone") << withPhone << 200 << QStringLiteral("ثبت نام با موفقیت انجام شد");
        // Must come after "without phone", which registered this email. The new username makes
        // sure that the email is what gets refused.
        QTest::newRow("taken email") << with(QStringLiteral("username"), QStringLiteral("newbie3")) << 422 << QStringLiteral("این ایمیل قبلا ثبت شده است");
    }
    // For an accepted row the returned key is used at once to read the profile back, which shows
    // that registering also signs the account in and that the key belongs to the new username.
    void registration()
    {
        QFETCH(QVariantMap, form);
        QFETCH(int, status);
        QFETCH(QString, message);
        const HttpResult r = m_demo.call("POST", QStringLiteral("/register"), {}, device(form));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        if (status == 200) {
            const QString key = r.result().toObject().value(QStringLiteral("api_key")).toString();
            QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("username")).toString(),
                     form.value(QStringLiteral("username")).toString());
        }
    }

    // Follows one code from request to use: a badly written number, a wrong guess, the right code
    // and a second use of it. The steps build on each other, since they all concern the same phone
    // number.
    void oneTimeCodeSignsInAndIsReadableForTests()
    {
        const QString phone = QStringLiteral("09351234567");
        // The same number written in Persian digits is refused; the service expects Western digits
        // here.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/send-otp"), {}, {{QStringLiteral("phone"), QStringLiteral("۰۹۳۵۱۲۳۴۵۶۷")}}).status, 422);
        QVERIFY(m_demo.call("POST", QStringLiteral("/send-otp"), {}, {{QStringLiteral("phone"), phone}}).ok());
        // The control address is on the link port over plain HTTP and needs no key. It hands the
        // test the code that was just issued for this phone.
        const QJsonObject otp = QJsonDocument::fromJson(m_demo.send("GET", m_demo.linkUrl(QStringLiteral("/control/otp?phone=") + phone)).body).object();
        const QString code = otp.value(QStringLiteral("code")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch());
        // Picks a guess that cannot be right by accident: 000000 normally, or 111111 if the real
        // code happens to be 000000.
        const HttpResult wrong = m_demo.call("POST", QStringLiteral("/verify-otp"), {},
                                             device({{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000")}}));
        QCOMPARE(wrong.message(), QStringLiteral("کد تایید اشتباه است"));
        // The real code has to work after the wrong guess, so one failed attempt must not use it
        // up.
        const HttpResult right = m_demo.call("POST", QStringLiteral("/verify-otp"), {}, device({{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}}));
        QVERIFY(right.ok());
        const QString key = right.result().toObject().value(QStringLiteral("api_key")).toString();
        // The account behind the new key must carry the phone number that asked for the code.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("phone")).toString(), phone);
        QVERIFY(m_demo.serviceLog().contains(code)); // the service's own log shows the code
        // The successful sign-in spent the code, so sending the same form again is refused.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/verify-otp"), {}, device({{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}})).status, 422);
    }

    // A code that met the device limit is not spent: once a device is removed, the same code signs
    // in (then it is).
    void codeRefusedAtTheLimitServesTheRetry()
    {
        const QString phone = QStringLiteral("09120000003"); // the account "limited"
        QVERIFY(m_demo.call("POST", QStringLiteral("/send-otp"), {}, {{QStringLiteral("phone"), phone}}).ok());
        const QJsonObject otp = QJsonDocument::fromJson(m_demo.send("GET", m_demo.linkUrl(QStringLiteral("/control/otp?phone=") + phone)).body).object();
        // One form serves all three attempts, so the differing answers come from the state of the
        // service and not from the input.
        const QVariantMap form = device({{QStringLiteral("phone"), phone}, {QStringLiteral("code"), otp.value(QStringLiteral("code")).toString()}});
        const HttpResult refused = m_demo.call("POST", QStringLiteral("/verify-otp"), {}, form);
        // Meeting the limit still counts as a successful reply. What marks it is device_limit
        // being true, and the key that comes with it can be used to manage devices.
        QVERIFY(refused.ok());
        QCOMPARE(refused.result().toObject().value(QStringLiteral("device_limit")).toBool(), true);
        const QString pending = refused.result().toObject().value(QStringLiteral("api_key")).toString();
        // Removes the first device with the pending key, which makes room for the retry.
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/devices/0?method=delete"), pending, {}, R"({"_method":"delete"})").ok());
        // The retry takes the place that was just freed, so the account is full again afterwards.
        // The next test starts from that state.
        const HttpResult retry = m_demo.call("POST", QStringLiteral("/verify-otp"), {}, form);
        QVERIFY(retry.ok());
        QCOMPARE(retry.result().toObject().value(QStringLiteral("device_limit")).toBool(), false);
        QCOMPARE(m_demo.call("POST", QStringLiteral("/verify-otp"), {}, form).status, 422);
    }

    // Uses the account "limited", which must be at its device limit on entry. The test ends by
    // signing out every device, so a later test cannot expect this account to be full.
    void deviceLimitLetsTheNewKeyManageDevicesOnly()
    {
        const HttpResult r = m_demo.call("POST", QStringLiteral("/login"), {},
                                         device({{QStringLiteral("username"), QStringLiteral("limited")}, {QStringLiteral("password"), QStringLiteral("velmora1234")}}));
        QVERIFY(r.ok());
        QCOMPARE(r.result().toObject().value(QStringLiteral("device_limit")).toBool(), true);
        const QString pending = r.result().toObject().value(QStringLiteral("api_key")).toString();
        // The answer is 403 and not 401: the key is known to the service, but it may not read
        // account data while the limit stands.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), pending).status, 403);
        QCOMPARE(m_demo.call("GET", QStringLiteral("/startup"), pending).result().toObject().value(QStringLiteral("is_auth")).toBool(), false);
        const QJsonArray devices = m_demo.call("GET", QStringLiteral("/devices"), pending).result().toArray();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(shapeMismatch(devices.first().toObject(), {{QStringLiteral("name"), QJsonValue::String}, {QStringLiteral("type"), QJsonValue::String},
                                                            {QStringLiteral("is_current"), QJsonValue::Bool}}),
                 QString());
        // Devices are addressed by their position in the list. With two entries the valid
        // positions are 0 and 1, so 5 is not found.
        QCOMPARE(m_demo.call("DELETE", QStringLiteral("/devices/5?method=delete"), pending, {}, R"({"_method":"delete"})").status, 404);
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/devices/0?method=delete"), pending, {}, R"({"_method":"delete"})").ok());
        // With one place free this is a full sign-in, so the account is back at two devices.
        const QString retry = m_demo.login(QStringLiteral("limited"));
        const QJsonArray after = m_demo.call("GET", QStringLiteral("/devices"), retry).result().toArray();
        QCOMPARE(after.size(), 2);
        // The newest sign-in is listed last and is flagged as the current device when the list is
        // read with its own key.
        QVERIFY(after.last().toObject().value(QStringLiteral("is_current")).toBool());
        // Signing out every device ends this key too.
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/devices/-1?method=delete"), retry, {}, R"({"_method":"delete"})").ok());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), retry).status, 401);
    }

    // Edits a fresh account step by step: profile fields, an email conflict, a refused password
    // change, then a good and a bad avatar.
    void profileEditPasswordAndAvatar()
    {
        const QString key = m_demo.newAccount(QStringLiteral("profile_editor"));
        // The email is the one newAccount() registered for this username, so the first update also
        // shows that keeping one's own email is not treated as a duplicate.
        QVariantMap form{{QStringLiteral("first_name"), QStringLiteral("امید")}, {QStringLiteral("last_name"), QStringLiteral("کریمی")},
                         {QStringLiteral("nickname"), QStringLiteral("omid")}, {QStringLiteral("email"), QStringLiteral("profile_editor@example.com")},
                         {QStringLiteral("city"), QStringLiteral("شیراز")}, {QStringLiteral("phone"), QStringLiteral("09127776655")},
                         {QStringLiteral("description"), QStringLiteral("سلام")}};
        QVERIFY(m_demo.call("POST", QStringLiteral("/user/update_profile"), key, form).ok());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("city")).toString(), QStringLiteral("شیراز"));
        // The same form now carries the email of another account, so the refusal can only come
        // from that field.
        form.insert(QStringLiteral("email"), QStringLiteral("subscriber@velmora.test"));
        QCOMPARE(m_demo.call("POST", QStringLiteral("/user/update_profile"), key, form).message(), QStringLiteral("این ایمیل قبلا ثبت شده است"));

        // The two new passwords match and are long enough, which leaves the wrong current password
        // as the reason for the refusal.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/user/update_password"), key,
                             {{QStringLiteral("current_password"), QStringLiteral("wrong")}, {QStringLiteral("password"), QStringLiteral("newpassword")},
                              {QStringLiteral("re_password"), QStringLiteral("newpassword")}}).message(),
                 QStringLiteral("رمز عبور فعلی اشتباه است"));

        // Builds a 64 by 64 PNG in memory, so the test needs no image file. The buffer writes
        // straight into the byte array that is uploaded below.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The byte array under the name "avatar" makes call() send it as a file part with a PNG
        // content type.
        const HttpResult upload = m_demo.call("POST", QStringLiteral("/user/update_avatar"), key, {{QStringLiteral("avatar"), png}});
        QVERIFY2(upload.ok(), upload.body.constData());
        const QString url = upload.result().toObject().value(QStringLiteral("url")).toString();
        // The address in the reply is complete and is fetched without a key. The picture comes
        // back as 256 by 256, so the service resizes the 64 by 64 upload.
        QCOMPARE(QImage::fromData(m_demo.send("GET", QUrl(url)).body).size(), QSize(256, 256));
        QCOMPARE(m_demo.call("GET", QStringLiteral("/user/data"), key).result().toObject().value(QStringLiteral("avatar")).toString(), url);
        // These bytes are sent under the same file name and content type as the real picture, so
        // the service has to look at the content to refuse them.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/user/update_avatar"), key, {{QStringLiteral("avatar"), QByteArray("not an image")}}).status, 422);
    }

    // Takes one list through creation, adding, renaming, removal and deletion. The account is new,
    // so every count below comes from this test's own calls.
    void listsLifecycle()
    {
        const QString key = m_demo.newAccount(QStringLiteral("list_maker"));
        QVERIFY(m_demo.call("POST", QStringLiteral("/lists/create"), key, {{QStringLiteral("title"), QStringLiteral("شب‌های زمستان")}, {QStringLiteral("content"), QStringLiteral("x")}}).ok());
        QJsonArray lists = m_demo.call("GET", QStringLiteral("/lists?page=1"), key).result().toArray();
        QCOMPARE(lists.size(), 1);
        // The ID must be a JSON number here: toInt() on a string would give 0 and the calls built
        // on it would address the wrong list.
        const int id = lists.first().toObject().value(QStringLiteral("ID")).toInt();
        const QString base = QStringLiteral("/lists/%1").arg(id);
        QVERIFY(m_demo.call("PUT", base + QStringLiteral("/add_post?_method=put"), key, {}, R"({"post_id":1005})").ok());
        // Adding the same post twice is reported as a conflict. The count of two further down
        // confirms that the repeat was not stored.
        QCOMPARE(m_demo.call("PUT", base + QStringLiteral("/add_post?_method=put"), key, {}, R"({"post_id":1005})").status, 409);
        QVERIFY(m_demo.call("PUT", base + QStringLiteral("/add_post?_method=put"), key, {}, R"({"post_id":1006})").ok());
        QVERIFY(m_demo.call("PUT", base + QStringLiteral("/update?_method=put"), key, {}, R"({"title":"عنوان تازه","content":"توضیح"})").ok());
        // Reads the list again after the update: the title has changed and both posts are still in
        // it, so renaming leaves the content alone.
        const QJsonObject list = m_demo.call("GET", QStringLiteral("/lists?page=1"), key).result().toArray().first().toObject();
        QCOMPARE(list.value(QStringLiteral("title")).toString(), QStringLiteral("عنوان تازه"));
        QCOMPARE(list.value(QStringLiteral("items_id")).toArray().size(), 2);
        QCOMPARE(m_demo.call("GET", base + QStringLiteral("/posts?page=1"), key).result().toArray().size(), 2);
        QVERIFY(m_demo.call("PUT", base + QStringLiteral("/remove_post?_method=put"), key, {}, R"({"post_id":1005})").ok());
        QCOMPARE(m_demo.call("GET", base + QStringLiteral("/posts?page=1"), key).result().toArray().size(), 1);
        QVERIFY(m_demo.call("DELETE", base + QStringLiteral("/delete?method=delete"), key).ok());
        QVERIFY(m_demo.call("GET", QStringLiteral("/lists?page=1"), key).result().toArray().isEmpty());
        QCOMPARE(m_demo.call("DELETE", QStringLiteral("/lists/1/delete?method=delete"), key).status, 404); // not this account's list
    }

    // Covers three separate records of one new account: the watchlist, the shelves by watch status
    // and the viewing history. Each is filled, read back and emptied.
    void watchlistShelvesAndHistory()
    {
        const QString key = m_demo.newAccount(QStringLiteral("shelf_keeper"));
        QVERIFY(m_demo.call("POST", QStringLiteral("/watchlist/1010/add"), key).ok());
        // The post details depend on the key, so the same post carries this account's own
        // watchlist flag.
        QVERIFY(m_demo.call("GET", QStringLiteral("/post/1010"), key).result().toObject().value(QStringLiteral("is_in_watchlist")).toBool());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/watchlist/list?page=1"), key).result().toArray().size(), 1);
        QVERIFY(m_demo.call("POST", QStringLiteral("/watchlist/1010/remove"), key).ok());
        QVERIFY(m_demo.call("GET", QStringLiteral("/watchlist/list?page=1"), key).result().toArray().isEmpty());

        // Season and episode are numbers in this map but travel as form text, and the service
        // returns the season as the string "2".
        QVERIFY(m_demo.call("POST", QStringLiteral("/post/1002/save-watch-status"), key,
                            {{QStringLiteral("watch_status"), QStringLiteral("watching")}, {QStringLiteral("season_id"), 2}, {QStringLiteral("episode_id"), 3}}).ok());
        const QJsonObject details = m_demo.call("GET", QStringLiteral("/post/1002"), key).result().toObject();
        QCOMPARE(details.value(QStringLiteral("watch_status")).toString(), QStringLiteral("watching"));
        QCOMPARE(details.value(QStringLiteral("watch_season_id")).toString(), QStringLiteral("2"));
        QCOMPARE(m_demo.call("GET", QStringLiteral("/watch_status_posts/watching?page=1"), key).result().toArray().size(), 1);
        // A status the service does not know is refused, so the shelf still holds the one post
        // saved above.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/post/1002/save-watch-status"), key, {{QStringLiteral("watch_status"), QStringLiteral("bored")}}).status, 422);
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/watch_status_posts/watching/1002/delete?method=delete"), key, {}, R"({"_method":"delete"})").ok());
        QVERIFY(m_demo.call("GET", QStringLiteral("/watch_status_posts/watching?page=1"), key).result().toArray().isEmpty());
        // Reads the subscriber's seeded shelf instead of the new account's. The count is exact, so
        // a test that marks a post as watched for the subscriber would break it.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/watch_status_posts/watched?page=1"), m_subscriber).result().toArray().size(), 15);

        // Saves a position of 600 out of 3600 seconds for two posts, with season and episode 0.
        // These two entries are what the history checks below count.
        for (int post : {1003, 1004})
            QVERIFY(m_demo.call("POST", QStringLiteral("/save-play-status-data"), key,
                                {{QStringLiteral("post_id"), post}, {QStringLiteral("season_id"), 0}, {QStringLiteral("episode_id"), 0},
                                 {QStringLiteral("current_time"), 600}, {QStringLiteral("duration"), 3600}}).ok());
        const QJsonArray recent = m_demo.call("GET", QStringLiteral("/recently_viewed?page=1"), key).result().toArray();
        QCOMPARE(recent.size(), 2);
        // Only types are checked: the remaining time is a ready-made text, while the percentage is
        // a number.
        QCOMPARE(shapeMismatch(recent.first().toObject(), {{QStringLiteral("id"), QJsonValue::Double}, {QStringLiteral("remaining_time"), QJsonValue::String},
                                                           {QStringLiteral("watch_percentage"), QJsonValue::Double}}),
                 QString());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/play_status?page=1"), key).result().toArray().size(), 2);
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/recently_viewed/1003/delete?method=delete"), key).ok());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/recently_viewed?page=1"), key).result().toArray().size(), 1);
        // Post 0 was not saved above, yet the call has to empty the history, so the id 0 clears
        // everything and does not name a post.
        QVERIFY(m_demo.call("DELETE", QStringLiteral("/recently_viewed/0/delete?method=delete"), key).ok());
        QVERIFY(m_demo.call("GET", QStringLiteral("/recently_viewed?page=1"), key).result().toArray().isEmpty());
    }

    // Votes and comments on one post with a new account, so no earlier vote of its own can affect
    // the counts.
    void votesAndComments()
    {
        const QString key = m_demo.newAccount(QStringLiteral("critic"));
        // Read without a key, before voting. The later checks compare against this number, so the
        // seeded number of likes may change freely.
        const QJsonObject before = m_demo.call("GET", QStringLiteral("/post/1020")).result().toObject().value(QStringLiteral("like_info")).toObject();
        const QJsonObject liked = m_demo.call("GET", QStringLiteral("/like_dislike/post/1020/like"), key).result().toObject();
        QCOMPARE(liked.value(QStringLiteral("likes")).toInt(), before.value(QStringLiteral("likes")).toInt() + 1);
        QCOMPARE(m_demo.call("GET", QStringLiteral("/post/1020"), key).result().toObject().value(QStringLiteral("user_rate")).toString(), QStringLiteral("like"));
        // The same call a second time takes the vote back, so the count must return to where it
        // started.
        const QJsonObject undone = m_demo.call("GET", QStringLiteral("/like_dislike/post/1020/like"), key).result().toObject();
        QCOMPARE(undone.value(QStringLiteral("likes")).toInt(), before.value(QStringLiteral("likes")).toInt());
        // Two spaces count as an empty comment, so the service must trim the text or otherwise
        // look for visible characters.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/comment/1020/add"), key, {{QStringLiteral("comment"), QStringLiteral("  ")}}).status, 422);
        QVERIFY(m_demo.call("POST", QStringLiteral("/comment/1020/add"), key,
                            {{QStringLiteral("comment"), QStringLiteral("عالی بود")}, {QStringLiteral("spoil_comment"), 0}, {QStringLiteral("comment_id"), 0}}).ok());
        // Read without a key: the new comment is public at once and comes first on page one.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/post/1020/comments?page=1")).result().toArray().first().toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("عالی بود"));
    }

    // Works on the subscriber's seeded requests, tickets and reports, and adds one of each. The
    // report count is exact, so another test that files a report for the subscriber before this
    // one would break it.
    void requestsAndTickets()
    {
        // Kept as the starting point, because the check after the accepted request expects exactly
        // one entry more.
        const QJsonArray requests = m_demo.call("GET", QStringLiteral("/request"), m_subscriber).result().toArray();
        QVERIFY(requests.size() >= 3);
        QVERIFY(requests.first().toObject().value(QStringLiteral("ID")).isString());
        // An empty release year is refused. The final count of one more also shows that this
        // attempt left nothing behind.
        QCOMPARE(m_demo.call("POST", QStringLiteral("/request"), m_subscriber,
                             {{QStringLiteral("title"), QStringLiteral("Heat")}, {QStringLiteral("release"), QString()}, {QStringLiteral("type"), QStringLiteral("film")}}).status,
                 422);
        QVERIFY(m_demo.call("POST", QStringLiteral("/request"), m_subscriber,
                            {{QStringLiteral("title"), QStringLiteral("Heat")}, {QStringLiteral("release"), QStringLiteral("1995")}, {QStringLiteral("type"), QStringLiteral("film")}}).ok());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/request"), m_subscriber).result().toArray().size(), requests.size() + 1);

        const QJsonArray departments = m_demo.call("GET", QStringLiteral("/ticket/departments"), m_subscriber).result().toArray();
        // IDs are strings in this part of the interface, unlike the numeric list IDs above. The
        // later toString() calls depend on it, since they give an empty text for a number.
        QVERIFY(departments.first().toObject().value(QStringLiteral("ID")).isString());
        const HttpResult created = m_demo.call("POST", QStringLiteral("/ticket/create"), m_subscriber,
                                               {{QStringLiteral("title"), QStringLiteral("سوال درباره اشتراک")},
                                                {QStringLiteral("department"), departments.first().toObject().value(QStringLiteral("ID")).toString()},
                                                {QStringLiteral("content"), QStringLiteral("چطور اشتراک را تمدید کنم؟")}});
        QVERIFY(created.ok());
        const QString id = created.result().toObject().value(QStringLiteral("ticket_id")).toString();
        QVERIFY(id.toInt() > 0);
        const QJsonArray tickets = m_demo.call("GET", QStringLiteral("/ticket/list"), m_subscriber).result().toArray();
        // The new ticket must be first in the list, so the newest comes on top.
        QCOMPARE(tickets.first().toObject().value(QStringLiteral("ID")).toString(), id);
        QVERIFY(tickets.first().toObject().value(QStringLiteral("department")).isString());
        QVERIFY(m_demo.call("POST", QStringLiteral("/ticket/%1/reply").arg(id), m_subscriber, {{QStringLiteral("content"), QStringLiteral("ممنون")}}).ok());
        const QJsonObject details = m_demo.call("GET", QStringLiteral("/ticket/%1").arg(id), m_subscriber).result().toObject();
        // Two entries are expected after a single reply call, so opening the ticket already
        // produces the first one.
        QCOMPARE(details.value(QStringLiteral("replies")).toArray().size(), 2);
        QCOMPARE(details.value(QStringLiteral("ticket")).toObject().value(QStringLiteral("ID")).toString(), id);
        // Tickets and reports are kept apart: the id of a ticket is not found under /report.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/report/%1").arg(id), m_subscriber).status, 404);

        QVERIFY(m_demo.call("POST", QStringLiteral("/report/create"), m_subscriber,
                            {{QStringLiteral("department"), 5}, {QStringLiteral("content"), QStringLiteral("زیرنویس ندارد")}, {QStringLiteral("title"), 1234}}).ok());
        const QJsonArray reports = m_demo.call("GET", QStringLiteral("/report/list"), m_subscriber).result().toArray();
        // One report was created just above, so the other one must come from the seeded data.
        QCOMPARE(reports.size(), 2);
        const QJsonArray seeded = m_demo.call("GET", QStringLiteral("/ticket/1"), m_subscriber).result().toObject().value(QStringLiteral("replies")).toArray();
        QVERIFY(seeded.at(2).toObject().contains(QStringLiteral("date"))); // an older reply dated under another key
    }

    // Walks through all notification pages and checks that reading them clears the unread flag.
    // The first /startup call has to come before any page is fetched, since the reading itself
    // changes the answer.
    void notificationsPageAndTurnRead()
    {
        QVERIFY(m_demo.call("GET", QStringLiteral("/startup"), m_subscriber).result().toObject().value(QStringLiteral("have_unread_notif")).toBool());
        int total = 0;
        bool sawNew = false;
        // The page count is not known, so the loop runs until a page comes back empty. A failed
        // request yields an empty array as well; it ends the loop, and the checks on the totals
        // then catch a run that stopped too early.
        for (int page = 1;; ++page) {
            const QJsonArray items = m_demo.call("GET", QStringLiteral("/notification?page=%1").arg(page), m_subscriber).result().toArray();
            if (items.isEmpty())
                break;
            for (const auto &n : items) {
                QCOMPARE(shapeMismatch(n.toObject(), {{QStringLiteral("title"), QJsonValue::String}, {QStringLiteral("content"), QJsonValue::String},
                                                      {QStringLiteral("diff_time"), QJsonValue::Double}, {QStringLiteral("is_new"), QJsonValue::Bool}}),
                         QString());
                // Collected over all pages, so it is enough for one notification to be marked new.
                // It also shows that items are still delivered as new while they are being read.
                sawNew |= n.toObject().value(QStringLiteral("is_new")).toBool();
            }
            total += int(items.size());
        }
        QVERIFY(sawNew);
        QVERIFY(total > 30);
        // Fetching the pages is all that happened since the first check, so that alone must have
        // marked them as read.
        QVERIFY(!m_demo.call("GET", QStringLiteral("/startup"), m_subscriber).result().toObject().value(QStringLiteral("have_unread_notif")).toBool());
    }

    // Plans can be read without a key, while the gateway and discount calls here use the
    // subscriber's.
    void plansGatewaysAndDiscounts()
    {
        const QJsonArray plans = m_demo.call("GET", QStringLiteral("/subscription/plans")).result().toArray();
        QCOMPARE(plans.size(), 4);
        QVERIFY(plans.first().toObject().value(QStringLiteral("time")).isString());
        const QJsonArray gateways = m_demo.call("GET", QStringLiteral("/subscription/gateways"), m_subscriber).result().toArray();
        // A set, so several gateways of one type count once. The comparison below requires both
        // types and rejects any further one.
        QSet<QString> types;
        for (const auto &g : gateways) {
            QVERIFY(g.toObject().value(QStringLiteral("id")).isString());
            types.insert(g.toObject().value(QStringLiteral("type")).toString());
        }
        QCOMPARE(types, (QSet<QString>{QStringLiteral("irr"), QStringLiteral("usd")}));
        // The reply lists the plans a code applies to: VELMORA20 covers all four, SPRING covers
        // two, and an unknown code is an error instead of an empty list.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/subscription/discount_for_all_plans?discount_code=VELMORA20"), m_subscriber).result().toArray().size(), 4);
        QCOMPARE(m_demo.call("GET", QStringLiteral("/subscription/discount_for_all_plans?discount_code=SPRING"), m_subscriber).result().toArray().size(), 2);
        QCOMPARE(m_demo.call("GET", QStringLiteral("/subscription/discount_for_all_plans?discount_code=NOPE"), m_subscriber).status, 422);
    }
};

// Runs with a core application and no window system; QImage, which the avatar test uses, works
// without one. The include below is needed because a class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(DemoAccountsTest)
#include "tst_demo_accounts.moc"
