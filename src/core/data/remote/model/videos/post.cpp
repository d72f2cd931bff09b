#include "post.h"

#include "common/json.h"

Post Post::read(const QJsonObject &obj, bool imdbRateMustBeText)
{
    Post p;
    p.m_id = json::integer(obj, u"id");
    p.m_title = json::text(obj, u"title");
    p.m_faTitle = json::text(obj, u"fa_title");
    p.m_thumbnail = json::text(obj, u"thumbnail");
    p.m_bgThumbnail = json::text(obj, u"bg_thumbnail");
    p.m_imdbRate = imdbRateMustBeText ? json::text(obj, u"imdb_rate") : json::textForm(obj, u"imdb_rate");
    p.m_hasDubbed = json::boolean(obj, u"has_dubbed");
    p.m_genresId = json::integerList(obj, u"genres_id");
    p.m_years = json::integerList(obj, u"years");
    p.m_summary = json::has(obj, u"summary") ? json::textForm(obj, u"summary")
                                              : json::textForm(obj, u"fa_plot_movie");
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

QString Post::releaseYear() const
{
    return m_years.isEmpty() ? QStringLiteral("0") : QString::number(m_years.first());
}
