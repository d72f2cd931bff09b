/*
 * Builds the profile page's figures from one flat JSON object. Texts go through the strict reader,
 * while numbers go through the lenient ones.
 */
#include "dashboard.h"

#include "common/json.h"

Dashboard Dashboard::fromJson(const QJsonObject &obj)
{
    Dashboard d;
    d.m_specialDomain = json::text(obj, u"special_domain");
    d.m_avatar = json::text(obj, u"avatar");
    d.m_vipTime = json::lenientInt(obj, u"vip_time");
    // Read as a real, so a fraction such as 37.5 is kept; VipInfo holds its percentage as an
    // integer instead.
    d.m_vipTimePercentage = json::lenientReal(obj, u"vip_time_percentage");
    d.m_vipEndDate = json::text(obj, u"vip_end_date");
    d.m_registeredAt = json::text(obj, u"registered_at");
    d.m_requestsCount = json::lenientInt(obj, u"requests_count");
    d.m_listsCount = json::lenientInt(obj, u"lists_count");
    d.m_commentsCount = json::lenientInt(obj, u"comments_count");
    d.m_favoritesCount = json::lenientInt(obj, u"favorites_count");
    d.m_watchingCount = json::lenientInt(obj, u"watching_count");
    d.m_notWatchedCount = json::lenientInt(obj, u"not_watched_count");
    d.m_watchedCount = json::lenientInt(obj, u"watched_count");
    d.m_devicesCount = json::lenientInt(obj, u"devices_count");
    return d;
}
