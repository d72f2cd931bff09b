/*
 * Copies the two vote counts and the like percentage from JSON into one record.
 */
#include "like_info.h"

#include "common/json.h"

LikeInfo LikeInfo::fromJson(const QJsonObject &obj)
{
    LikeInfo l;
    l.m_likes = json::integer(obj, u"likes");
    l.m_dislikes = json::integer(obj, u"dislikes");
    l.m_likePercent = json::number(obj, u"like_percent");
    return l;
}
