/*
 * Reads support tickets and their conversations. TicketDetails combines the Ticket reader with a
 * list of TicketReply records; a reply is read more loosely than a ticket, and its side of the
 * conversation is worked out later from its type text.
 */
#include "ticket.h"

#include "common/json.h"

Ticket Ticket::fromJson(const QJsonObject &obj)
{
    Ticket t;
    t.m_id = json::requiredNumericText(obj, u"ID");
    // The test leaves the title as none when the key is absent, distinct from an empty title.
    if (json::has(obj, u"title"))
        t.m_title = json::text(obj, u"title");
    t.m_department = json::requiredNumericText(obj, u"department");
    t.m_statusName = json::text(obj, u"status_name");
    t.m_createdAt = json::text(obj, u"created_at");
    t.m_updatedAt = json::text(obj, u"updated_at");
    return t;
}

namespace {

std::optional<QString> firstPresent(const QJsonObject &obj, std::initializer_list<QStringView> keys)
{
    // Order matters: the first key present wins and later ones are not looked at, even if its text
    // form is empty.
    for (QStringView k : keys) {
        if (json::has(obj, k))
            return json::textForm(obj, k);
    }
    return std::nullopt;
}

} // namespace

TicketReply TicketReply::fromJson(const QJsonObject &obj)
{
    TicketReply r;
    r.m_content = json::textForm(obj, u"content");
    r.m_type = json::textForm(obj, u"type");
    r.m_createdAt = firstPresent(obj, {u"created_at", u"date", u"time"});
    r.m_name = firstPresent(obj, {u"name", u"author", u"username", u"user_name"});
    return r;
}

bool TicketReply::isFromSupport() const
{
    const QString t = m_type.toLower().trimmed();
    if (t.isEmpty())
        return false;
    // These are whole-word matches, unlike the search below, which accepts a word anywhere:
    // "Support_Team" is lowered and matches "support".
    if (t == u"user" || t == u"customer" || t == u"client")
        return false;
    for (QStringView word : {QStringView(u"admin"), QStringView(u"support"), QStringView(u"staff"),
                             QStringView(u"agent"), QStringView(u"پشتیبان")}) {
        if (t.contains(word))
            return true;
    }
    // "1" must match whole, so "10" does not count as support.
    return t == u"admin_reply" || t == u"1";
}

TicketDetails TicketDetails::fromJson(const QJsonObject &obj)
{
    TicketDetails d;
    d.m_ticket = Ticket::fromJson(json::object(obj, u"ticket"));
    d.m_replies = json::objectList<TicketReply>(obj, u"replies");
    return d;
}
