/*
 * Reads genres and countries from JSON, and turns a title's genre identifiers into display names
 * by searching the genre list.
 */
#include "genre.h"

#include "common/json.h"

Genre Genre::fromJson(const QJsonObject &obj)
{
    Genre g;
    g.m_id = json::integer(obj, u"id");
    g.m_name = json::text(obj, u"name");
    g.m_link = json::text(obj, u"link");
    g.m_icon = json::text(obj, u"icon");
    g.m_backgroundUrl = json::text(obj, u"background_url");
    g.m_count = json::integer(obj, u"count");
    return g;
}

Country Country::fromJson(const QJsonObject &obj)
{
    Country c;
    c.m_name = json::text(obj, u"name");
    c.m_link = json::text(obj, u"link");
    return c;
}

QStringList genreLabels(const QList<qint64> &genreIds, const QList<Genre> &genres, int limit)
{
    QStringList out;
    for (qint64 id : genreIds) {
        // Tested before each lookup, so a limit of 0 gives an empty list.
        if (out.size() >= limit)
            break;
        for (const Genre &g : genres) {
            if (g.id() == id) {
                if (!g.name().isEmpty())
                    out.append(g.name());
                // Stops at the first genre with this id even when its name is empty; a later
                // duplicate is not tried.
                break;
            }
        }
    }
    return out;
}
