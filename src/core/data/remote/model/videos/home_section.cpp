/*
 * Turns the home page's JSON array into an ordered list of sections. createFromJson is the entry
 * point: it passes each element to fromJson, which picks a reader by the "type" text, and then
 * arranges the results by kind. The readers share parsePost for the common part of a post and add
 * the fields of their own section. Some values are read only to check their shape and are then
 * dropped.
 */
#include "home_section.h"

#include "common/json.h"
#include "genre.h"
#include "movie_download_box.h"
#include "series_download_box.h"

namespace {

// Text form trimmed; none when absent, null or empty.
std::optional<QString> trimmedTextForm(const QJsonObject &obj, QStringView key)
{
    const QString t = json::textForm(obj, key).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Elements of any kind are accepted, since each is taken by its text form.
QStringList textFormList(const QJsonObject &obj, QStringView key)
{
    return json::list<QString>(obj, key, [](const QJsonValue &v, const QString &) {
        return json::valueTextForm(v);
    });
}

} // namespace

Post HomeSection::parsePost(const QJsonObject &obj)
{
    return Post::fromHomeJson(obj);
}

SliderSection HomeSection::readSlider(const QJsonObject &obj)
{
    SliderSection s;
    // `where` describes the element's place and is passed on to objectValue, so a complaint can
    // name the element concerned.
    s.m_posts = json::list<SliderPost>(obj, u"posts", [](const QJsonValue &v, const QString &where) {
        const QJsonObject o = json::objectValue(v, where);
        SliderPost p;
        // The common post fields and the slider's own texts come from the same JSON object.
        p.m_post = parsePost(o);
        p.m_time = json::requiredText(o, u"time");
        p.m_summary = json::requiredText(o, u"summary");
        return p;
    });
    return s;
}

SingleSection HomeSection::readSingle(const QJsonObject &obj)
{
    // The section's content sits one level down, under "post"; all later reads use that inner
    // object.
    const QJsonObject o = json::requiredObject(obj, u"post");
    SingleSection s;
    s.m_post.m_post = parsePost(o);
    s.m_post.m_faPlotMovie = json::text(o, u"fa_plot_movie");
    s.m_post.m_titleMovie = json::text(o, u"title_movie");
    // Read for their types only.
    json::objectList<Country>(o, u"countries");
    // At most one download box is checked: "movies_dlbox" is looked at only when "series_dlbox" is
    // absent. The parsed result is discarded in both cases.
    if (json::has(o, u"series_dlbox"))
        json::objectList<Season>(o, u"series_dlbox");
    else if (json::has(o, u"movies_dlbox"))
        MovieDownloadBox::fromJson(json::object(o, u"movies_dlbox"));
    json::checkText(o, u"runtime_movie");
    json::checkText(o, u"type");
    json::checkText(o, u"post_type");
    return s;
}

ListSection HomeSection::readList(const QJsonObject &obj)
{
    ListSection s;
    s.m_name = json::text(obj, u"name");
    s.m_posts = json::list<Post>(obj, u"posts", [](const QJsonValue &v, const QString &where) {
        return parsePost(json::objectValue(v, where));
    });
    s.m_taxonomy = trimmedTextForm(obj, u"taxonomy");
    s.m_taxonomyId = trimmedTextForm(obj, u"taxonomy_id");
    // An identifier of "0" counts as none. The text is already trimmed, so " 0 " is caught too,
    // and an identifier that is none compares unequal and stays none.
    if (s.m_taxonomyId == QStringLiteral("0"))
        s.m_taxonomyId.reset();
    s.m_miniSerial = json::boolean(obj, u"mini_serial");
    // A taxonomy overrides the flag: with "mini_serial" true and "taxonomy" present, m_miniSerial
    // ends up false. This must come after the flag is read, or the read would set it again.
    if (json::has(obj, u"taxonomy"))
        s.m_miniSerial = false;
    s.m_broadcastStatus = textFormList(obj, u"broadcast_status");
    s.m_postType = textFormList(obj, u"post_type");
    s.m_dlboxType = json::text(obj, u"dlbox_type");
    s.m_orderBy = json::text(obj, u"order_by");
    s.m_free = json::boolean(obj, u"free");
    s.m_shouldDubbed = json::boolean(obj, u"should_dubbed");
    return s;
}

NoticesSection HomeSection::readNotices(const QJsonObject &obj)
{
    // The list is walked only to check that each notice is an object with both texts. The 0 is a
    // dummy element, and the returned section carries none of the notices' content.
    json::list<int>(obj, u"app_notices", [](const QJsonValue &v, const QString &where) {
        const QJsonObject o = json::objectValue(v, where);
        json::requiredText(o, u"content");
        json::requiredText(o, u"special_text");
        return 0;
    });
    return {};
}

// The type decides which reader runs. An unknown type gives none rather than an error, and
// createFromJson skips it, so new section types do not stop the rest from being read.
std::optional<HomeSection> HomeSection::fromJson(const QJsonObject &obj)
{
    const QString type = json::requiredText(obj, u"type");
    if (type == u"slider")
        return HomeSection(readSlider(obj));
    if (type == u"single")
        return HomeSection(readSingle(obj));
    if (type == u"list")
        return HomeSection(readList(obj));
    if (type == u"genres") {
        GenresSection g;
        g.m_name = json::text(obj, u"name");
        return HomeSection(std::move(g));
    }
    if (type == u"app_notices")
        return HomeSection(readNotices(obj));
    return std::nullopt;
}

QList<HomeSection> HomeSection::createFromJson(const QJsonValue &value)
{
    // Anything but an array, including an absent value, is reported as a type error under the name
    // "result".
    if (!value.isArray())
        json::typeError(u"result", u"فهرست", value);
    const QJsonArray arr = value.toArray();
    // Slider, notices and genres have one slot each, so a later section of the same kind replaces
    // an earlier one. List and single sections are all kept, in their order of arrival.
    std::optional<HomeSection> slider, notices, genres;
    QList<HomeSection> rest;
    for (qsizetype i = 0; i < arr.size(); ++i) {
        // The index goes into the name, so the third element is called "result[2]".
        const QJsonObject obj = json::objectValue(arr.at(i), QStringLiteral("result[%1]").arg(i));
        std::optional<HomeSection> s = fromJson(obj);
        if (!s)
            continue;
        switch (s->kind()) {
        case Kind::slider: slider = std::move(s); break;
        case Kind::notices: notices = std::move(s); break;
        case Kind::genres: genres = std::move(s); break;
        case Kind::list:
        case Kind::single: rest.append(std::move(*s)); break;
        }
    }
    QList<HomeSection> out;
    // The 3 makes room for the three single slots; empty slots merely leave spare capacity.
    out.reserve(rest.size() + 3);
    // This order is fixed whatever the input order: list A, genres, single B, slider comes out as
    // slider, genres, list A, single B.
    for (auto *first : {&slider, &notices, &genres}) {
        if (*first)
            out.append(std::move(**first));
    }
    out.append(std::move(rest));
    return out;
}
