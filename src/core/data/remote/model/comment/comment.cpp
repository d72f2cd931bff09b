/*
 * Builds one immutable comment from its JSON object, handing the nested "like_info" object to
 * LikeInfo's own reader.
 */
#include "comment.h"

#include "common/json.h"

Comment Comment::fromJson(const QJsonObject &obj)
{
    Comment c;
    c.m_id = json::numericText(obj, u"id");
    c.m_content = json::text(obj, u"content");
    c.m_author = json::text(obj, u"author");
    // Checked but not kept, since the record has no avatar field.
    json::checkText(obj, u"avatar");
    c.m_likeInfo = LikeInfo::fromJson(json::object(obj, u"like_info"));
    c.m_hasSpoil = json::boolean(obj, u"hasSpoil");
    c.m_parentId = json::numericText(obj, u"parent_id");
    c.m_convertedCreatedAt = json::text(obj, u"converted_created_at");
    return c;
}
