// Notifications, subscription and payment, reports and support tickets.
#include "api.h"

#include "crypto.h"
#include "demo_service.h"
#include "texts.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Used both as the LIMIT and as the step of the OFFSET in the notification query, so the two can't
// drift apart: page 1 skips 0 rows and page 3 skips 20.
constexpr int kNotificationPage = 10;

// Takes a whole-number percentage off a price. price * percent is computed as an int before the
// division, so that product has to fit in an int.
int discounted(int price, int percent)
{
    // The integer division drops the fraction of the discount, not of the price, so a remainder
    // favours the higher price: 999 at 15 percent gives 14985 / 100 = 149 off, leaving 850.
    return price - price * percent / 100;
}

} // namespace

// Builds the summary used by both the list and the detail route. It looks the ticket up by id
// alone and doesn't check who owns it, so callers must settle that first: the list selects ids by
// user, the detail route calls ownTicket. An unknown id or a failed query gives an empty object.
QJsonObject Api::ticketJson(int id)
{
    QSqlQuery q(m_service.catalogue.db());
    q.prepare(QStringLiteral("SELECT id, title, department, status_name, created_at, updated_at FROM tickets WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {};
    // ID and department are sent as strings although they are read as integers. The two times are
    // stored as epoch seconds and turned into display text here.
    return QJsonObject{
        {QStringLiteral("ID"), QString::number(q.value(0).toInt())},
        {QStringLiteral("title"), q.value(1).toString()},
        {QStringLiteral("department"), QString::number(q.value(2).toInt())},
        {QStringLiteral("status_name"), q.value(3).toString()},
        {QStringLiteral("created_at"), texts::jalaliDateTime(QDateTime::fromSecsSinceEpoch(q.value(4).toLongLong()))},
        {QStringLiteral("updated_at"), texts::jalaliDateTime(QDateTime::fromSecsSinceEpoch(q.value(5).toLongLong()))},
    };
}

void Api::addSupportRoutes()
{
    route("GET", QStringLiteral("/notification"), Access::Anyone, [this](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        // A missing session and a pending one both count as user 0. For that user no notification
        // is reported as new and no read is recorded.
        const int uid = c.session && !c.session.pending ? c.session.userId : 0;
        QSqlQuery q(db);
        // The user id is bound twice: first for the EXISTS column, which tells whether this user
        // has read the row, then for the filter that adds the user's own rows to those addressed
        // to nobody in particular (NULL). Sorting by id after created_at keeps the paging order
        // fixed when times are equal.
        q.prepare(QStringLiteral("SELECT n.id, n.title, n.content, n.created_at, EXISTS(SELECT 1 FROM notification_reads r WHERE r.user_id=? AND"
                                 " r.notification_id=n.id) FROM notifications n WHERE n.user_id IS NULL OR n.user_id=? ORDER BY n.created_at DESC, n.id DESC"
                                 " LIMIT ? OFFSET ?"));
        q.addBindValue(uid);
        q.addBindValue(uid);
        q.addBindValue(kNotificationPage);
        q.addBindValue((pageOf(c.req) - 1) * kNotificationPage);
        q.exec();
        QJsonArray list;
        // Taken once, so all ages on the page are measured from the same moment.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<int> seen;
        while (q.next()) {
            // Dividing by 60.0 keeps the fraction: a notification 90 seconds old gives 1.5.
            const double minutes = double(now - q.value(3).toLongLong()) / 60.0;
            list.append(QJsonObject{{QStringLiteral("title"), q.value(1).toString()},
                                    {QStringLiteral("content"), q.value(2).toString()},
                                    {QStringLiteral("diff_time"), minutes},
                                    {QStringLiteral("is_new"), uid > 0 && !q.value(4).toBool()}});
            // Ids are only collected here and written after the loop, so is_new shows the state
            // before this request and the inserts don't run while the SELECT is still being
            // stepped through.
            seen.append(q.value(0).toInt());
        }
        // Reading a page marks its notifications as seen.
        for (int id : seen)
            if (uid > 0)
                sqlExec(db, QStringLiteral("INSERT OR IGNORE INTO notification_reads VALUES(?,?)"), {uid, id});
        return ok(list);
    });

    // Sends price and discount_price side by side without choosing between them; the choice is
    // made in discountPrices and create_payment. The id is a number here, while the number of days
    // goes out as a string under "time".
    route("GET", QStringLiteral("/subscription/plans"), Access::Anyone, [this](Ctx &) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.exec(QStringLiteral("SELECT id, name, price, discount_price, days, is_default FROM plans ORDER BY id"));
        while (q.next())
            list.append(QJsonObject{{QStringLiteral("id"), q.value(0).toInt()},
                                    {QStringLiteral("name"), q.value(1).toString()},
                                    {QStringLiteral("price"), q.value(2).toInt()},
                                    {QStringLiteral("discount_price"), q.value(3).toInt()},
                                    {QStringLiteral("icon_url"), QStringLiteral("@MEDIA@/img/plan/%1.png").arg(q.value(0).toInt())},
                                    {QStringLiteral("time"), QString::number(q.value(4).toInt())},
                                    {QStringLiteral("is_default"), q.value(5).toBool()}});
        return ok(list);
    });

    // Icons are found by slug here, not by id as for plans, so renaming a slug also changes the
    // icon path. The slug is also what create_payment expects in its gateway field.
    route("GET", QStringLiteral("/subscription/gateways"), Access::Member, [this](Ctx &) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.exec(QStringLiteral("SELECT id, slug, name, type FROM gateways ORDER BY id"));
        while (q.next())
            list.append(QJsonObject{{QStringLiteral("id"), QString::number(q.value(0).toInt())},
                                    {QStringLiteral("slug"), q.value(1).toString()},
                                    {QStringLiteral("name"), q.value(2).toString()},
                                    {QStringLiteral("icon"), QStringLiteral("@MEDIA@/img/gateway/%1.png").arg(q.value(1).toString())},
                                    {QStringLiteral("type"), q.value(3).toString()}});
        return ok(list);
    });

    // Prices of every plan under a code; the code's plan list, when not empty, limits it.
    auto discountPrices = [this](const QString &code, QJsonArray &out) {
        QSqlDatabase db = m_service.catalogue.db();
        QSqlQuery d(db);
        // NOCASE lets a code match whatever the case of its ASCII letters.
        d.prepare(QStringLiteral("SELECT percent, plan_ids FROM discounts WHERE code=? COLLATE NOCASE"));
        d.addBindValue(code);
        // False means only that the code could not be found; out is then left untouched.
        if (!d.exec() || !d.next())
            return false;
        const int percent = d.value(0).toInt();
        // Skipping empty parts matters: splitting an empty string would otherwise give one empty
        // entry, and no plan would match it. Entries are compared as text with the plan id, so
        // "1,3" covers plans 1 and 3, but a space after the comma would keep 3 from matching.
        const QStringList only = d.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT id, price, discount_price FROM plans ORDER BY id"));
        while (q.next()) {
            if (!only.isEmpty() && !only.contains(q.value(0).toString()))
                continue;
            // A discount_price above zero replaces the normal price as the base, and the code's
            // percentage comes off that. With price 100000, discount_price 80000 and 25 percent,
            // the result is 60000; with discount_price 0 it is 75000.
            const int base = q.value(2).toInt() > 0 ? q.value(2).toInt() : q.value(1).toInt();
            out.append(QJsonObject{{QStringLiteral("id"), q.value(0).toInt()}, {QStringLiteral("price"), discounted(base, percent)}});
        }
        // True even when no plan was added, so callers can't take it as proof that a given plan is
        // covered.
        return true;
    };
    // The helper lambda is captured by value because it is a local of addSupportRoutes, and the
    // handler outlives that call.
    route("GET", QStringLiteral("/subscription/discount_for_all_plans"), Access::Member, [discountPrices](Ctx &c) {
        const QString code = c.req.value(QStringLiteral("discount_code")).trimmed();
        if (code.isEmpty())
            return fail(422, QStringLiteral("کد تخفیف را وارد کنید"));
        QJsonArray prices;
        if (!discountPrices(code, prices))
            return fail(422, QStringLiteral("کد تخفیف وارد شده معتبر نیست یا منقضی شده است"));
        return ok(prices, QStringLiteral("کد تخفیف اعمال شد"));
    });

    // Plan, gateway and discount code are all checked before the payment row is written, so a
    // rejected request leaves nothing behind. The amount is worked out from the tables; the
    // request supplies only the plan id, gateway slug and code.
    route("POST", QStringLiteral("/subscription/create_payment"), Access::Member, [this, discountPrices](Ctx &c) {
        QSqlDatabase db = m_service.catalogue.db();
        const int planId = intArg(c.req.value(QStringLiteral("plan_id")));
        QSqlQuery plan(db);
        plan.prepare(QStringLiteral("SELECT price, discount_price FROM plans WHERE id=?"));
        plan.addBindValue(planId);
        if (!plan.exec() || !plan.next())
            return fail(422, QStringLiteral("پلن انتخاب شده معتبر نیست"));
        const QString gateway = c.req.value(QStringLiteral("gateway")).trimmed();
        QSqlQuery g(db);
        g.prepare(QStringLiteral("SELECT 1 FROM gateways WHERE slug=?"));
        g.addBindValue(gateway);
        if (!g.exec() || !g.next())
            return fail(422, QStringLiteral("درگاه پرداخت انتخاب شده معتبر نیست"));
        // Must follow the same base rule as discountPrices, or the price with a code and the price
        // without one would start from different amounts.
        int amount = plan.value(1).toInt() > 0 ? plan.value(1).toInt() : plan.value(0).toInt();
        const QString code = c.req.value(QStringLiteral("discount_code")).trimmed();
        if (!code.isEmpty()) {
            QJsonArray prices;
            if (!discountPrices(code, prices))
                return fail(422, QStringLiteral("کد تخفیف وارد شده معتبر نیست یا منقضی شده است"));
            // Picks this plan's entry from the prices under the code. If the code is limited to
            // other plans there is no entry, and amount keeps the value set above: a code for plan
            // 2 leaves the amount for plan 1 unchanged.
            for (const auto &p : prices)
                if (p.toObject().value(QStringLiteral("id")).toInt() == planId)
                    amount = p.toObject().value(QStringLiteral("price")).toInt();
        }
        // The same token goes into the payment row and at the end of the returned url, which ties
        // the link to this payment.
        const QString token = QString::fromLatin1(crypto::randomToken(18));
        // No column names are given, so the values have to match the number and order of the
        // columns in payments; a change to that table must be repeated here.
        sqlExec(db, QStringLiteral("INSERT INTO payments VALUES(?,?,?,?,?,?,?,?)"),
                {token, c.session.userId, planId, gateway, code, amount, QStringLiteral("pending"), QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonObject{{QStringLiteral("url"), QStringLiteral("@LINK@/pay/") + token}}, QStringLiteral("در حال انتقال به درگاه پرداخت"));
    });

    // Shared by the report and ticket routes, which differ only in kind. A failed query gives an
    // empty list, since next() then returns false.
    auto departments = [this](const QString &kind) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT id, name FROM departments WHERE kind=? ORDER BY id"));
        q.addBindValue(kind);
        q.exec();
        while (q.next())
            list.append(QJsonObject{{QStringLiteral("ID"), QString::number(q.value(0).toInt())}, {QStringLiteral("name"), q.value(1).toString()}});
        return list;
    };
    route("GET", QStringLiteral("/report/departments"), Access::Anyone, [departments](Ctx &) { return ok(departments(QStringLiteral("report"))); });
    route("GET", QStringLiteral("/ticket/departments"), Access::Member, [departments](Ctx &) { return ok(departments(QStringLiteral("ticket"))); });

    // The id has to exist under the given kind, so a department meant for reports is refused for a
    // ticket and the other way round.
    auto departmentOk = [this](int id, const QString &kind) {
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT 1 FROM departments WHERE id=? AND kind=?"));
        q.addBindValue(id);
        q.addBindValue(kind);
        return q.exec() && q.next();
    };
    // Stores one ticket row plus the opening text as its first reply, so the detail route can show
    // the whole conversation from ticket_replies. Both rows share one timestamp. Input is not
    // checked here; the two create routes do that before calling.
    auto createTicket = [this](int userId, const QString &kind, const QString &title, int department, int postId, const QString &content, const QString &name) {
        QSqlDatabase db = m_service.catalogue.db();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tickets(user_id, kind, title, department, status_name, post_id, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?)"));
        // The order of this list must match the column list in the statement above, as the values
        // are bound by position.
        for (const QVariant &v : QVariantList{userId, kind, title, department, QStringLiteral("در انتظار پاسخ"), postId, now, now})
            q.addBindValue(v);
        q.exec();
        // Read before the reply is inserted, because the reply must carry the new ticket's id.
        const int id = q.lastInsertId().toInt();
        sqlExec(db, QStringLiteral("INSERT INTO ticket_replies(ticket_id, type, name, content, created_at) VALUES(?,?,?,?,?)"),
                {id, QStringLiteral("user"), name, content, now});
        return id;
    };
    // Trimming handles a missing half: only a first name leaves no trailing space, and two empty
    // names shrink to an empty string, which falls back to the username. The result is stored with
    // each reply, so a later change of name doesn't alter old replies.
    auto displayName = [this](int userId) {
        const QJsonObject u = userData(userId);
        const QString full = (u.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ') + u.value(QStringLiteral("last_name")).toString()).trimmed();
        return full.isEmpty() ? u.value(QStringLiteral("username")).toString() : full;
    };

    // Here the request's "title" field holds the id of the reported post, not text. The ticket's
    // title is taken from that post.
    route("POST", QStringLiteral("/report/create"), Access::Member, [this, departmentOk, createTicket, displayName](Ctx &c) {
        const int department = intArg(c.req.value(QStringLiteral("department")));
        const QString content = c.req.value(QStringLiteral("content")).trimmed();
        // May be null, and is used only after the check further down. The department and content
        // errors are reported ahead of an unknown post.
        const PostRow *p = m_service.catalogue.post(intArg(c.req.value(QStringLiteral("title"))));
        if (!departmentOk(department, QStringLiteral("report")))
            return fail(422, QStringLiteral("نوع گزارش را انتخاب کنید"));
        if (content.isEmpty())
            return fail(422, QStringLiteral("متن گزارش را وارد کنید"));
        if (!p)
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        createTicket(c.session.userId, QStringLiteral("report"), p->title, department, p->id, content, displayName(c.session.userId));
        return ok(QJsonValue::Undefined, QStringLiteral("گزارش شما ثبت شد؛ از همراهی شما سپاسگزاریم"));
    });

    // Unlike a report, the title is the user's own text and the post id is stored as 0. The new id
    // is returned as a string, in the same form as in ticketJson.
    route("POST", QStringLiteral("/ticket/create"), Access::Member, [this, departmentOk, createTicket, displayName](Ctx &c) {
        const QString title = c.req.value(QStringLiteral("title")).trimmed();
        const int department = intArg(c.req.value(QStringLiteral("department")));
        const QString content = c.req.value(QStringLiteral("content")).trimmed();
        if (title.isEmpty())
            return fail(422, QStringLiteral("عنوان تیکت را وارد کنید"));
        if (!departmentOk(department, QStringLiteral("ticket")))
            return fail(422, QStringLiteral("دپارتمان انتخاب شده معتبر نیست"));
        if (content.isEmpty())
            return fail(422, QStringLiteral("متن تیکت را وارد کنید"));
        const int id = createTicket(c.session.userId, QStringLiteral("ticket"), title, department, 0, content, displayName(c.session.userId));
        return ok(QJsonObject{{QStringLiteral("ticket_id"), QString::number(id)}}, QStringLiteral("تیکت شما ثبت شد"));
    });

    // The word matched in the path is also the kind looked up in the table, so the route words and
    // the stored kinds must stay identical. The latest activity comes first, and each row is then
    // loaded by ticketJson with its own query.
    route("GET", QStringLiteral("/(ticket|report)/list"), Access::Member, [this](Ctx &c) {
        QJsonArray list;
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT id FROM tickets WHERE user_id=? AND kind=? ORDER BY updated_at DESC, id DESC"));
        q.addBindValue(c.session.userId);
        q.addBindValue(c.args[0]);
        q.exec();
        while (q.next())
            list.append(ticketJson(q.value(0).toInt()));
        return ok(list);
    });

    // Relies on the route's first capture being the kind. A ticket that doesn't exist, belongs to
    // another user or has the other kind gives the same false, so callers answer all three with
    // the same 404.
    auto ownTicket = [this](const Ctx &c, int id) {
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT 1 FROM tickets WHERE id=? AND user_id=? AND kind=?"));
        q.addBindValue(id);
        q.addBindValue(c.session.userId);
        q.addBindValue(c.args[0]);
        return q.exec() && q.next();
    };
    route("GET", QStringLiteral("/(ticket|report)/(\\d+)"), Access::Member, [this, ownTicket](Ctx &c) {
        // A digit string too large for an int converts to 0, which then goes through the ownership
        // check like any other id.
        const int id = c.args[1].toInt();
        if (!ownTicket(c, id))
            return fail(404, QStringLiteral("تیکت مورد نظر پیدا نشد"));
        QJsonArray replies;
        QSqlQuery q(m_service.catalogue.db());
        // Oldest first, with id deciding between replies written in the same second.
        q.prepare(QStringLiteral("SELECT type, name, content, created_at, date_key FROM ticket_replies WHERE ticket_id=? ORDER BY created_at, id"));
        q.addBindValue(id);
        q.exec();
        while (q.next()) {
            const QString type = q.value(0).toString();
            QJsonObject r{{QStringLiteral("content"), q.value(2).toString()}, {QStringLiteral("type"), type}};
            // The name of the date field comes from the row's date_key, so it can differ from one
            // reply to the next. The inserts in this code leave that column to its default.
            r.insert(q.value(4).toString(), texts::jalaliDateTime(QDateTime::fromSecsSinceEpoch(q.value(3).toLongLong())));
            // Support replies name their author "author", the user's own carry "name".
            r.insert(type.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0 ? QStringLiteral("name") : QStringLiteral("author"),
                     q.value(1).toString());
            replies.append(r);
        }
        return ok(QJsonObject{{QStringLiteral("ticket"), ticketJson(id)}, {QStringLiteral("replies"), replies}});
    });
    // The ownership check comes first, which is why the UPDATE below can select by ticket id
    // alone.
    route("POST", QStringLiteral("/(ticket|report)/(\\d+)/reply"), Access::Member, [this, ownTicket, displayName](Ctx &c) {
        const int id = c.args[1].toInt();
        if (!ownTicket(c, id))
            return fail(404, QStringLiteral("تیکت مورد نظر پیدا نشد"));
        const QString content = c.req.value(QStringLiteral("content")).trimmed();
        if (content.isEmpty())
            return fail(422, QStringLiteral("متن پاسخ را وارد کنید"));
        // One value for both statements, so the ticket's updated_at equals the time of its newest
        // reply.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QSqlDatabase db = m_service.catalogue.db();
        sqlExec(db, QStringLiteral("INSERT INTO ticket_replies(ticket_id, type, name, content, created_at) VALUES(?,?,?,?,?)"),
                {id, QStringLiteral("user"), displayName(c.session.userId), content, now});
        // Puts the ticket back to the status it had when created, whatever it was before, and the
        // new updated_at moves it to the front of the list route.
        sqlExec(db, QStringLiteral("UPDATE tickets SET status_name=?, updated_at=? WHERE id=?"), {QStringLiteral("در انتظار پاسخ"), now, id});
        return ok(QJsonValue::Undefined, QStringLiteral("پاسخ شما ثبت شد"));
    });
}
