/*
 * Reads one named item of a title from its JSON object, key by key.
 */
#include "metadata.h"

#include "common/json.h"

Metadata Metadata::fromJson(const QJsonObject &obj)
{
    Metadata m;
    m.m_id = json::integer(obj, u"id");
    m.m_name = json::text(obj, u"name");
    m.m_avatar = json::text(obj, u"avatar");
    m.m_type = json::text(obj, u"type");
    return m;
}
