/*
 * Opens the SQLite catalogue, seeds it when it is missing or of another version, and reads it into
 * memory, where listings are answered without further queries. Loading appends the generated
 * titles to the stored ones and then ranks the top lists. Requests usually run from filter()
 * through page() to cards(). The lists hold pointers into m_posts, so that list must not grow or
 * be reordered once loading has ended. load() adds to m_posts without clearing it, so open() is
 * meant to succeed once per object.
 */
#include "catalogue.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

bool sqlExec(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        qWarning().noquote() << "SQL prepare failed:" << q.lastError().text() << sql;
        return false;
    }
    // Values bind by position, so their order must match the question marks in the statement.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning().noquote() << "SQL failed:" << q.lastError().text() << sql;
        return false;
    }
    return true;
}

namespace {

// Reads a JSON array stored in a text column. Text that is not an array gives an empty list, and
// an element that is not a number becomes 0.
QList<int> intList(const QVariant &json)
{
    QList<int> out;
    for (const auto &v : QJsonDocument::fromJson(json.toByteArray()).array())
        out.append(v.toInt());
    return out;
}

QStringList textList(const QVariant &json)
{
    QStringList out;
    for (const auto &v : QJsonDocument::fromJson(json.toByteArray()).array())
        out.append(v.toString());
    return out;
}

QList<NamedItem> loadNamed(QSqlDatabase db, const QString &table, bool hasSlug, bool hasType = false)
{
    QList<NamedItem> out;
    QSqlQuery q(db);
    // Table and column names cannot be bound as values, so they are put into the text; callers
    // pass fixed names. If the query fails, the loop below finds no row and the list stays empty.
    q.exec(QStringLiteral("SELECT id, name%1%2 FROM %3 ORDER BY id")
               .arg(hasSlug ? QStringLiteral(", slug") : QString(), hasType ? QStringLiteral(", type") : QString(), table));
    while (q.next()) {
        NamedItem item;
        item.id = q.value(0).toInt();
        item.name = q.value(1).toString();
        if (hasSlug)
            item.slug = q.value(2).toString();
        // The type column moves with the slug: it is column 3 when a slug is selected and column 2
        // otherwise.
        if (hasType)
            item.type = q.value(hasSlug ? 3 : 2).toString();
        out.append(item);
    }
    return out;
}

} // namespace

namespace {

int seedVersionOf(const QString &path)
{
    // Stays 0 when the file cannot be opened or read, which differs from kSeedVersion and makes
    // open() seed anew.
    int version = 0;
    {
        // A connection name of its own keeps this check apart from the main connection. The block
        // ends the lives of db and the query before removeDatabase(), which must not run while
        // either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("velmora-demo-version"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("velmora-demo-version"));
    return version;
}

// Where each title's pictures are served from; some titles have none, or ones that fail.
void setImageAddresses(PostRow &p)
{
    const QString id = QString::number(p.id);
    // The first matching quirk wins, so "no-backdrop" counts only for a title with none of the
    // other three. Title 1001 without quirks gets "@MEDIA@/img/poster/1001.jpg".
    if (p.quirks.contains(QLatin1String("no-images"))) {
        p.poster.clear();
        p.backdrop.clear();
    } else if (p.quirks.contains(QLatin1String("missing-images"))) {
        p.poster = QStringLiteral("@MEDIA@/img/missing/poster/%1.jpg").arg(id);
        p.backdrop = QStringLiteral("@MEDIA@/img/missing/backdrop/%1.jpg").arg(id);
    } else if (p.quirks.contains(QLatin1String("broken-images"))) {
        p.poster = QStringLiteral("@MEDIA@/img/broken/poster/%1.jpg").arg(id);
        p.backdrop = QStringLiteral("@MEDIA@/img/broken/backdrop/%1.jpg").arg(id);
    } else {
        p.poster = QStringLiteral("@MEDIA@/img/poster/%1.jpg").arg(id);
        p.backdrop = p.quirks.contains(QLatin1String("no-backdrop")) ? QString() : QStringLiteral("@MEDIA@/img/backdrop/%1.jpg").arg(id);
    }
}

} // namespace

bool Catalogue::open(const QString &path, QString &error)
{
    // Must be checked before the database is opened, since opening creates a missing file.
    bool fresh = !QFileInfo::exists(path);
    // The version check closes its connection before the files are removed. The -wal and -shm
    // files go as well, because they belong to the old database and must not meet the new one.
    if (!fresh && seedVersionOf(path) != kSeedVersion) {
        // Made by an older service: its titles and accounts no longer match this one's.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        fresh = true;
        m_reseeded = true;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        error = QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text());
        return false;
    }
    sqlExec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it is
    // set on every open and before the seeding starts.
    sqlExec(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    if (fresh) {
        db.transaction();
        seed(db);
        // Written after the rows: a run cut short before this point leaves version 0, and the next
        // start seeds again.
        sqlExec(db, QStringLiteral("PRAGMA user_version=%1").arg(kSeedVersion));
        db.commit();
    }
    return load(error);
}

bool Catalogue::load(QString &error)
{
    QSqlDatabase d = db();
    m_genres = loadNamed(d, QStringLiteral("genres"), true);
    m_countries = loadNamed(d, QStringLiteral("countries"), true);
    m_languages = loadNamed(d, QStringLiteral("languages"), false);
    m_ageRates = loadNamed(d, QStringLiteral("age_rates"), false);
    m_networks = loadNamed(d, QStringLiteral("networks"), false);
    m_people = loadNamed(d, QStringLiteral("people"), false, true);
    // Maps an identifier to its position in m_people, which person() turns into a pointer.
    for (qsizetype i = 0; i < m_people.size(); ++i)
        m_peopleIndex.insert(m_people[i].id, i);

    QSqlQuery q(d);
    // The column order here must match the order of the reads below, which step through the row
    // with c++. A column added in one place has to be added at the same place in the other.
    if (!q.exec(QStringLiteral(
            "SELECT id, title, fa_title, kind, is_series, years, imdb, imdb_votes, has_dubbed, has_subtitle, summary, genres, "
            "countries, languages, network, age_rate, time, free, mini_serial, broadcast, created_at, modified_at, views, likes, "
            "dislikes, actors, directors, dlbox, dlbox_types, quirks FROM posts ORDER BY id"))) {
        error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        PostRow p;
        int c = 0;
        p.id = q.value(c++).toInt();
        p.title = q.value(c++).toString();
        p.faTitle = q.value(c++).toString();
        p.kind = q.value(c++).toString();
        p.series = q.value(c++).toBool();
        p.years = intList(q.value(c++));
        p.imdb = q.value(c++).toDouble();
        p.imdbVotes = q.value(c++).toInt();
        p.hasDubbed = q.value(c++).toBool();
        p.hasSubtitle = q.value(c++).toBool();
        p.summary = q.value(c++).toString();
        p.genres = intList(q.value(c++));
        p.countries = intList(q.value(c++));
        p.languages = intList(q.value(c++));
        p.network = q.value(c++).toInt();
        p.ageRate = q.value(c++).toInt();
        p.time = q.value(c++).toInt();
        p.free = q.value(c++).toBool();
        p.miniSerial = q.value(c++).toBool();
        p.broadcast = q.value(c++).toString();
        p.created = q.value(c++).toLongLong();
        p.modified = q.value(c++).toLongLong();
        p.views = q.value(c++).toInt();
        p.likes = q.value(c++).toInt();
        p.dislikes = q.value(c++).toInt();
        p.actors = intList(q.value(c++));
        p.directors = intList(q.value(c++));
        p.dlbox = q.value(c++).toByteArray();
        p.dlboxTypes = textList(q.value(c++));
        p.quirks = textList(q.value(c++));
        setImageAddresses(p);
        // The size before the append is the position the row is about to take.
        m_index.insert(p.id, m_posts.size());
        m_posts.append(p);
    }
    // Checked before the generated titles are added, since they would hide an empty table.
    if (m_posts.isEmpty()) {
        error = QStringLiteral("the catalogue is empty");
        return false;
    }
    addGenerated();
    rankTopLists();
    return true;
}

void Catalogue::addGenerated()
{
    m_posts.reserve(m_posts.size() + kGeneratedTitles);
    // Runs from 1521 to 3510, right after the seeded range, so the identifiers do not collide with
    // seeded ones.
    for (int id = kFirstId + kSeededTitles; id <= kLastId; ++id) {
        PostRow p = generatedTitle(id);
        setImageAddresses(p);
        m_index.insert(p.id, m_posts.size());
        m_posts.append(std::move(p));
    }
}

void Catalogue::rankTopLists()
{
    // The seeded titles with a rating, best first; every ninth place from the fifth on belongs to
    // a title the catalogue does not carry.
    for (const bool series : {false, true}) {
        // Takes addresses of elements of m_posts, so this must run after addGenerated() has
        // finished appending.
        QList<PostRow *> ranked;
        for (PostRow &p : m_posts)
            if (p.id < kFirstId + kSeededTitles && p.series == series && p.rated())
                ranked.append(&p);
        std::stable_sort(ranked.begin(), ranked.end(), [](const PostRow *a, const PostRow *b) {
            // Higher score first, then more votes, then the lower identifier, so that equal scores
            // rank the same on every start.
            return a->imdb != b->imdb ? a->imdb > b->imdb : a->imdbVotes != b->imdbVotes ? a->imdbVotes > b->imdbVotes : a->id < b->id;
        });
        QList<const PostRow *> &list = m_top[series ? 1 : 0];
        list.clear();
        qsizetype next = 0;
        for (int rank = 1; rank <= 250; ++rank) {
            // Places 5, 14, 23 and so on up to 248 stay null, as do all places after the titles
            // run out. A null place does not use up a title: the fifth best one takes rank 6. That
            // leaves room for 222 titles; the others keep topRank 0.
            if (rank % 9 == 5 || next >= ranked.size()) {
                list.append(nullptr);
                continue;
            }
            ranked[next]->topRank = rank;
            list.append(ranked[next++]);
        }
    }
}

QList<const PostRow *> Catalogue::topList(bool series) const
{
    return m_top[series ? 1 : 0];
}

// Returns null for an unknown identifier. The pointer leads into m_posts and lives as long as the
// catalogue.
const PostRow *Catalogue::post(int id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.cend() ? nullptr : &m_posts[*it];
}

const NamedItem *Catalogue::person(int id) const
{
    const auto it = m_peopleIndex.constFind(id);
    return it == m_peopleIndex.cend() ? nullptr : &m_people[*it];
}

int Catalogue::genreCount(int genre) const
{
    // Scans all titles, generated ones included, on each call.
    return int(std::count_if(m_posts.cbegin(), m_posts.cend(), [&](const PostRow &p) { return p.genres.contains(genre); }));
}

// A title must pass every criterion that is set; a zero number, an empty text or list, or a false
// flag sets none. The result points into m_posts and is sorted but not cut into pages.
QList<const PostRow *> Catalogue::filter(const PostFilter &f) const
{
    QList<const PostRow *> out;
    const QString text = f.text.trimmed();
    // A blank name matches every title. Otherwise one listed person whose name contains the text
    // is enough, whatever the case; identifiers without a person entry are skipped.
    auto personMatches = [&](const QList<int> &ids, const QString &name) {
        if (name.trimmed().isEmpty())
            return true;
        for (int id : ids)
            if (const NamedItem *p = person(id); p && p->name.contains(name.trimmed(), Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (const PostRow &p : m_posts) {
        if (!f.kinds.isEmpty() && !f.kinds.contains(p.kind))
            continue;
        if (f.genre > 0 && !p.genres.contains(f.genre))
            continue;
        // An unrated title has score 0 and so fails any minimum.
        if (f.imdbMin > 0 && p.imdb < f.imdbMin)
            continue;
        if (!f.broadcast.isEmpty() && !f.broadcast.contains(p.broadcast))
            continue;
        if (!f.dlboxType.isEmpty() && !p.dlboxTypes.contains(f.dlboxType))
            continue;
        if (f.miniSerial && !p.miniSerial)
            continue;
        if (f.free && !p.free)
            continue;
        if (f.dubbed && !p.hasDubbed)
            continue;
        if (f.country > 0 && !p.countries.contains(f.country))
            continue;
        if (f.language > 0 && !p.languages.contains(f.language))
            continue;
        if (f.network > 0 && p.network != f.network)
            continue;
        if (f.ageRate > 0 && p.ageRate != f.ageRate)
            continue;
        // `person` may appear in either role, while `actor` and `director` below are each tied to
        // their own list and must both hold when both are set.
        if (f.person > 0 && !p.actors.contains(f.person) && !p.directors.contains(f.person))
            continue;
        if ((f.actor > 0 && !p.actors.contains(f.actor)) || (f.director > 0 && !p.directors.contains(f.director)))
            continue;
        if (!personMatches(p.actors, f.actorName) || !personMatches(p.directors, f.directorName))
            continue;
        // A title without a year is outside every year bound.
        const int year = p.years.value(0);
        // Only the first listed year counts: a title with years 2015 and 2018 is dropped by
        // yearFrom = 2016.
        if ((f.yearFrom > 0 || f.yearTo > 0) && year == 0)
            continue;
        if (f.yearFrom > 0 && year < f.yearFrom)
            continue;
        if (f.yearTo > 0 && year > f.yearTo)
            continue;
        if (!text.isEmpty() && !p.title.contains(text, Qt::CaseInsensitive) && !p.faTitle.contains(text, Qt::CaseInsensitive))
            continue;
        out.append(&p);
    }
    // Each order is descending and settles ties by the higher identifier, so pages cut from
    // repeated calls line up. An empty or unknown order falls back to the newest first.
    const QString order = f.orderBy;
    auto byNewest = [](const PostRow *a, const PostRow *b) { return a->created != b->created ? a->created > b->created : a->id > b->id; };
    if (order == QLatin1String("modified"))
        std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->modified != b->modified ? a->modified > b->modified : a->id > b->id; });
    else if (order == QLatin1String("release"))
        std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->years.value(0) != b->years.value(0) ? a->years.value(0) > b->years.value(0) : a->id > b->id; });
    else if (order == QLatin1String("imdb_rate") || order == QLatin1String("imdb"))
        std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->imdb != b->imdb ? a->imdb > b->imdb : a->id > b->id; });
    else if (order == QLatin1String("popular") || order == QLatin1String("views"))
        std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->views != b->views ? a->views > b->views : a->id > b->id; });
    else
        std::stable_sort(out.begin(), out.end(), byNewest);
    return out;
}

QList<const PostRow *> Catalogue::page(const QList<const PostRow *> &all, int page, int size)
{
    // Pages count from 1, and lower numbers are read as 1. With 45 titles and size 20, page 3
    // starts at 40 and holds 5, while page 4 starts at 60 and is empty. Widening before the
    // multiplication keeps a huge page number from overflowing int.
    const qsizetype from = qsizetype(qMax(1, page) - 1) * size;
    if (from >= all.size())
        return {};
    return all.mid(from, size);
}

bool Catalogue::setTaxonomy(PostFilter &f, const QString &taxonomy, int id)
{
    // Sets one field and leaves the rest of the filter alone, so it can be combined with other
    // criteria. An unknown name changes nothing.
    const QString t = taxonomy.trimmed().toLower();
    auto is = [&](const char *singular, const char *plural) { return t == QLatin1String(singular) || t == QLatin1String(plural); };
    if (is("genre", "genres"))
        f.genre = id;
    else if (is("country", "countries"))
        f.country = id;
    else if (is("language", "languages"))
        f.language = id;
    else if (is("network", "networks"))
        f.network = id;
    else if (is("age_rate", "age_rates"))
        f.ageRate = id;
    else if (is("actor", "actors") || t == QLatin1String("cast"))
        f.actor = id;
    else if (is("director", "directors") || t == QLatin1String("crew"))
        f.director = id;
    else if (t == QLatin1String("agents"))
        f.person = id;
    else if (is("year", "years")) {
        // A year no title has still narrows the listing (to nothing).
        f.yearFrom = qMax(1, id);
        // Both bounds get the same value, which selects a single year. Without the lower limit of
        // 1, year 0 would read as no bound in filter().
        f.yearTo = qMax(1, id);
    } else
        return false;
    return true;
}

QJsonValue Catalogue::downloadBox(const PostRow &p) const
{
    // Empty bytes mark a generated title. A seeded title without files holds the text "null"
    // instead, which is neither array nor object and ends in the Null below.
    if (p.dlbox.isEmpty())
        return generatedDownloadBox(p);
    const QJsonDocument doc = QJsonDocument::fromJson(p.dlbox);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue::Null;
}

QJsonObject Catalogue::card(const PostRow &p, bool strictRate) const
{
    QJsonArray genres;
    for (int g : p.genres)
        genres.append(g);
    QJsonArray years;
    for (int y : p.years)
        years.append(y);
    QJsonObject o{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("fa_title"), p.faTitle},
        {QStringLiteral("thumbnail"), p.poster},
        {QStringLiteral("bg_thumbnail"), p.backdrop},
        {QStringLiteral("imdb_rate"), rateText(p)},
        {QStringLiteral("has_dubbed"), p.hasDubbed},
        {QStringLiteral("genres_id"), genres},
        {QStringLiteral("years"), years},
    };
    // Replaces the text set above with a number for titles with this quirk, unless the caller
    // insists on text. An unrated title keeps its empty text.
    if (!strictRate && p.rated() && p.quirks.contains(QLatin1String("rate-number")))
        o.insert(QStringLiteral("imdb_rate"), p.imdb);
    // With "no-summary" the text moves to another key and the card has no "summary" at all;
    // "null-summary" takes effect only when the summary is empty.
    if (p.quirks.contains(QLatin1String("no-summary")))
        o.insert(QStringLiteral("fa_plot_movie"), p.summary);
    else if (p.summary.isEmpty() && p.quirks.contains(QLatin1String("null-summary")))
        o.insert(QStringLiteral("summary"), QJsonValue::Null);
    else
        o.insert(QStringLiteral("summary"), p.summary);
    return o;
}

QString Catalogue::rateText(const PostRow &p)
{
    // A score of 7 gives "7.0", so the text has a decimal even for whole numbers.
    return p.rated() ? QString::number(p.imdb, 'f', 1) : QString();
}

QJsonArray Catalogue::cards(const QList<const PostRow *> &list, bool strictRate) const
{
    QJsonArray out;
    // Every entry is dereferenced, so the null places of topList() must be taken out before a list
    // is passed here.
    for (const PostRow *p : list)
        out.append(card(*p, strictRate));
    return out;
}
