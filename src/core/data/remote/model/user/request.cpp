/*
 * Reads a content request and derives two answers from its stored texts: whether it was approved,
 * and which title it links to.
 */
#include "request.h"

#include "common/json.h"

Request Request::fromJson(const QJsonObject &obj)
{
    Request r;
    r.m_id = json::requiredNumericText(obj, u"ID");
    r.m_title = json::text(obj, u"title");
    r.m_postId = json::text(obj, u"post_id");
    r.m_status = json::text(obj, u"status");
    r.m_message = json::text(obj, u"message");
    r.m_createdAt = json::text(obj, u"created_at");
    return r;
}

bool Request::isSubmitted() const
{
    return m_status == QStringLiteral("تایید شده");
}

std::optional<qint64> Request::linkedPostId() const
{
    // For example "42" gives 42, while "0" and "abc" give none.
    const auto n = json::parseDecimal(m_postId);
    if (n && *n >= 1)
        return n;
    return std::nullopt;
}
