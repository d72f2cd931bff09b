#pragma once

// What the filter bar of a listing offers: the type chips, and for each drop-down (genre, sort
// order, IMDb score) its title, its items and the label of the current choice. The views read
// them through the `FilterMenus` singleton (FilterChoices); the free functions are the rules.
//
// Values: a type chip carries the name of its kind ("movie", "series", "animation", "anime"; ""
// for all kinds), as the listings' PostType names it; a genre item the genre id (0 for all); a
// sort item the sort key ("" for the service's default); a score item the minimum score (0 for
// all).

#include "data/remote/model/videos/genre.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace filters {

struct Choice
{
    QString label;
    QVariant value;
    bool operator==(const Choice &) const = default;
};

QList<Choice> typeChips();

// "ژانر".
QString genreTitle();
// "همه ژانرها" (0), then every genre in list order (its id).
QList<Choice> genreItems(const QList<Genre> &genres);
// "همه ژانرها" for 0, the genre's name when the list has it (with a name), "ژانر" otherwise.
QString genreChoice(qint64 genreId, const QList<Genre> &genres);

// "مرتب‌سازی".
QString sortTitle();
QList<Choice> sortItems();
// The label of the key, "مرتب‌سازی" for any key not offered (the empty one too).
QString sortChoice(const QString &orderBy);

// "امتیاز IMDb".
QString scoreTitle();
QList<Choice> scoreItems();
// The label of the score, "امتیاز IMDb" for any score not offered.
QString scoreChoice(int minimumScore);

} // namespace filters

// The filter rules for the views, as the QML singleton `FilterMenus`. Lists are
// [{label, value}]; the genre list is read from TempDb.genres when asked.
class FilterChoices : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList typeChips READ typeChips CONSTANT)
    Q_PROPERTY(QString genreTitle READ genreTitle CONSTANT)
    Q_PROPERTY(QString sortTitle READ sortTitle CONSTANT)
    Q_PROPERTY(QVariantList sortItems READ sortItems CONSTANT)
    Q_PROPERTY(QString scoreTitle READ scoreTitle CONSTANT)
    Q_PROPERTY(QVariantList scoreItems READ scoreItems CONSTANT)

public:
    using QObject::QObject;

    QVariantList typeChips() const;
    QString genreTitle() const { return filters::genreTitle(); }
    QString sortTitle() const { return filters::sortTitle(); }
    QVariantList sortItems() const;
    QString scoreTitle() const { return filters::scoreTitle(); }
    QVariantList scoreItems() const;

    Q_INVOKABLE QVariantList genreItems() const;
    Q_INVOKABLE QString genreChoice(qint64 genreId) const;
    Q_INVOKABLE QString sortChoice(const QString &orderBy) const { return filters::sortChoice(orderBy); }
    Q_INVOKABLE QString scoreChoice(int minimumScore) const { return filters::scoreChoice(minimumScore); }
};
