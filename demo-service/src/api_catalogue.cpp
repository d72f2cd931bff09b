// Catalogue endpoints: start-up bundle, home, listings, search, top 250, title details, votes, comments.
#include "api.h"

#include "demo_service.h"
#include "texts.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Registers the handlers that answer catalogue requests and holds the helpers that shape their
// JSON. A listing request becomes a PostFilter, the catalogue turns that into a list of rows, and
// listingPage cuts one page out of it and renders the cards. The home page is assembled from rows
// of the home_sections table, and its list sections go through the same filter unless they name
// their titles. Title details combine a catalogue row with votes, watchlist and watch status from
// the database; the vote handler writes first and then rebuilds those details to report fresh
// counts. Handlers read the shared m_service.catalogue at request time, so they depend on the Api
// object staying alive.
constexpr int kPageSize = 20;
constexpr int kCommentPageSize = 10;

// Case and surrounding spaces are ignored, so " True " counts as on. An absent or empty parameter,
// and other words such as "yes", read as off.
bool onFlag(const QString &v)
{
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("on") || t == QLatin1String("1") || t == QLatin1String("true");
}

QStringList splitList(const QString &v)
{
    // Blank parts are dropped in two steps: SkipEmptyParts removes parts with no characters, and
    // the trimmed test removes those made of spaces. " movies, ,series" therefore gives "movies"
    // and "series", and an empty string gives an empty list.
    QStringList out;
    for (const QString &part : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QString runtimeText(int seconds)
{
    // Integer division drops the leftover seconds: 5430 seconds shows as 90 minutes, and anything
    // below 60 shows as 0.
    return QStringLiteral("%1 دقیقه").arg(seconds / 60);
}

// The title kinds of a "type" value ("movies", "series", "animations", "anime", several joined
// with ","); false when one is unknown.
bool readKinds(const QString &text, QStringList &kinds)
{
    static const QStringList known{QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("animations"), QStringLiteral("anime")};
    // An empty text gives an empty list and still returns true, which is how a request without a
    // type passes. The list is filled before the check, so after a false result it holds the
    // unknown kind as well and callers must not filter with it. The comparison is case-sensitive.
    kinds = splitList(text);
    for (const QString &k : kinds)
        if (!known.contains(k))
            return false;
    return true;
}

// Shared by the two archive routes and the search, so a bad kind gets the same 404 answer from
// each.
HttpResponse unknownKind()
{
    return fail(404, QStringLiteral("نوع محتوای درخواستی پیدا نشد"));
}

// One page of a listing. The switch "page-size" changes how many titles a page holds;
// "overlap" makes every page after the first start that many titles earlier (a whole page:
// each page repeats the one before).
HttpResponse listingPage(const Catalogue &cat, const HttpRequest &request, const QList<const PostRow *> &all)
{
    // The size is kept between 1 and 1000 whatever the switch asks for, so a page always has room
    // for at least one title. Without the switch it is kPageSize.
    const int size = int(qBound(qint64(1), request.faultArg(QStringLiteral("page-size"), kPageSize), qint64(1000)));
    const int page = pageOf(request);
    // Page numbers start at 1, so page 3 of 20 starts at index 40; with an overlap of 5 it starts
    // at 35 and still holds 20 titles. The product is computed as qsizetype rather than int.
    qsizetype from = qsizetype(page - 1) * size;
    // Clamped at 0 so that an overlap larger than the start index yields the beginning of the list
    // instead of a negative position.
    if (page > 1 && request.hasFault(QStringLiteral("overlap")))
        from = qMax<qsizetype>(0, from - request.faultArg(QStringLiteral("overlap"), size));
    // A start past the end makes mid() return an empty list, so a page after the last one is a
    // successful answer without titles.
    return ok(cat.cards(all.mid(from, size)));
}

// Lets a setting be written as a JSON number or a string: 12 and "12" both come out as "12". Any
// other kind of value, a missing key included, gives an empty string.
QString textForm(const QJsonValue &v)
{
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}

// A value that is not an array gives an empty list, so a lone string is not taken as a list of
// one. Items that are neither text nor number stay in the list as empty strings.
QStringList textList(const QJsonValue &v)
{
    QStringList out;
    for (const auto &item : v.toArray())
        out << textForm(item);
    return out;
}

// The listing a home list section stands for, read as the client reads it: its taxonomy when it
// names one with an identifier above 0, otherwise its parameters.
PostFilter sectionFilter(const QJsonObject &config)
{
    PostFilter f;
    bool numeric = false;
    const int id = textForm(config.value(QStringLiteral("taxonomy_id"))).trimmed().toInt(&numeric);
    // The identifier is checked before setTaxonomy runs, and a taxonomy that is accepted ends the
    // method, so the order, kinds and flags in the same config are not read. When the identifier
    // is missing, 0 or not a number, or the taxonomy is refused, the parameters below are used.
    if (numeric && id > 0 && Catalogue::setTaxonomy(f, textForm(config.value(QStringLiteral("taxonomy"))), id))
        return f;
    f.kinds = textList(config.value(QStringLiteral("post_type")));
    f.broadcast = textList(config.value(QStringLiteral("broadcast_status")));
    f.orderBy = config.value(QStringLiteral("order_by")).toString();
    f.free = config.value(QStringLiteral("free")).toBool();
    f.dubbed = config.value(QStringLiteral("should_dubbed")).toBool();
    f.dlboxType = config.value(QStringLiteral("dlbox_type")).toString();
    // This flag depends on the "taxonomy" key being absent, not on the taxonomy being usable: a
    // config that names a taxonomy with identifier 0 falls through to the parameters but still has
    // mini_serial ignored.
    f.miniSerial = !config.contains(QStringLiteral("taxonomy")) && config.value(QStringLiteral("mini_serial")).toBool();
    return f;
}

// Keeps the order of the identifiers given, repeats included, and silently skips those the
// catalogue does not have, so the result can be shorter than the input. The null check here is
// what lets callers dereference the rows.
QList<const PostRow *> namedPosts(const Catalogue &cat, const QJsonArray &ids)
{
    QList<const PostRow *> out;
    for (const auto &id : ids)
        if (const PostRow *p = cat.post(id.toInt()))
            out.append(p);
    return out;
}

} // namespace

// Titles whose identifier is listed in plain get an empty time and summary, while both keys stay
// present. The identifiers in plain must be JSON numbers, since contains() compares values by type
// and the string "12" does not equal 12. The posts must not hold null pointers, as each one is
// dereferenced.
QJsonObject Api::sliderSection(const QList<const PostRow *> &posts, const QJsonArray &plain)
{
    const Catalogue &cat = m_service.catalogue;
    QJsonArray slides;
    for (const PostRow *p : posts) {
        const bool bare = plain.contains(p->id);
        QJsonObject o = cat.card(*p, true);
        o.insert(QStringLiteral("time"), bare ? QString() : runtimeText(p->time));
        o.insert(QStringLiteral("summary"), bare ? QString() : p->summary);
        slides.append(o);
    }
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("slider")}, {QStringLiteral("posts"), slides}};
}

// Walks the stored sections in position order and turns each into one JSON object, choosing the
// shape by its type. The homeVariant setting can empty the page, strip it or add a slider at the
// end; other values leave the stored sections as they are.
QJsonArray Api::homeSections()
{
    const Catalogue &cat = m_service.catalogue;
    const QString variant = m_service.homeVariant;
    QJsonArray out;
    if (variant == QLatin1String("empty"))
        return out;
    // "bare": only what the home page does not show (the notices, the genres, an empty slider and
    // the section of an unknown kind), so the page stays empty.
    const bool bare = variant == QLatin1String("bare");
    QSqlQuery q(cat.db());
    q.exec(QStringLiteral("SELECT type, name, config FROM home_sections ORDER BY position"));
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        // Text that does not parse gives an empty object instead of an error, so the section is
        // then built from defaults: a slider without slides, for example.
        const QJsonObject config = QJsonDocument::fromJson(q.value(2).toByteArray()).object();
        if (type == QLatin1String("slider")) {
            out.append(bare ? sliderSection({}, {})
                            : sliderSection(namedPosts(cat, config.value(QStringLiteral("posts")).toArray()), config.value(QStringLiteral("plain")).toArray()));
        } else if (type == QLatin1String("app_notices")) {
            QJsonArray notices;
            // A separate query object is needed because the outer query is still being stepped
            // through; running this statement on q would discard the remaining sections.
            QSqlQuery n(cat.db());
            n.exec(QStringLiteral("SELECT content, special_text FROM notices ORDER BY id"));
            while (n.next())
                notices.append(QJsonObject{{QStringLiteral("content"), n.value(0).toString()}, {QStringLiteral("special_text"), n.value(1).toString()}});
            out.append(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("app_notices"), notices}});
        } else if (type == QLatin1String("genres")) {
            out.append(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("name"), name}});
        } else if (type == QLatin1String("single")) {
            const PostRow *p = cat.post(config.value(QStringLiteral("post")).toInt());
            // The whole section is left out, rather than sent without a title, when its identifier
            // is unknown.
            if (!p || bare)
                continue;
            // A "plain" banner comes without its own plot and title, so the card's are shown.
            const bool plain = config.value(QStringLiteral("plain")).toBool();
            // The card is the base and the inserts below add to it; insert() replaces a key the
            // card already has, so these values win.
            QJsonObject post = cat.card(*p, true);
            post.insert(QStringLiteral("fa_plot_movie"), plain ? QString() : p->summary);
            post.insert(QStringLiteral("title_movie"), plain ? QString() : p->title);
            QJsonArray countries;
            // The outer loop runs over the title's own countries, so they keep the order stored
            // with the title. An identifier with no match in the catalogue adds nothing.
            for (int c : p->countries)
                for (const NamedItem &item : cat.countries())
                    if (item.id == c)
                        countries.append(QJsonObject{{QStringLiteral("name"), item.name}, {QStringLiteral("link"), QStringLiteral("@LINK@/country/") + item.slug}});
            post.insert(QStringLiteral("countries"), countries);
            post.insert(p->series ? QStringLiteral("series_dlbox") : QStringLiteral("movies_dlbox"), cat.downloadBox(*p));
            post.insert(QStringLiteral("runtime_movie"), runtimeText(p->time));
            post.insert(QStringLiteral("type"), p->series ? QStringLiteral("series") : QStringLiteral("movie"));
            post.insert(QStringLiteral("post_type"), p->kind);
            out.append(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("post"), post}});
        } else if (type == QLatin1String("list")) {
            if (bare)
                continue;
            // Starting from a copy of config passes its settings on to the client. The fields
            // inserted afterwards replace keys of the same name, so a "posts" array of identifiers
            // goes out as an array of cards.
            QJsonObject section = config;
            section.insert(QStringLiteral("type"), type);
            section.insert(QStringLiteral("name"), name);
            // The test is for the key, not its content: an empty "posts" array gives an empty
            // section, and only a config without the key is filled from its filter, with the first
            // page of 12.
            const QList<const PostRow *> posts = config.contains(QStringLiteral("posts"))
                ? namedPosts(cat, config.value(QStringLiteral("posts")).toArray())
                : Catalogue::page(cat.filter(sectionFilter(config)), 1, 12);
            section.insert(QStringLiteral("posts"), cat.cards(posts, true));
            out.append(section);
        } else {
            // A kind this client does not know: sent as the editors made it.
            QJsonObject section = config;
            section.insert(QStringLiteral("type"), type);
            section.insert(QStringLiteral("name"), name);
            out.append(section);
        }
    }
    // "single-slider": a second slider, of one title, after everything else; the last slider is
    // the one the client keeps.
    if (variant == QLatin1String("single-slider"))
        out.append(sliderSection({cat.post(1027)}, {}));
    return out;
}

// Builds the full description of one title for the details route, and is also run by the vote
// handler for its like_info part. Without a session the personal fields keep their defaults: no
// rating, not in the watchlist, an empty status and "0" for season and episode.
QJsonObject Api::postDetails(const PostRow &p, const Session &session)
{
    const Catalogue &cat = m_service.catalogue;
    auto meta = [](int id, const QString &name, const QString &avatar, const QString &type) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("avatar"), avatar}, {QStringLiteral("type"), type}};
    };
    QJsonArray agents;
    // Directors are placed before actors, and identifiers without a person in the catalogue are
    // skipped.
    for (int id : p.directors + p.actors)
        if (const NamedItem *person = cat.person(id))
            agents.append(meta(person->id, person->name, QStringLiteral("@MEDIA@/img/avatar/person/%1.png").arg(person->id), person->type));
    QJsonArray years, countries, languages, networks, genres;
    for (int y : p.years)
        years.append(meta(y, QString::number(y), QString(), QStringLiteral("years")));
    // The outer loop runs over the catalogue's list, so countries come out in catalogue order, not
    // in the title's; languages below work the same way. Identifiers unknown to the catalogue drop
    // out.
    for (const NamedItem &c : cat.countries())
        if (p.countries.contains(c.id))
            countries.append(meta(c.id, c.name, QString(), QStringLiteral("country")));
    for (const NamedItem &l : cat.languages())
        if (p.languages.contains(l.id))
            languages.append(meta(l.id, l.name, QString(), QStringLiteral("language")));
    for (const NamedItem &n : cat.networks())
        if (n.id == p.network)
            networks.append(meta(n.id, n.name, QString(), QStringLiteral("network")));
    for (int g : p.genres)
        genres.append(g);

    // Related titles: same first genre, nearest by identifier.
    PostFilter rf;
    // value(0) yields 0 for a title without genres instead of reading past the end; 0 is also what
    // the taxonomy route treats as no genre chosen.
    rf.genre = p.genres.value(0);
    QList<const PostRow *> related;
    // The title itself is left out before counting, so up to ten others remain. Their order is the
    // one the filter returns for a genre with no other setting.
    for (const PostRow *r : cat.filter(rf))
        if (r->id != p.id && related.size() < 10)
            related.append(r);

    QSqlDatabase db = cat.db();
    // The counts stored with the title are the starting point and rows of post_votes are added on
    // top: 100 stored likes and 3 voted ones give 103.
    int likes = p.likes;
    int dislikes = p.dislikes;
    QString userRate;
    bool inWatchlist = false;
    QString watchStatus;
    // Held as JSON values rather than strings because the quirk further down may replace the
    // season with null. Season and episode identifiers are sent as text, hence "0" and not 0.
    QJsonValue watchSeason = QStringLiteral("0");
    QJsonValue watchEpisode = QStringLiteral("0");
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT action, COUNT(*) FROM post_votes WHERE post_id=? GROUP BY action"));
        q.addBindValue(p.id);
        q.exec();
        // The conditional picks which counter the group's count is added to. Anything but "like"
        // is counted as a dislike, which relies on the vote route storing just those two words.
        while (q.next())
            (q.value(0).toString() == QLatin1String("like") ? likes : dislikes) += q.value(1).toInt();
    }
    if (session) {
        // One query object serves three statements in turn; each prepare() drops the previous
        // result, so a value must be read before the next statement is prepared. A failed or empty
        // query leaves the defaults in place.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT action FROM post_votes WHERE post_id=? AND user_id=?"));
        q.addBindValue(p.id);
        q.addBindValue(session.userId);
        if (q.exec() && q.next())
            userRate = q.value(0).toString();
        q.prepare(QStringLiteral("SELECT 1 FROM watchlist WHERE post_id=? AND user_id=?"));
        q.addBindValue(p.id);
        q.addBindValue(session.userId);
        inWatchlist = q.exec() && q.next();
        q.prepare(QStringLiteral("SELECT status, season_id, episode_id FROM watch_status WHERE post_id=? AND user_id=?"));
        q.addBindValue(p.id);
        q.addBindValue(session.userId);
        if (q.exec() && q.next()) {
            watchStatus = q.value(0).toString();
            watchSeason = q.value(1).toString();
            watchEpisode = q.value(2).toString();
        }
    }
    // Has to come after the watch status is read, otherwise a stored season would overwrite the
    // null.
    if (p.quirks.contains(QLatin1String("null-watch-season")))
        watchSeason = QJsonValue::Null;
    // Used as the divisor for like_percent, which is 0.0 when nobody has voted. The division is
    // done in floating point, so 2 likes and 1 dislike give 66.67 rather than 66.
    const int votes = likes + dislikes;
    // Several fields are derived from the row. A rated title with imdb 8.5 gets "85%" as
    // rotten_tomatometer and "76" as metacritic, since int() cuts 76.5 down. The age rating is
    // looked up by position, ageRate 1 being the first entry, so the order of ageRates() matters;
    // ageRate 0 asks for index -1, for which value() returns a default item instead of failing.
    QJsonObject o{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("fa_title"), p.faTitle},
        {QStringLiteral("link"), QStringLiteral("@LINK@/title/%1").arg(p.id)},
        {QStringLiteral("thumbnail"), p.poster},
        {QStringLiteral("bg_thumbnail"), p.backdrop},
        {QStringLiteral("imdb_rate"), Catalogue::rateText(p)},
        {QStringLiteral("imdb_votes"), p.imdbVotes},
        {QStringLiteral("has_dubbed"), p.hasDubbed},
        {QStringLiteral("has_subtitle"), p.hasSubtitle},
        {QStringLiteral("summary"), p.summary},
        {QStringLiteral("post_type"), p.kind},
        {QStringLiteral("like_info"), QJsonObject{{QStringLiteral("likes"), likes}, {QStringLiteral("dislikes"), dislikes},
                                                   {QStringLiteral("like_percent"), votes ? double(likes) * 100.0 / votes : 0.0}}},
        {QStringLiteral("is_in_watchlist"), inWatchlist},
        {QStringLiteral("agents"), agents},
        {QStringLiteral("related_posts"), cat.cards(related)},
        {QStringLiteral("watch_status"), watchStatus},
        {QStringLiteral("watch_season_id"), watchSeason},
        {QStringLiteral("watch_episode_id"), watchEpisode},
        {QStringLiteral("time"), p.time},
        {QStringLiteral("genres_id"), genres},
        {QStringLiteral("type"), p.series ? QStringLiteral("series") : QStringLiteral("movie")},
        {QStringLiteral("trailer"), QStringLiteral("@MEDIA@/media/trailer/%1/720p-x264.mkv").arg(p.id)},
        {QStringLiteral("status"), QStringLiteral("publish")},
        {QStringLiteral("movie_status"), p.broadcast == QLatin1String("ongoing") ? QStringLiteral("در حال پخش") : QStringLiteral("کامل")},
        {QStringLiteral("update_text"), p.series ? QStringLiteral("قسمت جدید هر هفته جمعه") : QString()},
        {QStringLiteral("age_rate"), cat.ageRates().value(p.ageRate - 1).name},
        {QStringLiteral("awards_summary"), p.imdb >= 8.5 ? QStringLiteral("برنده ۲ جایزه و نامزد ۵ جایزه دیگر") : QString()},
        {QStringLiteral("top250movie"), p.topRank ? QString::number(p.topRank) : QString()},
        {QStringLiteral("rotten_tomatometer"), p.rated() ? QStringLiteral("%1%").arg(int(p.imdb * 10)) : QString()},
        {QStringLiteral("metacritic"), p.rated() ? QString::number(int(p.imdb * 9)) : QString()},
        {QStringLiteral("mal"), p.rated() && p.kind == QLatin1String("anime") ? QString::number(p.imdb, 'f', 2) : QString()},
        {QStringLiteral("mdl"), QString()},
        {QStringLiteral("message"), QString()},
        {QStringLiteral("is_free"), p.free},
        {QStringLiteral("years"), years},
        {QStringLiteral("countries"), countries},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("networks"), networks},
        {QStringLiteral("play_days"), p.broadcast == QLatin1String("ongoing") ? QJsonArray{QStringLiteral("جمعه")} : QJsonArray()},
        {QStringLiteral("collection_posts"), QJsonArray()},
    };
    // The key is absent, not empty, when the user has no vote or there is no session.
    if (!userRate.isEmpty())
        o.insert(QStringLiteral("user_rate"), userRate);
    // A series carries both keys, with movies_dlbox set to null, while a film carries movies_dlbox
    // alone.
    if (p.series) {
        o.insert(QStringLiteral("series_dlbox"), cat.downloadBox(p));
        o.insert(QStringLiteral("movies_dlbox"), QJsonValue::Null);
    } else {
        o.insert(QStringLiteral("movies_dlbox"), cat.downloadBox(p));
    }
    return o;
}

// Binds each path pattern to a handler; the groups captured by the pattern arrive in c.args in
// order, starting at 0. The lambdas hold this, so the Api object must outlive every route
// registered here.
void Api::addCatalogueRoutes()
{
    route("GET", QStringLiteral("/startup"), Access::Anyone, [this](Ctx &c) {
        const Catalogue &cat = m_service.catalogue;
        QJsonArray genres;
        for (const NamedItem &g : cat.genres()) {
            // Three genres show the category card's other faces: no picture, one that is not
            // found, and one that does not decode.
            QString background = QStringLiteral("@MEDIA@/img/genre/%1/background.jpg").arg(g.id);
            if (g.id == 14)
                background.clear();
            else if (g.id == 15)
                background = QStringLiteral("@MEDIA@/img/missing/genre/%1/background.jpg").arg(g.id);
            else if (g.id == 16)
                background = QStringLiteral("@MEDIA@/img/broken/genre/%1/background.jpg").arg(g.id);
            genres.append(QJsonObject{
                {QStringLiteral("id"), g.id},
                {QStringLiteral("name"), g.name},
                {QStringLiteral("link"), QStringLiteral("@LINK@/genre/") + g.slug},
                {QStringLiteral("icon"), QStringLiteral("@MEDIA@/img/genre/%1/icon.png").arg(g.id)},
                {QStringLiteral("background_url"), background},
                {QStringLiteral("count"), cat.genreCount(g.id)},
            });
        }
        const int build = VELMORA_BUILD_NUMBER;
        // These values describe no update: the offered version equals the running build and the
        // required one is 1. The block below overwrites them when an update is announced.
        QJsonObject version{
            {QStringLiteral("version"), build},
            {QStringLiteral("requires_version"), 1},
            {QStringLiteral("version_name"), QStringLiteral("1.0.0")},
            {QStringLiteral("description"), QString()},
            {QStringLiteral("direct_download_link"), QString()},
            {QStringLiteral("playstore_download_link"), QString()},
        };
        if (m_service.announceUpdate) {
            const int next = m_service.updateVersion();
            version.insert(QStringLiteral("version"), next);
            // The required version rises to the announced one only when requireUpdate is set;
            // otherwise it stays 1 and just the offered version grows.
            version.insert(QStringLiteral("requires_version"), m_service.requireUpdate ? next : 1);
            version.insert(QStringLiteral("version_name"), QStringLiteral("1.1.0 (%1)").arg(next));
            version.insert(QStringLiteral("description"),
                           QStringLiteral("• پخش روان‌تر در اینترنت‌های کند\n• امکان دانلود هم‌زمان چند قسمت\n• رفع مشکلات گزارش‌شده"));
            version.insert(QStringLiteral("direct_download_link"), QStringLiteral("@MEDIA@/updates/") + m_service.installerName());
        }
        bool unread = false;
        // A pending session is treated like no session, so have_unread_notif stays false for it.
        if (c.session && !c.session.pending) {
            QSqlQuery q(cat.db());
            // Counts notifications addressed to this user or, with a null user_id, to everybody,
            // as long as this user has no matching row in notification_reads. The user identifier
            // is bound twice because the statement has two positional placeholders.
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM notifications n WHERE (n.user_id IS NULL OR n.user_id=?) AND NOT EXISTS"
                                     " (SELECT 1 FROM notification_reads r WHERE r.user_id=? AND r.notification_id=n.id)"));
            q.addBindValue(c.session.userId);
            q.addBindValue(c.session.userId);
            unread = q.exec() && q.next() && q.value(0).toInt() > 0;
        }
        PostFilter promo;
        promo.free = true;
        // A pending session is reported as signed out and gets vipInfo(0), the same as a visitor
        // without a session.
        const bool auth = c.session && !c.session.pending;
        return ok(QJsonObject{
            {QStringLiteral("genres"), genres},
            {QStringLiteral("version"), version},
            {QStringLiteral("about_us"), QJsonObject{{QStringLiteral("about"), QStringLiteral("ولمورا، سرویس تماشای آنلاین فیلم و سریال با دوبله و زیرنویس فارسی.")},
                                                     {QStringLiteral("instagram_page"), QStringLiteral("https://instagram.com/velmora.demo")},
                                                     {QStringLiteral("telegram_channel"), QStringLiteral(VELMORA_SUPPORT_TELEGRAM)}}},
            {QStringLiteral("vip_info"), auth ? vipInfo(c.session.userId) : vipInfo(0)},
            {QStringLiteral("promotions"), cat.cards(Catalogue::page(cat.filter(promo), 1, 6))},
            {QStringLiteral("support_link"), QStringLiteral(VELMORA_SUPPORT_TELEGRAM)},
            {QStringLiteral("is_auth"), auth},
            {QStringLiteral("have_unread_notif"), unread},
            {QStringLiteral("url_hash"), QStringLiteral("demo-%1").arg(m_service.apiPort)},
            {QStringLiteral("app_type"), QStringLiteral("desktop")},
        });
    });

    route("GET", QStringLiteral("/home/sections"), Access::Anyone, [this](Ctx &) { return ok(homeSections()); });

    // Genres are not part of this answer, as the start-up bundle already delivers them with their
    // pictures and counts.
    route("GET", QStringLiteral("/search_taxonomies"), Access::Anyone, [this](Ctx &) {
        auto list = [](const QList<NamedItem> &items) {
            QJsonArray a;
            for (const NamedItem &i : items)
                a.append(QJsonObject{{QStringLiteral("id"), i.id}, {QStringLiteral("name"), i.name}});
            return a;
        };
        const Catalogue &cat = m_service.catalogue;
        return ok(QJsonObject{{QStringLiteral("countries"), list(cat.countries())},
                              {QStringLiteral("languages"), list(cat.languages())},
                              {QStringLiteral("age_rates"), list(cat.ageRates())},
                              {QStringLiteral("networks"), list(cat.networks())}});
    });

    // "/archive/<type>" (parameter form) and "/archive/<taxonomy>/<id>" (taxonomy form).
    route("GET", QStringLiteral("/archive/([^/]+)"), Access::Anyone, [this](Ctx &c) {
        PostFilter f;
        // The path segment may join several kinds, as in "movies,series"; a segment with one
        // unknown kind is refused as a whole.
        if (!readKinds(c.args[0], f.kinds))
            return unknownKind();
        f.genre = intArg(c.req.value(QStringLiteral("genre")));
        f.imdbMin = c.req.value(QStringLiteral("imdb")).toDouble();
        f.orderBy = c.req.value(QStringLiteral("order_by"));
        f.broadcast = splitList(c.req.value(QStringLiteral("broadcast_status")));
        f.dlboxType = c.req.value(QStringLiteral("dlbox_type"));
        f.miniSerial = onFlag(c.req.value(QStringLiteral("mini_serial")));
        f.free = onFlag(c.req.value(QStringLiteral("free")));
        f.dubbed = onFlag(c.req.value(QStringLiteral("is_dubbed")));
        const Catalogue &cat = m_service.catalogue;
        return listingPage(cat, c.req, cat.filter(f));
    });
    route("GET", QStringLiteral("/archive/([^/]+)/([^/]+)"), Access::Anyone, [this](Ctx &c) {
        PostFilter f;
        if (!Catalogue::setTaxonomy(f, c.args[0], intArg(c.args[1])))
            return fail(404, QStringLiteral("دسته‌بندی مورد نظر پیدا نشد"));
        // The genre parameter only fills a gap: when the path has already chosen genre 5, a
        // genre=7 parameter is ignored. This is why setTaxonomy has to run first.
        if (f.genre == 0)
            f.genre = intArg(c.req.value(QStringLiteral("genre")));
        // The path is taken up by the taxonomy here, so the kinds come from the query and may be
        // missing, which leaves the kind list empty.
        if (!readKinds(c.req.value(QStringLiteral("type")), f.kinds))
            return unknownKind();
        f.orderBy = c.req.value(QStringLiteral("order_by"));
        f.imdbMin = c.req.value(QStringLiteral("imdb")).toDouble();
        const Catalogue &cat = m_service.catalogue;
        return listingPage(cat, c.req, cat.filter(f));
    });

    // The ranked lists come whole; places the catalogue does not carry are titles without an
    // identifier, some of them without a year, a score or pictures.
    auto top250 = [this](bool series) {
        const Catalogue &cat = m_service.catalogue;
        QJsonArray list;
        const QList<const PostRow *> ranked = cat.topList(series);
        // Goes by index because the place in the list is the rank. A null entry marks a place the
        // catalogue does not carry, and skipping it would shift the ranks after it.
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            if (ranked[i]) {
                list.append(cat.card(*ranked[i]));
                continue;
            }
            const int rank = int(i + 1);
            // Everything in a filler entry is computed from rank and k, so repeated requests give
            // the same list. Rank 27 gives k 3 and no pictures; rank 36 gives k 4 and picture
            // paths under "missing". Ranks 1 to 8 have k 0 and so no pictures, and rank 81 with k
            // 9 meets both tests, where the first one wins.
            const int k = rank / 9;
            // The offset of 500 keeps the picture numbers of the two lists apart: rank 40 is 90040
            // among films and 90540 among series.
            const int art = 90000 + rank + (series ? 500 : 0);
            QString poster = QStringLiteral("@MEDIA@/img/poster/%1.jpg").arg(art);
            QString backdrop = QStringLiteral("@MEDIA@/img/backdrop/%1.jpg").arg(art);
            if (k % 3 == 0) {
                poster.clear();
                backdrop.clear();
            } else if (k % 5 == 4) {
                poster = QStringLiteral("@MEDIA@/img/missing/poster/%1.jpg").arg(art);
                backdrop = QStringLiteral("@MEDIA@/img/missing/backdrop/%1.jpg").arg(art);
            }
            // Worked through for rank 36, k is 4: the score is "7.3" from 9 - 6, the genre list is
            // empty because k is even, and the year is 1996. For rank 45, k is 5: the score is
            // "7.4", the genres are 12 and 17, and the year list is empty.
            list.append(QJsonObject{{QStringLiteral("id"), 0},
                                    {QStringLiteral("title"), QStringLiteral("Uncatalogued Title %1").arg(rank)},
                                    {QStringLiteral("fa_title"), QStringLiteral("عنوان خارج از آرشیو %1").arg(rank)},
                                    {QStringLiteral("thumbnail"), poster},
                                    {QStringLiteral("bg_thumbnail"), backdrop},
                                    {QStringLiteral("imdb_rate"), k % 4 >= 2 ? QString() : QStringLiteral("7.%1").arg(9 - rank % 10)},
                                    {QStringLiteral("has_dubbed"), rank % 2 == 0},
                                    {QStringLiteral("genres_id"), k % 2 ? QJsonArray{1 + rank % 17, 1 + (rank + 5) % 17} : QJsonArray()},
                                    {QStringLiteral("years"), k % 4 == 1 || k % 4 == 3 ? QJsonArray() : QJsonArray{int(1990 + rank % 30)}},
                                    {QStringLiteral("summary"), QString()}});
        }
        return ok(list);
    };
    // top250 is captured by value because it is a local of this method and would be gone by the
    // time a request arrives.
    route("GET", QStringLiteral("/top-250-movies"), Access::Anyone, [top250](Ctx &) { return top250(false); });
    route("GET", QStringLiteral("/top-250-series"), Access::Anyone, [top250](Ctx &) { return top250(true); });

    route("GET", QStringLiteral("/advanced_search"), Access::Anyone, [this](Ctx &c) {
        const Catalogue &cat = m_service.catalogue;
        PostFilter f;
        f.text = c.req.value(QStringLiteral("s"));
        if (!readKinds(c.req.value(QStringLiteral("type")), f.kinds))
            return unknownKind();
        f.genre = intArg(c.req.value(QStringLiteral("genre_id")));
        f.imdbMin = c.req.value(QStringLiteral("imdb")).toDouble();
        // This route reads "orderby", while the archive routes read "order_by".
        f.orderBy = c.req.value(QStringLiteral("orderby"));
        f.country = intArg(c.req.value(QStringLiteral("country")));
        f.language = intArg(c.req.value(QStringLiteral("language")));
        const QString age = c.req.value(QStringLiteral("age_rate")).trimmed();
        if (!age.isEmpty()) {
            // The -1 marks a rating that was asked for but not recognised, which keeps it distinct
            // from a request without age_rate, where the filter's own default stays. The loop
            // accepts the rating's name or its identifier written as text.
            f.ageRate = -1;
            for (const NamedItem &a : cat.ageRates())
                if (a.name == age || QString::number(a.id) == age)
                    f.ageRate = a.id;
        }
        f.network = intArg(c.req.value(QStringLiteral("network")));
        f.actorName = c.req.value(QStringLiteral("actor"));
        f.directorName = c.req.value(QStringLiteral("director"));
        f.dubbed = onFlag(c.req.value(QStringLiteral("is_dubbed")));
        f.yearFrom = intArg(c.req.value(QStringLiteral("year_from")));
        f.yearTo = intArg(c.req.value(QStringLiteral("year_to")));
        return listingPage(cat, c.req, cat.filter(f));
    });

    route("GET", QStringLiteral("/post/(\\d+)"), Access::Anyone, [this](Ctx &c) {
        // The pattern admits digits only, but a number too large for int makes toInt() return 0,
        // so the lookup is then made for identifier 0.
        const PostRow *p = m_service.catalogue.post(c.args[0].toInt());
        if (!p)
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        return ok(postDetails(*p, c.session));
    });

    // Works as a toggle with three outcomes: a first vote is stored, the same vote again removes
    // it, and the opposite vote replaces the earlier one.
    route("GET", QStringLiteral("/like_dislike/post/(\\d+)/([a-z]+)"), Access::Member, [this](Ctx &c) {
        const PostRow *p = m_service.catalogue.post(c.args[0].toInt());
        if (!p)
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        const QString action = c.args[1];
        // The path pattern lets through any lowercase word, so this check is what keeps other
        // words out of post_votes, where postDetails would count them as dislikes.
        if (action != QLatin1String("like") && action != QLatin1String("dislike"))
            return fail(422, QStringLiteral("نوع رای معتبر نیست"));
        QSqlDatabase db = m_service.catalogue.db();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT action FROM post_votes WHERE user_id=? AND post_id=?"));
        q.addBindValue(c.session.userId);
        q.addBindValue(p->id);
        // Empty when the user has not voted yet; action is "like" or "dislike" by now, so the
        // empty string cannot match it and the vote is stored.
        const QString previous = q.exec() && q.next() ? q.value(0).toString() : QString();
        QString message;
        if (previous == action) {
            sqlExec(db, QStringLiteral("DELETE FROM post_votes WHERE user_id=? AND post_id=?"), {c.session.userId, p->id});
            message = QStringLiteral("رای شما حذف شد");
        } else {
            // OR REPLACE swaps the old row through a uniqueness constraint of the table, so a
            // changed vote depends on one covering user and post. No columns are named, so the
            // values must follow the table's column order.
            sqlExec(db, QStringLiteral("INSERT OR REPLACE INTO post_votes VALUES(?,?,?)"), {c.session.userId, p->id, action});
            message = QStringLiteral("رای شما ثبت شد");
        }
        // Must come after the write so that the counts include the change. The full details are
        // built and just like_info is sent back.
        const QJsonObject details = postDetails(*p, c.session);
        return ok(details.value(QStringLiteral("like_info")), message);
    });

    route("GET", QStringLiteral("/post/(\\d+)/comments"), Access::Anyone, [this](Ctx &c) {
        const int postId = c.args[0].toInt();
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        QSqlDatabase db = m_service.catalogue.db();
        // Taken once so that all relative times in one answer are measured from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        // Reads columns by position, so the two SELECT statements below must keep the same column
        // list in the same order; 4 is created_at, for instance, and 8 is user_id. A null user_id
        // gives the guest picture. The percentage here is a whole number, so 1 like and 2 dislikes
        // give 33, and no votes give 0.
        auto item = [&](QSqlQuery &q) {
            const int likes = q.value(5).toInt();
            const int dislikes = q.value(6).toInt();
            return QJsonObject{
                {QStringLiteral("id"), QString::number(q.value(0).toInt())},
                {QStringLiteral("content"), q.value(3).toString()},
                {QStringLiteral("author"), q.value(2).toString()},
                {QStringLiteral("avatar"), q.value(8).isNull() ? QStringLiteral("@MEDIA@/img/avatar/guest.png")
                                                                : QStringLiteral("@MEDIA@/img/avatar/user/%1.png").arg(q.value(8).toInt())},
                {QStringLiteral("like_info"), QJsonObject{{QStringLiteral("likes"), likes}, {QStringLiteral("dislikes"), dislikes},
                                                           {QStringLiteral("like_percent"), likes + dislikes ? likes * 100 / (likes + dislikes) : 0}}},
                {QStringLiteral("hasSpoil"), q.value(7).toBool()},
                {QStringLiteral("parent_id"), QString::number(q.value(1).toInt())},
                {QStringLiteral("converted_created_at"), texts::relativeTime(QDateTime::fromSecsSinceEpoch(q.value(4).toLongLong()), now)},
            };
        };
        QJsonArray list;
        QSqlQuery top(db);
        // The limit and offset apply to top-level comments, those with parent_id 0. Page 3 skips
        // the 20 newest, and the id settles the order of comments written in the same second, so
        // pages cut the list consistently.
        top.prepare(QStringLiteral("SELECT id, parent_id, author, content, created_at, likes, dislikes, has_spoil, user_id FROM comments"
                                   " WHERE post_id=? AND parent_id=0 ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"));
        top.addBindValue(postId);
        top.addBindValue(kCommentPageSize);
        top.addBindValue((pageOf(c.req) - 1) * kCommentPageSize);
        top.exec();
        while (top.next()) {
            list.append(item(top));
            // Replies follow their parent directly in one flat list, oldest first, and are told
            // apart by parent_id. They do not count towards the page size, so a page can hold more
            // than 10 entries. The lookup goes one level deep, to rows whose parent is the
            // top-level comment.
            QSqlQuery replies(db);
            replies.prepare(QStringLiteral("SELECT id, parent_id, author, content, created_at, likes, dislikes, has_spoil, user_id FROM comments"
                                           " WHERE parent_id=? ORDER BY created_at, id"));
            replies.addBindValue(top.value(0).toInt());
            replies.exec();
            while (replies.next())
                list.append(item(replies));
        }
        return ok(list);
    });

    route("POST", QStringLiteral("/comment/(\\d+)/add"), Access::Member, [this](Ctx &c) {
        const int postId = c.args[0].toInt();
        if (!m_service.catalogue.post(postId))
            return fail(404, QStringLiteral("محتوای مورد نظر پیدا نشد"));
        // Trimmed before both checks, so a comment of spaces counts as empty and outer blanks do
        // not use up the limit. Exactly 2000 is accepted and 2001 is refused; size() counts UTF-16
        // units, so an emoji outside the basic range takes two.
        const QString text = c.req.value(QStringLiteral("comment")).trimmed();
        if (text.isEmpty())
            return fail(422, QStringLiteral("متن نظر را وارد کنید"));
        if (text.size() > 2000)
            return fail(422, QStringLiteral("متن نظر نباید بیشتر از ۲۰۰۰ کاراکتر باشد"));
        // A value of 0 makes this a top-level comment, since the listing selects those by
        // parent_id=0.
        const int parent = intArg(c.req.value(QStringLiteral("comment_id")));
        const QJsonObject user = userData(c.session.userId);
        // The nickname is preferred and the username stands in when it is empty. The chosen name
        // is stored in the comment row, and the listing shows that stored text rather than looking
        // the user up.
        const QString author = user.value(QStringLiteral("nickname")).toString().isEmpty() ? user.value(QStringLiteral("username")).toString()
                                                                                         : user.value(QStringLiteral("nickname")).toString();
        // The values must follow the column list exactly. Likes and dislikes are not named, so
        // they start from the table's defaults, and created_at is in seconds, the unit the listing
        // converts back from.
        sqlExec(m_service.catalogue.db(),
                QStringLiteral("INSERT INTO comments(post_id, parent_id, user_id, author, content, has_spoil, created_at) VALUES(?,?,?,?,?,?,?)"),
                {postId, parent, c.session.userId, author, text, onFlag(c.req.value(QStringLiteral("spoil_comment"))),
                 QDateTime::currentSecsSinceEpoch()});
        return ok(QJsonValue::Undefined, QStringLiteral("نظر شما با موفقیت ثبت شد"));
    });
}
