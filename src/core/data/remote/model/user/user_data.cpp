/*
 * Builds the user's profile from its JSON object, with the subscription status as an optional
 * nested record read by VipInfo.
 */
#include "user_data.h"

#include "common/json.h"

UserData UserData::fromJson(const QJsonObject &obj)
{
    UserData u;
    u.m_avatar = json::text(obj, u"avatar");
    u.m_username = json::text(obj, u"username");
    u.m_email = json::text(obj, u"email");
    u.m_firstName = json::text(obj, u"first_name");
    u.m_lastName = json::text(obj, u"last_name");
    u.m_nickname = json::text(obj, u"nickname");
    u.m_phone = json::text(obj, u"phone");
    u.m_city = json::text(obj, u"city");
    u.m_description = json::text(obj, u"description");
    // The test keeps "none sent" distinct from a VipInfo whose haveVip is false.
    if (json::has(obj, u"vip_info"))
        u.m_vipInfo = VipInfo::fromJson(json::object(obj, u"vip_info"));
    return u;
}
