/*
 * Builds the immutable subscription record from its JSON object, one key per field.
 */
#include "vip_info.h"

#include "common/json.h"

VipInfo VipInfo::fromJson(const QJsonObject &obj)
{
    VipInfo v;
    v.m_haveVip = json::boolean(obj, u"have_vip");
    v.m_days = json::integer(obj, u"days");
    v.m_percentage = json::numberAsInt(obj, u"percentage");
    return v;
}
