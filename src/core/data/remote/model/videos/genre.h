#pragma once

// Genres (from the start-up bundle) and countries, and the genre labels of a title.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Genre
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, link)
    VELMORA_PROPERTY(QString, icon)
    VELMORA_PROPERTY(QString, backgroundUrl)
    // Number of titles in the genre.
    VELMORA_PROPERTY(qint64, count)

public:
    static Genre fromJson(const QJsonObject &obj);

    bool operator==(const Genre &) const = default;
};

class Country
{
    Q_GADGET
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, link)

public:
    static Country fromJson(const QJsonObject &obj);

    bool operator==(const Country &) const = default;
};

// The names of a title's genres: each id looked up in `genres` (the first genre with that id), ids
// without a genre of non-empty name skipped, at most `limit` names kept (2 on cards, 3 on the home
// slider, 4 on banners, top-250 cards and the title page).
QStringList genreLabels(const QList<qint64> &genreIds, const QList<Genre> &genres, int limit);
