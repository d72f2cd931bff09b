// Account endpoints: sign-in in its forms, registration, profile, devices, dashboard, collections.
#include "api.h"

#include "crypto.h"
#include "demo_service.h"
#include "socket_channel.h"
#include "texts.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Shared by the paged queries below: page 3 reads with LIMIT 20 OFFSET 40.
constexpr int kPageSize = 20;

const QRegularExpression kPhone(QStringLiteral("^09[0-9]{9}$"));
const QRegularExpression kEmail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
const QRegularExpression kUsername(QStringLiteral("^[A-Za-z0-9_.]{3,30}$"));
// The permitted watch_status values. Both the handler that saves a status and those that list or
// delete by status check against this list, so a new status has to be added here first; the
// dashboard counts name each one separately.
const QStringList kStatusKeys{QStringLiteral("not_watched"), QStringLiteral("watching"), QStringLiteral("watched")};

// Returns the first column of the first row. No row and a failed query both give an invalid
// QVariant, which callers test with isValid() for existence or let toInt() turn into 0. Values are
// bound in the order of the question marks in the SQL.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec() && q.next())
        return q.value(0);
    return {};
}

// Reads the whole first column into memory before returning, so callers can loop over the ids and
// run further queries inside the loop. A failed query gives an empty list, the same as no rows.
QList<int> ids(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QList<int> out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.exec();
    while (q.next())
        out.append(q.value(0).toInt());
    return out;
}

} // namespace

// The catalogue card plus progress fields. With current 1800 and duration 7200 the remaining 5400
// goes to the time text and watch_percentage is 25.0. A position past the end counts as nothing
// remaining, and a duration of 0 gives 0 percent instead of a division by zero.
QJsonObject Api::playStatusItem(const PostRow &post, qint64 current, qint64 duration)
{
    QJsonObject o = m_service.catalogue.card(post);
    o.insert(QStringLiteral("remaining_time"), texts::remainingTime(qMax<qint64>(0, duration - current)));
    o.insert(QStringLiteral("watch_percentage"), duration > 0 ? double(current) * 100.0 / double(duration) : 0.0);
    o.insert(QStringLiteral("current_time"), current);
    o.insert(QStringLiteral("duration"), duration);
    return o;
}

// Builds the JSON of one list with up to four preview posts; an unknown id gives an empty object.
// It does not look at who owns the list, so callers choose the ids: the /lists handler passes only
// the caller's own.
QJsonObject Api::userListJson(int listId)
{
    QSqlDatabase db = m_service.catalogue.db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, title, content, created_at FROM lists WHERE id=?"));
    q.addBindValue(listId);
    if (!q.exec() || !q.next())
        return {};
    const QList<int> items = ids(db, QStringLiteral("SELECT post_id FROM list_items WHERE list_id=? ORDER BY created_at DESC"), {listId});
    QJsonArray itemIds, posts, thumbnails;
    // items_id and posts_count cover every stored item, while the previews skip ids the catalogue
    // does not know. Six items of which one is unknown give six ids, a count of 6 and four
    // previews.
    for (int id : items) {
        itemIds.append(id);
        const PostRow *p = m_service.catalogue.post(id);
        if (p && posts.size() < 4) {
            const QJsonObject card = m_service.catalogue.card(*p);
            posts.append(QJsonObject{{QStringLiteral("id"), p->id},
                                     {QStringLiteral("thumbnail"), card.value(QStringLiteral("thumbnail"))},
                                     {QStringLiteral("bg_thumbnail"), card.value(QStringLiteral("bg_thumbnail"))}});
            thumbnails.append(card.value(QStringLiteral("thumbnail")));
        }
    }
    QJsonObject o{
        {QStringLiteral("ID"), q.value(0).toInt()},
        {QStringLiteral("title"), q.value(1).toString()},
        {QStringLiteral("content"), q.value(2).toString()},
        {QStringLiteral("created_at"), texts::jalaliDate(QDateTime::fromSecsSinceEpoch(q.value(3).toLongLong()).date())},
        {QStringLiteral("items_id"), itemIds},
        {QStringLiteral("posts_count"), int(items.size())},
        {QStringLiteral("posts"), posts},
    };
    // Every other list carries its posters only inside "posts", as older lists do.
    if (listId % 2 == 1)
        o.insert(QStringLiteral("thumbnails"), thumbnails);
    return o;
}

// Fills the route table with the account endpoints. The handlers run later, inside handle(), after
// it has checked the access level, so in a Member route c.session is a signed-in, active user.
// Keep input checks ahead of the database writes, as they are here: no transaction spans a
// handler, so nothing would roll back an early write.
void Api::addAccountRoutes()
{
    // One field takes any of three identifiers: username and email compare without regard to case,
    // the phone exactly. An unknown account and a wrong password share one answer, so the reply
    // does not tell which it was.
    route("POST", QStringLiteral("/login"), Access::Anyone, [this](Ctx &c) {
        const QString username = c.req.value(QStringLiteral("username")).trimmed();
        const QString password = c.req.value(QStringLiteral("password"));
        if (username.isEmpty() || password.isEmpty())
            return fail(422, QStringLiteral("نام کاربری و رمز عبور را وارد کنید"));
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT id, password FROM users WHERE username=? COLLATE NOCASE OR email=? COLLATE NOCASE OR phone=?"));
        q.addBindValue(username);
        q.addBindValue(username);
        q.addBindValue(username);
        if (!q.exec() || !q.next() || !crypto::checkPassword(password, q.value(1).toByteArray()))
            return fail(422, QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
        return loginResponse(q.value(0).toInt(), c.req, QStringLiteral("با موفقیت وارد شدید"));
    });

    // Signs in with a token from the service's in-memory table instead of a password. The token is
    // taken out before the session is created and works once, unless the device limit turned the
    // sign-in into a pending one.
    route("POST", QStringLiteral("/easy-login"), Access::Anyone, [this](Ctx &c) {
        const QString token = c.req.value(QStringLiteral("token")).trimmed();
        const auto it = m_service.easyLoginTokens.constFind(token);
        if (token.isEmpty() || it == m_service.easyLoginTokens.cend())
            return fail(422, QStringLiteral("کد ورود نامعتبر است یا قبلا استفاده شده است"));
        const int userId = *it;
        m_service.easyLoginTokens.remove(token);
        bool refused = false;
        HttpResponse response = loginResponse(userId, c.req, QStringLiteral("با موفقیت وارد شدید"), &refused);
        // Refused at the device limit: the token serves the retry once a device is removed.
        if (refused)
            m_service.easyLoginTokens.insert(token, userId);
        return response;
    });

    route("POST", QStringLiteral("/login-google"), Access::Anyone, [this](Ctx &c) {
        QJsonObject claims;
        if (!verifyGoogleIdToken(m_service, c.req.value(QStringLiteral("token")).trimmed(), claims))
            return fail(422, QStringLiteral("ورود با گوگل ناموفق بود؛ توکن معتبر نیست"));
        QSqlDatabase db = m_service.catalogue.db();
        const QString email = claims.value(QStringLiteral("email")).toString();
        const QString sub = claims.value(QStringLiteral("sub")).toString();
        // Matches the Google subject or the email, so an account registered earlier by password
        // under that email is reused; the else branch below then stores the subject on it, and
        // later sign-ins match even if the email changes.
        QVariant userId = scalar(db, QStringLiteral("SELECT id FROM users WHERE google_sub=? OR email=? COLLATE NOCASE"), {sub, email});
        if (!userId.isValid()) {
            // Derives a username from the part before the @ by dropping characters outside
            // letters, digits, underscore and dot: "sara+tv" becomes "saratv". Fewer than three
            // characters left, as with a local part in another script, falls back to
            // "google_user".
            QString base = email.section(QLatin1Char('@'), 0, 0).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.]")));
            if (base.size() < 3)
                base = QStringLiteral("google_user");
            QString username = base;
            // Numbers a taken name from 2 upwards: with "sara" and "sara2" present the loop ends
            // at "sara3".
            for (int n = 2; scalar(db, QStringLiteral("SELECT 1 FROM users WHERE username=?"), {username}).isValid(); ++n)
                username = base + QString::number(n);
            sqlExec(db, QStringLiteral("INSERT INTO users(username, email, first_name, nickname, google_sub, created_at) VALUES(?,?,?,?,?,?)"),
                    {username, email, claims.value(QStringLiteral("given_name")).toString(), claims.value(QStringLiteral("name")).toString(), sub,
                     QDateTime::currentSecsSinceEpoch()});
            userId = scalar(db, QStringLiteral("SELECT id FROM users WHERE username=?"), {username});
        } else {
            sqlExec(db, QStringLiteral("UPDATE users SET google_sub=? WHERE id=?"), {sub, userId});
        }
        return loginResponse(userId.toInt(), c.req, QStringLiteral("با حساب گوگل وارد شدید"));
    });

    // Issues a six-digit code that stays valid for 300 seconds, five minutes. Codes are keyed by
    // phone, so asking again replaces the earlier code, its deadline and its count of wrong
    // attempts. The phone needs no account yet; /verify-otp creates one when necessary.
    route("POST", QStringLiteral("/send-otp"), Access::Anyone, [this](Ctx &c) {
        const QString phone = c.req.value(QStringLiteral("phone")).trimmed();
        if (!kPhone.match(phone).hasMatch())
            return fail(422, QStringLiteral("شماره موبایل معتبر نیست"));
        Service::Otp otp;
        otp.code = crypto::randomDigits(6);
        otp.expires = QDateTime::currentDateTimeUtc().addSecs(300);
        m_service.otps.insert(phone, otp);
        m_service.lastOtpPhone = phone;
        m_service.lastOtpCode = otp.code;
        m_service.log(QStringLiteral("OTP code for %1: %2").arg(phone, otp.code));
        return ok(QJsonValue::Undefined, QStringLiteral("کد تایید به شماره %1 پیامک شد").arg(phone));
    });

    // Redeems the code from /send-otp. The checks run from missing to expired to wrong, and
    // success removes the entry, so a code normally works once. The phone must be spelled as it
    // was in /send-otp because it is the lookup key.
    route("POST", QStringLiteral("/verify-otp"), Access::Anyone, [this](Ctx &c) {
        const QString phone = c.req.value(QStringLiteral("phone")).trimmed();
        const QString code = c.req.value(QStringLiteral("code")).trimmed();
        auto it = m_service.otps.find(phone);
        if (it == m_service.otps.end())
            return fail(422, QStringLiteral("ابتدا کد تایید را درخواست کنید"));
        // Expiry comes before the comparison, so a correct but late code is refused too. The entry
        // is erased, and the next try is told to request a code first.
        if (it->expires < QDateTime::currentDateTimeUtc()) {
            m_service.otps.erase(it);
            return fail(422, QStringLiteral("کد تایید منقضی شده است؛ دوباره درخواست کنید"));
        }
        if (it->code != code) {
            // Counts first, then compares: the wrong guess that brings attempts to 5 discards the
            // code and gets 429, while earlier ones get 422. After that even the right code fails
            // until a new one is requested.
            if (++it->attempts >= 5) {
                m_service.otps.erase(it);
                return fail(429, QStringLiteral("تعداد تلاش‌های ناموفق بیش از حد مجاز است؛ کد جدید درخواست کنید"));
            }
            return fail(422, QStringLiteral("کد تایید اشتباه است"));
        }
        // A full copy, since erase() invalidates the iterator. Putting it back after a refusal
        // restores the original deadline and attempt count, so the retry has only what is left of
        // the five minutes.
        const Service::Otp used = *it;
        m_service.otps.erase(it);
        QSqlDatabase db = m_service.catalogue.db();
        QVariant userId = scalar(db, QStringLiteral("SELECT id FROM users WHERE phone=?"), {phone});
        if (!userId.isValid()) {
            // First sign-in with an unseen phone creates the account. The name is "user" plus the
            // last seven digits: 09120000001 gives "user0000001".
            const QString username = QStringLiteral("user") + phone.right(7);
            sqlExec(db, QStringLiteral("INSERT INTO users(username, phone, created_at) VALUES(?,?,?)"),
                    {username, phone, QDateTime::currentSecsSinceEpoch()});
            userId = scalar(db, QStringLiteral("SELECT id FROM users WHERE phone=?"), {phone});
        }
        bool refused = false;
        HttpResponse response = loginResponse(userId.toInt(), c.req, QStringLiteral("با موفقیت وارد شدید"), &refused);
        // Refused at the device limit: the code serves the retry once a device is removed.
        if (refused)
            m_service.otps.insert(phone, used);
        return response;
    });

    // Creates an account and signs it in at once. Checks run in a fixed order and the first
    // failure is the one reported; the format of a name, email or phone is tested before the
    // database is asked whether it is taken.
    route("POST", QStringLiteral("/register"), Access::Anyone, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const QString email = c.req.value(QStringLiteral("email")).trimmed();
        const QString username = c.req.value(QStringLiteral("username")).trimmed();
        const QString password = c.req.value(QStringLiteral("password"));
        const QString again = c.req.value(QStringLiteral("re_password"));
        const QString phone = c.req.value(QStringLiteral("phone")).trimmed();
        if (!kUsername.match(username).hasMatch())
            return fail(422, QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر و فقط شامل حروف انگلیسی، عدد، نقطه و _ باشد"));
        // Ignores case, as /login does; otherwise "Sara" and "sara" could both exist and one login
        // name would match two rows.
        if (scalar(db, QStringLiteral("SELECT 1 FROM users WHERE username=? COLLATE NOCASE"), {username}).isValid())
            return fail(422, QStringLiteral("این نام کاربری قبلا ثبت شده است"));
        if (!kEmail.match(email).hasMatch())
            return fail(422, QStringLiteral("ایمیل معتبر نیست"));
        if (scalar(db, QStringLiteral("SELECT 1 FROM users WHERE email=? COLLATE NOCASE"), {email}).isValid())
            return fail(422, QStringLiteral("این ایمیل قبلا ثبت شده است"));
        if (password.size() < 8)
            return fail(422, QStringLiteral("رمز عبور باید حداقل ۸ کاراکتر باشد"));
        if (password != again)
            return fail(422, QStringLiteral("رمز عبور و تکرار آن یکسان نیستند"));
        // The phone is checked only when has() reports the field, so a registration without it
        // passes and leaves phone empty for the insert below.
        if (c.req.has(QStringLiteral("phone"))) {
            if (!kPhone.match(phone).hasMatch())
                return fail(422, QStringLiteral("شماره موبایل معتبر نیست"));
            if (scalar(db, QStringLiteral("SELECT 1 FROM users WHERE phone=?"), {phone}).isValid())
                return fail(422, QStringLiteral("این شماره موبایل قبلا ثبت شده است"));
        }
        // No phone is stored as NULL rather than an empty string, so lookups by phone cannot match
        // the row. The password is stored only as the result of hashPassword().
        sqlExec(db, QStringLiteral("INSERT INTO users(username, email, phone, password, created_at) VALUES(?,?,?,?,?)"),
                {username, email, phone.isEmpty() ? QVariant() : QVariant(phone), QString::fromLatin1(crypto::hashPassword(password)),
                 QDateTime::currentSecsSinceEpoch()});
        const int userId = scalar(db, QStringLiteral("SELECT id FROM users WHERE username=?"), {username}).toInt();
        const SignIn s = signIn(userId, c.req);
        return ok(QJsonObject{{QStringLiteral("api_key"), s.apiKey}}, QStringLiteral("ثبت نام با موفقیت انجام شد"));
    });

    route("POST", QStringLiteral("/forget"), Access::Anyone, [this](Ctx &c) {
        const QString email = c.req.value(QStringLiteral("email")).trimmed();
        if (!kEmail.match(email).hasMatch())
            return fail(422, QStringLiteral("ایمیل معتبر نیست"));
        if (!scalar(m_service.catalogue.db(), QStringLiteral("SELECT 1 FROM users WHERE email=? COLLATE NOCASE"), {email}).isValid())
            return fail(404, QStringLiteral("کاربری با این ایمیل پیدا نشد"));
        return ok(QJsonValue::Undefined, QStringLiteral("لینک بازیابی رمز عبور به ایمیل %1 ارسال شد").arg(email));
    });

    // Open to anyone, so a client whose key is missing or already deleted still gets a success
    // answer, and a pending session can remove itself. Only the caller's own session is deleted.
    route("GET", QStringLiteral("/logout"), Access::Anyone, [this](Ctx &c) {
        if (c.session)
            sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM sessions WHERE id=?"), {c.session.id});
        return ok(QJsonValue::Undefined, QStringLiteral("با موفقیت از حساب کاربری خارج شدید"));
    });

    route("GET", QStringLiteral("/user/data"), Access::Member, [this](Ctx &c) { return ok(userData(c.session.userId)); });

    // Overwrites all seven profile columns on each call, so a client has to send the whole profile
    // and not only the fields that changed. Blank email and phone are allowed here and clear the
    // stored value; anything else must pass the format and uniqueness checks.
    route("POST", QStringLiteral("/user/update_profile"), Access::Member, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const QString email = c.req.value(QStringLiteral("email")).trimmed();
        const QString phone = c.req.value(QStringLiteral("phone")).trimmed();
        if (!email.isEmpty() && !kEmail.match(email).hasMatch())
            return fail(422, QStringLiteral("ایمیل معتبر نیست"));
        // id<>? leaves the member's own row out; without it, saving the profile with an unchanged
        // email would be reported as already taken. The phone check below does the same.
        if (!email.isEmpty() && scalar(db, QStringLiteral("SELECT 1 FROM users WHERE email=? COLLATE NOCASE AND id<>?"), {email, c.session.userId}).isValid())
            return fail(422, QStringLiteral("این ایمیل قبلا ثبت شده است"));
        if (!phone.isEmpty() && !kPhone.match(phone).hasMatch())
            return fail(422, QStringLiteral("شماره موبایل معتبر نیست"));
        if (!phone.isEmpty() && scalar(db, QStringLiteral("SELECT 1 FROM users WHERE phone=? AND id<>?"), {phone, c.session.userId}).isValid())
            return fail(422, QStringLiteral("این شماره موبایل قبلا ثبت شده است"));
        if (c.req.value(QStringLiteral("description")).size() > 500)
            return fail(422, QStringLiteral("درباره من نباید بیشتر از ۵۰۰ کاراکتر باشد"));
        sqlExec(db, QStringLiteral("UPDATE users SET first_name=?, last_name=?, nickname=?, email=?, city=?, phone=?, description=? WHERE id=?"),
                {c.req.value(QStringLiteral("first_name")).trimmed(), c.req.value(QStringLiteral("last_name")).trimmed(),
                 c.req.value(QStringLiteral("nickname")).trimmed(), email.isEmpty() ? QVariant() : QVariant(email),
                 c.req.value(QStringLiteral("city")).trimmed(), phone.isEmpty() ? QVariant() : QVariant(phone),
                 c.req.value(QStringLiteral("description")).trimmed(), c.session.userId});
        return ok(QJsonValue::Undefined, QStringLiteral("اطلاعات حساب کاربری با موفقیت ویرایش شد"));
    });

    route("POST", QStringLiteral("/user/update_password"), Access::Member, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const QByteArray stored = scalar(db, QStringLiteral("SELECT password FROM users WHERE id=?"), {c.session.userId}).toByteArray();
        const QString password = c.req.value(QStringLiteral("password"));
        // The current password is asked for only when one is stored. Accounts created through
        // /verify-otp or /login-google are inserted without a password, so their owners can set a
        // first one here.
        if (!stored.isEmpty() && !crypto::checkPassword(c.req.value(QStringLiteral("current_password")), stored))
            return fail(422, QStringLiteral("رمز عبور فعلی اشتباه است"));
        if (password.size() < 8)
            return fail(422, QStringLiteral("رمز عبور جدید باید حداقل ۸ کاراکتر باشد"));
        if (password != c.req.value(QStringLiteral("re_password")))
            return fail(422, QStringLiteral("رمز عبور جدید و تکرار آن یکسان نیستند"));
        sqlExec(db, QStringLiteral("UPDATE users SET password=? WHERE id=?"), {QString::fromLatin1(crypto::hashPassword(password)), c.session.userId});
        return ok(QJsonValue::Undefined, QStringLiteral("رمز عبور با موفقیت تغییر کرد"));
    });

    // Decodes the upload and stores a re-encoded PNG, never the received bytes, so the saved file
    // is a picture whatever the client named it.
    route("POST", QStringLiteral("/user/update_avatar"), Access::Member, [this](Ctx &c) {
        if (!c.req.files.contains(QStringLiteral("avatar")))
            return fail(422, QStringLiteral("تصویر پروفایل را انتخاب کنید"));
        const FilePart file = c.req.files.value(QStringLiteral("avatar"));
        if (file.data.size() > 2 * 1024 * 1024)
            return fail(422, QStringLiteral("حجم تصویر نباید بیشتر از ۲ مگابایت باشد"));
        QBuffer buffer;
        buffer.setData(file.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        // Both tests matter: a null image means the data could not be decoded, while the list
        // shuts out other formats that the installed Qt plugins might read.
        if (image.isNull() || !(format == "png" || format == "jpeg" || format == "jpg" || format == "webp" || format == "gif"))
            return fail(422, QStringLiteral("فایل انتخاب شده تصویر معتبر نیست (png یا jpg)"));
        QDir(m_service.dataDir).mkpath(QStringLiteral("uploads"));
        // User id and millisecond time make a fresh name, so a new avatar also gets a new URL and
        // does not overwrite the previous file.
        const QString name = QStringLiteral("avatar-%1-%2.png").arg(c.session.userId).arg(QDateTime::currentMSecsSinceEpoch());
        // Expanding keeps the proportions and makes the shorter side 256 without cropping:
        // 1000x500 becomes 512x256. Smaller pictures are enlarged the same way.
        image.scaled(256, 256, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
            .save(QDir(m_service.dataDir).filePath(QStringLiteral("uploads/") + name), "PNG");
        const QString url = QStringLiteral("@MEDIA@/img/uploads/") + name;
        sqlExec(m_service.catalogue.db(), QStringLiteral("UPDATE users SET avatar=? WHERE id=?"), {url, c.session.userId});
        return ok(QJsonObject{{QStringLiteral("url"), url}}, QStringLiteral("تصویر پروفایل با موفقیت تغییر کرد"));
    });

    // Lists the active sessions only. Pending callers are admitted so that someone stopped at the
    // limit can choose a device to sign out; for them is_current is false in each row, as their
    // own session is not listed.
    route("GET", QStringLiteral("/devices"), Access::MemberOrPending, [this](Ctx &c) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        // The order is part of the interface: DELETE /devices/N takes a position in this list, so
        // both queries need the same filter and the same sort. The id settles ties between
        // sessions created in the same second.
        q.prepare(QStringLiteral("SELECT id, device_name, device_type FROM sessions WHERE user_id=? AND state='active' ORDER BY created_at, id"));
        q.addBindValue(c.session.userId);
        q.exec();
        while (q.next())
            list.append(QJsonObject{{QStringLiteral("name"), q.value(1).toString()},
                                    {QStringLiteral("type"), q.value(2).toString()},
                                    {QStringLiteral("is_current"), q.value(0).toInt() == c.session.id}});
        return ok(list);
    });

    // N is a zero-based position in the /devices list, or -1 for all. Removing a device shifts
    // those after it: delete 0 of three and the former 1 becomes 0, so a client should reload the
    // list between calls. A pending session is not promoted here; the client signs in again.
    route("DELETE", QStringLiteral("/devices/(-?\\d+)"), Access::MemberOrPending, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const int position = c.args[0].toInt();
        if (position == -1) {
            // Also deletes the caller's own session when it is pending; other pending sessions of
            // the account stay.
            sqlExec(db, QStringLiteral("DELETE FROM sessions WHERE user_id=? AND (state='active' OR id=?)"), {c.session.userId, c.session.id});
            return ok(QJsonValue::Undefined, QStringLiteral("از همه دستگاه‌ها خارج شدید"));
        }
        const QList<int> sessions = ids(db, QStringLiteral("SELECT id FROM sessions WHERE user_id=? AND state='active' ORDER BY created_at, id"),
                                        {c.session.userId});
        if (position < 0 || position >= sessions.size())
            return fail(404, QStringLiteral("دستگاه مورد نظر پیدا نشد"));
        sqlExec(db, QStringLiteral("DELETE FROM sessions WHERE id=?"), {sessions[position]});
        return ok(QJsonValue::Undefined, QStringLiteral("دستگاه با موفقیت حذف شد"));
    });

    route("GET", QStringLiteral("/dashboard"), Access::Member, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const int uid = c.session.userId;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vip_start, vip_until, created_at FROM users WHERE id=?"));
        q.addBindValue(uid);
        q.exec();
        q.next();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 start = q.value(0).toLongLong();
        const qint64 until = q.value(1).toLongLong();
        const qint64 left = qMax<qint64>(0, until - now);
        // Each statement passed here needs exactly one placeholder, which receives the user id. An
        // account with no rows counts as 0.
        auto count = [&](const QString &sql) { return scalar(db, sql, {uid}).toInt(); };
        auto statusCount = [&](const char *status) {
            return scalar(db, QStringLiteral("SELECT COUNT(*) FROM watch_status WHERE user_id=? AND status=?"), {uid, QString::fromLatin1(status)}).toInt();
        };
        const QJsonObject user = userData(uid);
        // With 12 days left of 30, vip_time is the string "1036800" and vip_time_percentage is
        // 40.0. Without a running membership they are "0" and 0.0, and the end date is empty.
        return ok(QJsonObject{
            {QStringLiteral("special_domain"), m_service.linkBase()},
            {QStringLiteral("avatar"), user.value(QStringLiteral("avatar"))},
            {QStringLiteral("vip_time"), QString::number(left)},
            {QStringLiteral("vip_time_percentage"), until > start && left > 0 ? double(left) * 100.0 / double(until - start) : 0.0},
            {QStringLiteral("vip_end_date"), until > now ? texts::jalaliDate(QDateTime::fromSecsSinceEpoch(until).date()) : QString()},
            {QStringLiteral("registered_at"), texts::jalaliDate(QDateTime::fromSecsSinceEpoch(q.value(2).toLongLong()).date())},
            {QStringLiteral("requests_count"), count(QStringLiteral("SELECT COUNT(*) FROM requests WHERE user_id=?"))},
            {QStringLiteral("lists_count"), count(QStringLiteral("SELECT COUNT(*) FROM lists WHERE user_id=?"))},
            {QStringLiteral("comments_count"), count(QStringLiteral("SELECT COUNT(*) FROM comments WHERE user_id=?"))},
            {QStringLiteral("favorites_count"), count(QStringLiteral("SELECT COUNT(*) FROM watchlist WHERE user_id=?"))},
            {QStringLiteral("watching_count"), statusCount("watching")},
            {QStringLiteral("not_watched_count"), statusCount("not_watched")},
            {QStringLiteral("watched_count"), statusCount("watched")},
            {QStringLiteral("devices_count"), count(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id=? AND state='active'"))},
        });
    });

    // Shared body of /play_status and /recently_viewed, newest first. unfinishedOnly drops what
    // has been watched to 95 percent or more: with duration 7200 a position of 6839 is listed and
    // 6840 is not. A row with duration 0 is left out too, since /save-play-status-data stores no
    // position below 0.
    auto playStatusPage = [this](int userId, int page, bool unfinishedOnly) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT post_id, position, duration FROM play_status WHERE user_id=?%1 ORDER BY updated_at DESC LIMIT ? OFFSET ?")
                      .arg(unfinishedOnly ? QStringLiteral(" AND position < duration * 0.95") : QString()));
        q.addBindValue(userId);
        q.addBindValue(kPageSize);
        q.addBindValue((page - 1) * kPageSize);
        q.exec();
        // Rows whose post the catalogue does not know are skipped after the LIMIT, so a page can
        // hold fewer than 20 items and still not be the last.
        while (q.next())
            if (const PostRow *p = m_service.catalogue.post(q.value(0).toInt()))
                list.append(playStatusItem(*p, q.value(1).toLongLong(), q.value(2).toLongLong()));
        return list;
    };
    // The helper is captured by value because it is local to addAccountRoutes(), while the stored
    // handler is called long after that function has returned.
    route("GET", QStringLiteral("/play_status"), Access::Member, [this, playStatusPage](Ctx &c) {
        return ok(playStatusPage(c.session.userId, pageOf(c.req), true));
    });
    route("GET", QStringLiteral("/recently_viewed"), Access::Member, [this, playStatusPage](Ctx &c) {
        return ok(playStatusPage(c.session.userId, pageOf(c.req), false));
    });
    route("DELETE", QStringLiteral("/recently_viewed/(\\d+)/delete"), Access::Member, [this](Ctx &c) {
        const int postId = c.args[0].toInt();
        if (postId == 0)
            sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM play_status WHERE user_id=?"), {c.session.userId});
        else
            sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM play_status WHERE user_id=? AND post_id=?"), {c.session.userId, postId});
        return ok(QJsonValue::Undefined, postId == 0 ? QStringLiteral("تاریخچه تماشا پاک شد") : QStringLiteral("از تاریخچه تماشا حذف شد"));
    });
    // Stores how far a post has been watched. Text that is not a number reads as 0 for season,
    // episode, position and duration, so only negative times are refused; the post has to exist in
    // the catalogue.
    route("POST", QStringLiteral("/save-play-status-data"), Access::Member, [this](Ctx &c) {
        const int postId = intArg(c.req.value(QStringLiteral("post_id")));
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        const qint64 current = c.req.value(QStringLiteral("current_time")).toLongLong();
        const qint64 duration = c.req.value(QStringLiteral("duration")).toLongLong();
        if (current < 0 || duration < 0)
            return fail(422, QStringLiteral("زمان تماشا معتبر نیست"));
        // REPLACE lets a later save overwrite the row with the same key. The values have no column
        // names, so their order has to follow the table definition.
        sqlExec(m_service.catalogue.db(), QStringLiteral("INSERT OR REPLACE INTO play_status VALUES(?,?,?,?,?,?,?)"),
                {c.session.userId, postId, intArg(c.req.value(QStringLiteral("season_id"))), intArg(c.req.value(QStringLiteral("episode_id"))),
                 current, duration, QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonValue::Undefined, QStringLiteral("وضعیت پخش ذخیره شد"));
    });

    // Lets a signed-in member admit a television by its code. No key for the television is
    // returned to the caller: api_key is empty in both answers, and the sign-in itself is left to
    // the socket channel's confirm().
    route("POST", QStringLiteral("/tv-remote-login"), Access::Member, [this](Ctx &c) {
        QString code = c.req.value(QStringLiteral("token")).trimmed();
        // Accepts a bare code or a whole link and keeps the last non-empty piece, so "tv/ab12/"
        // gives "ab12", which toUpper() below makes "AB12".
        const QStringList pieces = code.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            code = pieces.last();
        QSqlDatabase db = m_service.catalogue.db();
        const int active = scalar(db, QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id=? AND state='active'"), {c.session.userId}).toInt();
        const int limit = scalar(db, QStringLiteral("SELECT max_devices FROM users WHERE id=?"), {c.session.userId}).toInt();
        if (code.isEmpty() || !m_service.socket)
            return fail(422, QStringLiteral("کد ورود تلویزیون را وارد کنید"));
        // A full account is turned away before confirm() is called. As in loginResponse(), this is
        // an ok() answer with device_limit true, not a failure.
        if (active >= limit)
            return ok(QJsonObject{{QStringLiteral("api_key"), QString()}, {QStringLiteral("device_limit"), true}},
                      QStringLiteral("تعداد دستگاه‌های فعال این حساب به حداکثر رسیده است"));
        if (!m_service.socket->confirm(code.toUpper(), c.session.userId))
            return fail(422, QStringLiteral("کد وارد شده معتبر نیست یا منقضی شده است"));
        return ok(QJsonObject{{QStringLiteral("api_key"), QString()}, {QStringLiteral("device_limit"), false}},
                  QStringLiteral("دستگاه با موفقیت وارد حساب شما شد"));
    });

    route("GET", QStringLiteral("/request"), Access::Member, [this](Ctx &c) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT id, title, post_id, status, message, created_at FROM requests WHERE user_id=? ORDER BY created_at DESC, id DESC"));
        q.addBindValue(c.session.userId);
        q.exec();
        while (q.next())
            list.append(QJsonObject{{QStringLiteral("ID"), QString::number(q.value(0).toInt())},
                                    {QStringLiteral("title"), q.value(1).toString()},
                                    {QStringLiteral("post_id"), q.value(2).toString()},
                                    {QStringLiteral("status"), q.value(3).toString()},
                                    {QStringLiteral("message"), q.value(4).toString()},
                                    {QStringLiteral("created_at"), texts::jalaliDate(QDateTime::fromSecsSinceEpoch(q.value(5).toLongLong()).date())}});
        return ok(list);
    });
    route("POST", QStringLiteral("/request"), Access::Member, [this](Ctx &c) {
        const QString title = c.req.value(QStringLiteral("title")).trimmed();
        const QString release = c.req.value(QStringLiteral("release")).trimmed();
        const QString type = c.req.value(QStringLiteral("type")).trimmed();
        if (type.isEmpty())
            return fail(422, QStringLiteral("نوع درخواست را انتخاب کنید"));
        if (title.isEmpty())
            return fail(422, QStringLiteral("عنوان را وارد کنید"));
        if (!QRegularExpression(QStringLiteral("^(19|20)[0-9]{2}$")).match(release).hasMatch())
            return fail(422, QStringLiteral("سال انتشار معتبر نیست"));
        sqlExec(m_service.catalogue.db(),
                QStringLiteral("INSERT INTO requests(user_id, title, release, type, status, message, post_id, created_at) VALUES(?,?,?,?,?,?,?,?)"),
                {c.session.userId, title, release, type, QStringLiteral("در انتظار بررسی"), QString(), QString(), QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonValue::Undefined, QStringLiteral("درخواست شما ثبت شد"));
    });

    // Personal lists.
    auto ownList = [this](const Ctx &c, int id) {
        // An unknown list gives an invalid value that reads as 0, and a signed-in user id is above
        // 0, so missing and foreign lists both come out as false and get the same 404 from the
        // handlers.
        return scalar(m_service.catalogue.db(), QStringLiteral("SELECT user_id FROM lists WHERE id=?"), {id}).toInt() == c.session.userId;
    };
    route("GET", QStringLiteral("/lists"), Access::Member, [this](Ctx &c) {
        QJsonArray list;
        for (int id : ids(m_service.catalogue.db(), QStringLiteral("SELECT id FROM lists WHERE user_id=? ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
                          {c.session.userId, kPageSize, (pageOf(c.req) - 1) * kPageSize}))
            list.append(userListJson(id));
        return ok(list);
    });
    route("POST", QStringLiteral("/lists/create"), Access::Member, [this](Ctx &c) {
        const QString title = c.req.value(QStringLiteral("title")).trimmed();
        if (title.isEmpty())
            return fail(422, QStringLiteral("عنوان لیست را وارد کنید"));
        if (title.size() > 100)
            return fail(422, QStringLiteral("عنوان لیست نباید بیشتر از ۱۰۰ کاراکتر باشد"));
        sqlExec(m_service.catalogue.db(), QStringLiteral("INSERT INTO lists(user_id, title, content, created_at) VALUES(?,?,?,?)"),
                {c.session.userId, title, c.req.value(QStringLiteral("content")).trimmed(), QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonValue::Undefined, QStringLiteral("لیست با موفقیت ساخته شد"));
    });
    route("PUT", QStringLiteral("/lists/(\\d+)/update"), Access::Member, [this, ownList](Ctx &c) {
        const int id = c.args[0].toInt();
        if (!ownList(c, id))
            return fail(404, QStringLiteral("لیست مورد نظر پیدا نشد"));
        const QString title = c.req.value(QStringLiteral("title")).trimmed();
        if (title.isEmpty())
            return fail(422, QStringLiteral("عنوان لیست را وارد کنید"));
        sqlExec(m_service.catalogue.db(), QStringLiteral("UPDATE lists SET title=?, content=? WHERE id=?"),
                {title, c.req.value(QStringLiteral("content")).trimmed(), id});
        return ok(QJsonValue::Undefined, QStringLiteral("لیست با موفقیت ویرایش شد"));
    });
    route("DELETE", QStringLiteral("/lists/(\\d+)/delete"), Access::Member, [this, ownList](Ctx &c) {
        const int id = c.args[0].toInt();
        if (!ownList(c, id))
            return fail(404, QStringLiteral("لیست مورد نظر پیدا نشد"));
        // Items go first: if the second statement failed, an empty list would remain rather than
        // items pointing to a list that is gone.
        sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM list_items WHERE list_id=?"), {id});
        sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM lists WHERE id=?"), {id});
        return ok(QJsonValue::Undefined, QStringLiteral("لیست حذف شد"));
    });
    // One handler for two actions; the second captured group tells which. Adding needs the post to
    // be absent (409 otherwise) and removing needs it to be present (404 otherwise), so a repeated
    // request is reported instead of passing silently.
    route("PUT", QStringLiteral("/lists/(\\d+)/(add_post|remove_post)"), Access::Member, [this, ownList](Ctx &c) {
        const int id = c.args[0].toInt();
        if (!ownList(c, id))
            return fail(404, QStringLiteral("لیست مورد نظر پیدا نشد"));
        const int postId = intArg(c.req.value(QStringLiteral("post_id")));
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        QSqlDatabase db = m_service.catalogue.db();
        const bool present = scalar(db, QStringLiteral("SELECT 1 FROM list_items WHERE list_id=? AND post_id=?"), {id, postId}).isValid();
        if (c.args[1] == QLatin1String("add_post")) {
            if (present)
                return fail(409, QStringLiteral("این عنوان قبلا به لیست اضافه شده است"));
            sqlExec(db, QStringLiteral("INSERT INTO list_items VALUES(?,?,?)"), {id, postId, QDateTime::currentSecsSinceEpoch()});
            return ok(QJsonValue::Undefined, QStringLiteral("به لیست اضافه شد"));
        }
        if (!present)
            return fail(404, QStringLiteral("این عنوان در لیست نیست"));
        sqlExec(db, QStringLiteral("DELETE FROM list_items WHERE list_id=? AND post_id=?"), {id, postId});
        return ok(QJsonValue::Undefined, QStringLiteral("از لیست حذف شد"));
    });
    route("GET", QStringLiteral("/lists/(\\d+)/posts"), Access::Member, [this](Ctx &c) {
        const int id = c.args[0].toInt();
        if (!scalar(m_service.catalogue.db(), QStringLiteral("SELECT 1 FROM lists WHERE id=?"), {id}).isValid())
            return fail(404, QStringLiteral("لیست مورد نظر پیدا نشد"));
        QList<const PostRow *> posts;
        for (int postId : ids(m_service.catalogue.db(), QStringLiteral("SELECT post_id FROM list_items WHERE list_id=? ORDER BY created_at DESC LIMIT ? OFFSET ?"),
                              {id, kPageSize, (pageOf(c.req) - 1) * kPageSize}))
            if (const PostRow *p = m_service.catalogue.post(postId))
                posts.append(p);
        return ok(m_service.catalogue.cards(posts));
    });

    // Watchlist and watch-status shelves.
    route("POST", QStringLiteral("/watchlist/(\\d+)/(add|remove)"), Access::Member, [this](Ctx &c) {
        const int postId = c.args[0].toInt();
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        // Unlike in a personal list, repeating an action is not reported as an error: adding again
        // goes through INSERT OR REPLACE, and removing a post that is not there deletes no row and
        // still answers with success.
        if (c.args[1] == QLatin1String("add")) {
            sqlExec(m_service.catalogue.db(), QStringLiteral("INSERT OR REPLACE INTO watchlist VALUES(?,?,?)"),
                    {c.session.userId, postId, QDateTime::currentSecsSinceEpoch()});
            return ok(QJsonValue::Undefined, QStringLiteral("به علاقه‌مندی‌ها اضافه شد"));
        }
        sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM watchlist WHERE user_id=? AND post_id=?"), {c.session.userId, postId});
        return ok(QJsonValue::Undefined, QStringLiteral("از علاقه‌مندی‌ها حذف شد"));
    });
    route("GET", QStringLiteral("/watchlist/list"), Access::Member, [this](Ctx &c) {
        QList<const PostRow *> posts;
        for (int id : ids(m_service.catalogue.db(), QStringLiteral("SELECT post_id FROM watchlist WHERE user_id=? ORDER BY created_at DESC LIMIT ? OFFSET ?"),
                          {c.session.userId, kPageSize, (pageOf(c.req) - 1) * kPageSize}))
            if (const PostRow *p = m_service.catalogue.post(id))
                posts.append(p);
        return ok(m_service.catalogue.cards(posts));
    });
    // Puts a post on one of the status shelves that /watch_status_posts reads. Season and episode
    // are optional and become 0.
    route("POST", QStringLiteral("/post/(\\d+)/save-watch-status"), Access::Member, [this](Ctx &c) {
        const int postId = c.args[0].toInt();
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        const QString status = c.req.value(QStringLiteral("watch_status")).trimmed();
        if (!kStatusKeys.contains(status))
            return fail(422, QStringLiteral("وضعیت تماشا معتبر نیست"));
        sqlExec(m_service.catalogue.db(), QStringLiteral("INSERT OR REPLACE INTO watch_status VALUES(?,?,?,?,?,?)"),
                {c.session.userId, postId, status, intArg(c.req.value(QStringLiteral("season_id"))),
                 intArg(c.req.value(QStringLiteral("episode_id"))), QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonValue::Undefined, QStringLiteral("وضعیت تماشا ذخیره شد"));
    });
    route("GET", QStringLiteral("/watch_status_posts/([a-z_]+)"), Access::Member, [this](Ctx &c) {
        // The pattern admits any lowercase word, so this check is what limits the path to the
        // three known shelves; others get 404.
        if (!kStatusKeys.contains(c.args[0]))
            return fail(404, QStringLiteral("وضعیت تماشا معتبر نیست"));
        QList<const PostRow *> posts;
        for (int id : ids(m_service.catalogue.db(),
                          QStringLiteral("SELECT post_id FROM watch_status WHERE user_id=? AND status=? ORDER BY updated_at DESC LIMIT ? OFFSET ?"),
                          {c.session.userId, c.args[0], kPageSize, (pageOf(c.req) - 1) * kPageSize}))
            if (const PostRow *p = m_service.catalogue.post(id))
                posts.append(p);
        return ok(m_service.catalogue.cards(posts));
    });
    route("DELETE", QStringLiteral("/watch_status_posts/([a-z_]+)/(\\d+)/delete"), Access::Member, [this](Ctx &c) {
        if (!kStatusKeys.contains(c.args[0]))
            return fail(404, QStringLiteral("وضعیت تماشا معتبر نیست"));
        // The status is part of the condition, so a request made from an outdated shelf does not
        // remove a post that has since moved to another one; it deletes nothing and still answers
        // with success.
        sqlExec(m_service.catalogue.db(), QStringLiteral("DELETE FROM watch_status WHERE user_id=? AND status=? AND post_id=?"),
                {c.session.userId, c.args[0], c.args[1].toInt()});
        return ok(QJsonValue::Undefined, QStringLiteral("از فهرست حذف شد"));
    });
}
