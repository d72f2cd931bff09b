#pragma once

// The search's filters and the argument of "/search": a heading and filters set in advance (the
// tags of a title page open the search this way).

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class SearchFilters
{
    Q_GADGET
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(qint64 genreId MEMBER genreId)
    Q_PROPERTY(int imdb MEMBER imdb)
    Q_PROPERTY(QString orderBy MEMBER orderBy)
    Q_PROPERTY(qint64 country MEMBER country)
    Q_PROPERTY(qint64 language MEMBER language)
    Q_PROPERTY(QString ageRate MEMBER ageRate)
    Q_PROPERTY(qint64 network MEMBER network)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(QString director MEMBER director)
    Q_PROPERTY(bool isDubbed MEMBER isDubbed)
    Q_PROPERTY(int yearFrom MEMBER yearFrom)
    Q_PROPERTY(int yearTo MEMBER yearTo)
    Q_PROPERTY(bool hasChipFilters READ hasChipFilters)

public:
    QString type;                           // "", "movies", "series", "animations", "anime"
    qint64 genreId = 0;                     // 0 = all
    int imdb = 0;                           // minimum score; 0 = all
    QString orderBy = QStringLiteral("date");
    qint64 country = 0;                     // 0 = all
    qint64 language = 0;                    // 0 = all
    QString ageRate;                        // an age rating's name; "" = all
    qint64 network = 0;                     // never set
    QString actor;
    QString director;
    bool isDubbed = false;                  // Persian-dubbed titles only
    int yearFrom = 0;                       // 0 = no bound
    int yearTo = 0;                         // 0 = no bound

    // Whether any filter shown as a chip is set (the sort order never counts).
    bool hasChipFilters() const;

    bool operator==(const SearchFilters &) const = default;
};

class SearchLaunchArgs
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(SearchFilters filters MEMBER filters)

public:
    QString title; // shown above the search bar when not empty
    SearchFilters filters;

    // The launch arguments in a route argument: a SearchLaunchArgs, or nothing (anything else
    // counts as nothing).
    static std::optional<SearchLaunchArgs> fromExtra(const QVariant &extra);

    bool operator==(const SearchLaunchArgs &) const = default;
};

Q_DECLARE_METATYPE(SearchFilters)
Q_DECLARE_METATYPE(SearchLaunchArgs)
