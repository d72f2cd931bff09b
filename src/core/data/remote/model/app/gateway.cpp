/*
 * Builds a gateway from its JSON object; only the identifier uses a required reader.
 */
#include "gateway.h"

#include "common/json.h"

Gateway Gateway::fromJson(const QJsonObject &obj)
{
    Gateway g;
    g.m_id = json::requiredNumericText(obj, u"id");
    g.m_slug = json::text(obj, u"slug");
    g.m_name = json::text(obj, u"name");
    g.m_icon = json::text(obj, u"icon");
    g.m_type = json::text(obj, u"type");
    return g;
}
