/*
 * Reads a title card and its viewing progress from the same flat JSON object.
 */
#include "play_status.h"

#include "common/json.h"

PlayStatus PlayStatus::fromJson(const QJsonObject &obj)
{
    PlayStatus s;
    s.m_post = Post::fromJson(obj);
    s.m_remainingTime = json::textForm(obj, u"remaining_time");
    s.m_watchPercentage = json::lenientReal(obj, u"watch_percentage");
    return s;
}
