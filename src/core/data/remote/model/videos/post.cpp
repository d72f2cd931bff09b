/*
 * Wraps a title card's JSON object after checking the kinds of its values, then reads fields from
 * it on request. Both factories go through read(), which differs between them only in how strict
 * it is about "imdb_rate". Each accessor parses again at every call, so callers that need a value
 * repeatedly do better to keep it.
 */
#include "post.h"

#include "common/json.h"

#include <tuple>

// The results of the checks are dropped; they run only to reject a bad card early. An accessor
// added for another typed key needs its check here too.
Post Post::read(const QJsonObject &obj, bool imdbRateMustBeText)
{
    // Every key the card reads is checked here, so the accessors never fail.
    json::integer(obj, u"id");
    for (QStringView key : {u"title", u"fa_title", u"thumbnail", u"bg_thumbnail"})
        json::checkText(obj, key);
    if (imdbRateMustBeText)
        json::checkText(obj, u"imdb_rate");
    json::checkBoolean(obj, u"has_dubbed");
    json::checkIntegerList(obj, u"genres_id");
    json::checkIntegerList(obj, u"years");
    // "imdb_rate" (for this reader), "summary" and "fa_plot_movie" take any kind as text form.
    Post p;
    p.m_obj = obj;
    return p;
}

Post Post::fromJson(const QJsonObject &obj)
{
    return read(obj, false);
}

Post Post::fromHomeJson(const QJsonObject &obj)
{
    return read(obj, true);
}

qint64 Post::id() const
{
    return json::integer(m_obj, u"id");
}

QString Post::title() const
{
    return json::text(m_obj, u"title");
}

QString Post::faTitle() const
{
    return json::text(m_obj, u"fa_title");
}

QString Post::thumbnail() const
{
    return json::text(m_obj, u"thumbnail");
}

QString Post::bgThumbnail() const
{
    return json::text(m_obj, u"bg_thumbnail");
}

QString Post::imdbRate() const
{
    return json::textForm(m_obj, u"imdb_rate");
}

bool Post::hasDubbed() const
{
    return json::boolean(m_obj, u"has_dubbed");
}

QString Post::summary() const
{
    // Only an absent or null "summary" gives way to "fa_plot_movie"; an empty text counts as
    // present and is returned as it is.
    const QJsonValue summary = m_obj.value(u"summary");
    if (summary.isUndefined() || summary.isNull())
        return json::textForm(m_obj, u"fa_plot_movie");
    return json::valueTextForm(summary);
}

QList<qint64> Post::genresId() const
{
    return json::integerList(m_obj, u"genres_id");
}

QList<qint64> Post::years() const
{
    return json::integerList(m_obj, u"years");
}

QString Post::releaseYear() const
{
    // Converts the first element alone instead of the whole list: [1999, 2001] gives "1999".
    const QJsonArray years = json::array(m_obj, u"years");
    return years.isEmpty() ? QStringLiteral("0") : QString::number(json::integerValue(years.first(), u"years[0]"));
}

bool Post::operator==(const Post &other) const
{
    // Compares the values as read, not the raw JSON, so a card whose text comes from
    // "fa_plot_movie" can equal one that sends the same text as "summary". A new field must go
    // into both tuples at the same place. The release year needs no entry, as it follows from
    // years().
    return std::tuple(id(), title(), faTitle(), thumbnail(), bgThumbnail(), imdbRate(), hasDubbed(),
                      summary(), genresId(), years())
        == std::tuple(other.id(), other.title(), other.faTitle(), other.thumbnail(), other.bgThumbnail(),
                      other.imdbRate(), other.hasDubbed(), other.summary(), other.genresId(), other.years());
}
