/*
 * Matches each request under /api/ to a route, checks who is calling and runs the route's handler.
 * The constructor fills the route table through the three add functions; handle() then searches it
 * in that order, resolves the bearer key to a session and applies the route's access level before
 * calling the handler. Sessions live in the database: signIn() inserts them as active or pending,
 * session() finds them again by key, and loginResponse() wraps a new one in the answer sent to the
 * client.
 */
#include "api.h"

#include "crypto.h"
#include "demo_service.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

// Pages count from 1: a missing, non-numeric, zero or negative value gives page 1.
int pageOf(const HttpRequest &request)
{
    return qMax(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
}

int intArg(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

Api::Api(Service &service)
    : m_service(service)
{
    addCatalogueRoutes();
    addAccountRoutes();
    addSupportRoutes();
}

// Anchoring makes the pattern match the whole path, so "/lists" does not also catch
// "/lists/5/posts".
void Api::route(const char *method, const QString &pattern, Access access, Fn fn)
{
    m_routes.append(Route{QByteArray(method), QRegularExpression(QRegularExpression::anchoredPattern(pattern)), access, std::move(fn)});
}

// A missing header, another scheme, an empty key or an unknown key yields a default Session, which
// tests false. A key that is found also gets its last_seen time updated.
Api::Session Api::session(const HttpRequest &request)
{
    const QByteArray header = request.header("velmora-api-key");
    if (!header.startsWith("Bearer "))
        return {};
    const QString key = QString::fromUtf8(header.mid(7).trimmed());
    if (key.isEmpty())
        return {};
    QSqlQuery q(m_service.catalogue.db());
    q.prepare(QStringLiteral("SELECT id, user_id, state FROM sessions WHERE api_key=?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return {};
    Session s;
    s.id = q.value(0).toInt();
    s.userId = q.value(1).toInt();
    s.pending = q.value(2).toString() == QLatin1String("pending");
    sqlExec(m_service.catalogue.db(), QStringLiteral("UPDATE sessions SET last_seen=? WHERE id=?"),
            {QDateTime::currentSecsSinceEpoch(), s.id});
    return s;
}

HttpResponse Api::handle(HttpRequest &request)
{
    QString path = request.path;
    if (!path.startsWith(QLatin1String("/api/")))
        return fail(404, QStringLiteral("آدرس درخواستی پیدا نشد"));
    // Drops "/api" but keeps the slash after it: "/api/lists/" becomes "/lists/", then "/lists".
    path = path.mid(4);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
    // Form-based clients tunnel PUT and DELETE through POST.
    if (method == "POST") {
        const QString tunnel = request.value(QStringLiteral("_method")).toUpper();
        if (tunnel == QLatin1String("PUT") || tunnel == QLatin1String("DELETE"))
            method = tunnel.toLatin1();
    }
    // Remembers that some pattern fitted, which separates 405 (known path, other method) from 404.
    // The search goes on after a method mismatch because one path can have a route per method, as
    // /request has.
    bool pathKnown = false;
    for (const Route &r : m_routes) {
        const auto match = r.pattern.match(path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        if (r.method != method)
            continue;
        // The first captured text is the whole match; dropping it makes args[0] the first group of
        // the pattern.
        Ctx ctx{request, match.capturedTexts().mid(1), session(request)};
        if (r.access != Access::Anyone) {
            if (!ctx.session)
                return fail(401, QStringLiteral("برای استفاده از این بخش ابتدا وارد حساب کاربری خود شوید"));
            if (ctx.session.pending && r.access != Access::MemberOrPending)
                return fail(403, QStringLiteral("تعداد دستگاه‌های فعال شما به حداکثر رسیده است؛ ابتدا از یکی از دستگاه‌ها خارج شوید"));
        }
        return r.fn(ctx);
    }
    if (pathKnown)
        return fail(405, QStringLiteral("این نوع درخواست برای این آدرس پشتیبانی نمی‌شود"));
    return fail(404, QStringLiteral("آدرس درخواستی پیدا نشد"));
}

QJsonObject Api::vipInfo(int userId)
{
    QSqlQuery q(m_service.catalogue.db());
    q.prepare(QStringLiteral("SELECT vip_start, vip_until FROM users WHERE id=?"));
    q.addBindValue(userId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!q.exec() || !q.next() || q.value(1).toLongLong() <= now)
        return QJsonObject{{QStringLiteral("have_vip"), false}, {QStringLiteral("days"), 0}, {QStringLiteral("percentage"), 0}};
    const qint64 start = q.value(0).toLongLong();
    const qint64 until = q.value(1).toLongLong();
    const qint64 left = until - now;
    // Share of the period still left, in whole percent: 12 days left of 30 gives 40. A period
    // without a positive length counts as 100, which also avoids dividing by zero.
    const int percentage = until > start ? int(qBound<qint64>(0LL, left * 100 / (until - start), 100LL)) : 100;
    return QJsonObject{{QStringLiteral("have_vip"), true}, {QStringLiteral("days"), int(left / 86400)}, {QStringLiteral("percentage"), percentage}};
}

QJsonObject Api::userData(int userId)
{
    QSqlQuery q(m_service.catalogue.db());
    q.prepare(QStringLiteral("SELECT username, email, first_name, last_name, nickname, phone, city, description, avatar FROM users WHERE id=?"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next())
        return {};
    const QString avatar = q.value(8).toString();
    return QJsonObject{
        {QStringLiteral("avatar"), avatar.isEmpty() ? QStringLiteral("@MEDIA@/img/avatar/user/%1.png").arg(userId) : avatar},
        {QStringLiteral("username"), q.value(0).toString()},
        {QStringLiteral("email"), q.value(1).toString()},
        {QStringLiteral("first_name"), q.value(2).toString()},
        {QStringLiteral("last_name"), q.value(3).toString()},
        {QStringLiteral("nickname"), q.value(4).toString()},
        {QStringLiteral("phone"), q.value(5).toString()},
        {QStringLiteral("city"), q.value(6).toString()},
        {QStringLiteral("description"), q.value(7).toString()},
        {QStringLiteral("vip_info"), vipInfo(userId)},
    };
}

// Creates a session for an already authenticated user; the caller must have checked the
// credentials. Only active sessions count towards max_devices: with a limit of 2 and 2 active, the
// new one is stored as pending but still receives a key, which opens just the routes marked
// MemberOrPending or Anyone.
Api::SignIn Api::signIn(int userId, const HttpRequest &request)
{
    QSqlDatabase db = m_service.catalogue.db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM sessions WHERE user_id=? AND state='active'), max_devices FROM users WHERE id=?"));
    q.addBindValue(userId);
    q.addBindValue(userId);
    q.exec();
    q.next();
    const int active = q.value(0).toInt();
    const int limit = q.value(1).toInt();
    SignIn result;
    result.apiKey = QString::fromLatin1(crypto::randomToken(30));
    result.deviceLimit = active >= limit;
    const QString model = request.value(QStringLiteral("device_model")).trimmed();
    const QString version = request.value(QStringLiteral("android_version")).trimmed();
    QString name = model.isEmpty() ? QStringLiteral("دستگاه ناشناس") : model;
    if (!version.isEmpty())
        name += QStringLiteral(" ") + version;
    const QString type = request.header("velmora-desktop").isEmpty() ? QStringLiteral("android") : QStringLiteral("desktop");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    sqlExec(db, QStringLiteral("INSERT INTO sessions(user_id, api_key, device_name, device_type, state, created_at, last_seen) VALUES(?,?,?,?,?,?,?)"),
            {userId, result.apiKey, name, type, result.deviceLimit ? QStringLiteral("pending") : QStringLiteral("active"), now, now});
    return result;
}

// Reaching the device limit is still answered with ok(), a key and device_limit true, so callers
// that must undo something, such as a used-up token, need the deviceLimit output.
HttpResponse Api::loginResponse(int userId, const HttpRequest &request, const QString &message, bool *deviceLimit)
{
    const SignIn s = signIn(userId, request);
    if (deviceLimit)
        *deviceLimit = s.deviceLimit;
    return ok(QJsonObject{{QStringLiteral("api_key"), s.apiKey}, {QStringLiteral("device_limit"), s.deviceLimit}},
              s.deviceLimit ? QStringLiteral("تعداد دستگاه‌های فعال این حساب به حداکثر رسیده است") : message);
}
