/*
 * Fills a notification from its JSON object, reading the age through numberAsInt and the flag as a
 * boolean.
 */
#include "notification.h"

#include "common/json.h"

Notification Notification::fromJson(const QJsonObject &obj)
{
    Notification n;
    n.m_title = json::text(obj, u"title");
    n.m_content = json::text(obj, u"content");
    n.m_diffTime = json::numberAsInt(obj, u"diff_time");
    n.m_isNew = json::boolean(obj, u"is_new");
    return n;
}
