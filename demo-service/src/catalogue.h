#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One title of the catalogue, kept in memory for listings (the rows live in SQLite).
struct PostRow
{
    int id = 0;
    QString title;
    QString faTitle;
    QString kind;           // "movies", "series", "animations", "anime"
    bool series = false;    // true when the title has seasons
    QList<int> years;
    double imdb = 0;
    int imdbVotes = 0;
    bool hasDubbed = false;
    bool hasSubtitle = false;
    QString summary;
    QList<int> genres;
    QList<int> countries;
    QList<int> languages;
    int network = 0;
    int ageRate = 0;
    int time = 0;           // seconds
    bool free = false;
    bool miniSerial = false;
    QString broadcast;      // "ongoing", "ended" or empty
    qint64 created = 0;     // seconds since the epoch
    qint64 modified = 0;
    int views = 0;
    int likes = 0;
    int dislikes = 0;
    QList<int> actors;
    QList<int> directors;
    QByteArray dlbox;       // JSON: an object for films, a list of seasons for series, "null" for none;
                            // empty for a generated title (its files are made when asked for)
    QStringList dlboxTypes; // version types that hold files
    int topRank = 0;        // place in its top-250 list, 0 when not ranked
    QStringList quirks;     // irregular shapes this title is served with
    QString poster;         // image addresses ("@MEDIA@/..."), empty when the title has none
    QString backdrop;

    bool rated() const { return imdb > 0; }
};

struct NamedItem
{
    int id = 0;
    QString name;
    QString slug;
    QString type;           // people: "actor" or "director"
};

// Filter of the archive, taxonomy and search listings.
struct PostFilter
{
    QStringList kinds;
    int genre = 0;
    double imdbMin = 0;
    QString orderBy;
    QStringList broadcast;
    QString dlboxType;
    bool miniSerial = false;
    bool free = false;
    bool dubbed = false;
    int country = 0;
    int language = 0;
    int network = 0;
    int ageRate = 0;
    int actor = 0;
    int director = 0;
    int person = 0;         // an actor or a director
    QString actorName;
    QString directorName;
    int yearFrom = 0;
    int yearTo = 0;
    QString text;
};

class Catalogue
{
public:
    // Titles 1001–1520 are seeded into SQLite with every detail; the rest, up to kLastId, are
    // generated from their identifier when the catalogue loads (cheap, and the same everywhere).
    static constexpr int kFirstId = 1001;
    static constexpr int kSeededTitles = 520;
    static constexpr int kGeneratedTitles = 1990;
    static constexpr int kLastId = kFirstId + kSeededTitles + kGeneratedTitles - 1;
    // A genre identifier some titles carry that the start-up genre list does not name.
    static constexpr int kUnknownGenre = 99;
    // Bumped whenever the seeded data changes; an older catalogue file is seeded anew.
    static constexpr int kSeedVersion = 4;

    bool open(const QString &path, QString &error);
    // Whether open() found a catalogue of an older service and seeded a new one in its place.
    bool reseeded() const { return m_reseeded; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }

    const QList<PostRow> &posts() const { return m_posts; }
    const PostRow *post(int id) const;
    const QList<NamedItem> &genres() const { return m_genres; }
    const QList<NamedItem> &countries() const { return m_countries; }
    const QList<NamedItem> &languages() const { return m_languages; }
    const QList<NamedItem> &ageRates() const { return m_ageRates; }
    const QList<NamedItem> &networks() const { return m_networks; }
    const NamedItem *person(int id) const;
    const QList<NamedItem> &people() const { return m_people; }

    QList<const PostRow *> filter(const PostFilter &f) const;
    static QList<const PostRow *> page(const QList<const PostRow *> &all, int page, int size);
    // Narrows `f` to one taxonomy entry ("genres", "country", "years", "actor", ...); false when
    // the taxonomy is unknown.
    static bool setTaxonomy(PostFilter &f, const QString &taxonomy, int id);
    // The 250 places of the films' or the series' list; a null entry is a ranked title the
    // catalogue does not carry.
    QList<const PostRow *> topList(bool series) const;

    // The title's files: the seeded JSON, or, for a generated title, made from its identifier.
    QJsonValue downloadBox(const PostRow &p) const;

    // The title card. `strictRate` keeps "imdb_rate" a text (the home reader demands it).
    QJsonObject card(const PostRow &p, bool strictRate = false) const;
    QJsonArray cards(const QList<const PostRow *> &list, bool strictRate = false) const;
    // "imdb_rate" as text: the score with one decimal, empty for an unrated title.
    static QString rateText(const PostRow &p);
    int genreCount(int genre) const;

    // Seeds a fresh database (deterministic; see catalogue_seed.cpp).
    static void seed(QSqlDatabase &db);

private:
    bool load(QString &error);
    void addGenerated();
    void rankTopLists();
    static PostRow generatedTitle(int id);
    static QJsonValue generatedDownloadBox(const PostRow &p);

    QString m_connection = QStringLiteral("velmora-demo");
    bool m_reseeded = false;
    QList<PostRow> m_posts;
    QHash<int, qsizetype> m_index;
    QList<NamedItem> m_genres, m_countries, m_languages, m_ageRates, m_networks, m_people;
    QHash<int, qsizetype> m_peopleIndex;
    QList<const PostRow *> m_top[2]; // films, series
};

// Runs a statement with positional values; logs and returns false on failure.
bool sqlExec(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
