/*
 * Builds one immutable entry of the account's device list from its JSON object.
 */
#include "device.h"

#include "common/json.h"

Device Device::fromJson(const QJsonObject &obj)
{
    Device d;
    d.m_name = json::text(obj, u"name");
    d.m_type = json::text(obj, u"type");
    d.m_isCurrent = json::boolean(obj, u"is_current");
    return d;
}
