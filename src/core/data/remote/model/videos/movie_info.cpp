/*
 * Checks the JSON of a single file and wraps it without copying its texts out, and reads a quality
 * group with its list of such files. Checking happens once, on reading; afterwards the file's
 * accessors look the texts up in the kept object. Groups differ in that their own texts are copied
 * into fields.
 */
#include "movie_info.h"

#include "common/json.h"

namespace {

// Must list the same keys as the accessors in the header. A key missing here would escape both the
// type check in fromJson and the comparison in operator==.
constexpr QLatin1StringView fileKeys[] = {
    QLatin1StringView("name"),         QLatin1StringView("link"),           QLatin1StringView("quality"),
    QLatin1StringView("main_quality"), QLatin1StringView("quality_code"),   QLatin1StringView("subtitle_types"),
    QLatin1StringView("encoder"),      QLatin1StringView("size"),
};

} // namespace

MovieInfo MovieInfo::fromJson(const QJsonObject &obj)
{
    // Files hold texts only, as a rule: then no key needs looking up. Otherwise each key that the
    // record reads must be text, absent or null.
    bool onlyTexts = true;
    // One pass over the values is enough for the usual record. A number under a key that is not
    // read leads to the key-by-key check below, but does not by itself make the record invalid.
    for (const QJsonValue &v : obj) {
        if (!v.isString() && !v.isNull()) {
            onlyTexts = false;
            break;
        }
    }
    if (!onlyTexts) {
        for (QLatin1StringView key : fileKeys)
            json::checkText(obj, QString(key));
    }
    MovieInfo m;
    m.m_obj = obj;
    return m;
}

bool MovieInfo::operator==(const MovieInfo &other) const
{
    for (QLatin1StringView key : fileKeys) {
        // Absent, null and empty texts compare equal here, since toString gives an empty text for
        // all three.
        if (m_obj.value(key).toString() != other.m_obj.value(key).toString())
            return false;
    }
    return true;
}

QString MovieInfo::episodeLabel(int number) const
{
    const QString trimmed = name().trimmed();
    // A name of " 12 " gives "قسمت 12"; a blank name with number 3 gives "قسمت 3".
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

// The episodes already in `fields` are replaced, not added to. The other texts, such as size and
// encoders, are carried over and not worked out again from the new list.
QualityInfo QualityInfo::withEpisodes(const QualityInfo &fields, QList<MovieInfo> episodes)
{
    QualityInfo q = fields;
    q.m_episodes = std::move(episodes);
    return q;
}
