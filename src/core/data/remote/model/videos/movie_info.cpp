#include "movie_info.h"

#include "common/json.h"

MovieInfo MovieInfo::fromJson(const QJsonObject &obj)
{
    MovieInfo m;
    m.m_name = json::text(obj, u"name");
    m.m_link = json::text(obj, u"link");
    m.m_quality = json::text(obj, u"quality");
    m.m_mainQuality = json::text(obj, u"main_quality");
    m.m_qualityCode = json::text(obj, u"quality_code");
    m.m_subtitleTypes = json::text(obj, u"subtitle_types");
    m.m_encoder = json::text(obj, u"encoder");
    m.m_size = json::text(obj, u"size");
    return m;
}

QString MovieInfo::episodeLabel(int number) const
{
    const QString trimmed = m_name.trimmed();
    return QStringLiteral("قسمت ") + (trimmed.isEmpty() ? QString::number(number) : trimmed);
}

QualityInfo QualityInfo::fromJson(const QJsonObject &obj)
{
    QualityInfo q;
    q.m_quality = json::text(obj, u"quality");
    q.m_qualityCode = json::text(obj, u"quality_code");
    q.m_mainQuality = json::text(obj, u"main_quality");
    q.m_encoders = json::text(obj, u"encoders");
    q.m_subtitleTypes = json::text(obj, u"subtitle_types");
    q.m_size = json::text(obj, u"size");
    q.m_episodes = json::objectList<MovieInfo>(obj, u"episodes");
    return q;
}

QualityInfo QualityInfo::withEpisodes(const QualityInfo &fields, QList<MovieInfo> episodes)
{
    QualityInfo q = fields;
    q.m_episodes = std::move(episodes);
    return q;
}
