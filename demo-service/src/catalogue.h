#pragma once

#include <QDateTime>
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
    QDateTime created;
    QDateTime modified;
    int views = 0;
    int likes = 0;
    int dislikes = 0;
    QList<int> actors;
    QList<int> directors;
    QByteArray dlbox;       // JSON: an object for films, a list of seasons for series, "null" for none
    QStringList dlboxTypes; // version types that hold files
    int topRank = 0;
    QStringList quirks;     // irregular shapes this title is served with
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
    int person = 0;
    QString actorName;
    QString directorName;
    int yearFrom = 0;
    int yearTo = 0;
    QString text;
};

class Catalogue
{
public:
    bool open(const QString &path, QString &error);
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

    // The title card. `strictRate` keeps "imdb_rate" a text (the home reader demands it).
    QJsonObject card(const PostRow &p, bool strictRate = false) const;
    QJsonArray cards(const QList<const PostRow *> &list, bool strictRate = false) const;
    int genreCount(int genre) const;

    // Seeds a fresh database (deterministic; see catalogue_seed.cpp).
    static void seed(QSqlDatabase &db);

private:
    bool load(QString &error);

    QString m_connection = QStringLiteral("velmora-demo");
    QList<PostRow> m_posts;
    QHash<int, qsizetype> m_index;
    QList<NamedItem> m_genres, m_countries, m_languages, m_ageRates, m_networks, m_people;
    QHash<int, qsizetype> m_peopleIndex;
};

// Runs a statement with positional values; logs and returns false on failure.
bool sqlExec(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
