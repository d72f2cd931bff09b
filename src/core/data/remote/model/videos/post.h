#pragma once

// The title card that every catalogue list carries, and the argument of the title page.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class Post
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    // Latin-script title.
    VELMORA_PROPERTY(QString, title)
    // Persian title.
    VELMORA_PROPERTY(QString, faTitle)
    VELMORA_PROPERTY(QString, thumbnail)
    VELMORA_PROPERTY(QString, bgThumbnail)
    VELMORA_PROPERTY(QString, imdbRate)
    VELMORA_PROPERTY(bool, hasDubbed)
    VELMORA_PROPERTY(QString, summary)
    VELMORA_FIELD(QList<qint64>, genresId)
    VELMORA_FIELD(QList<qint64>, years)
    Q_PROPERTY(QString releaseYear READ releaseYear CONSTANT)

public:
    // The card of every list: "imdb_rate" may be of any kind and is kept as its text form.
    static Post fromJson(const QJsonObject &obj);

    // The first release year as decimal text, "0" when there is none ("0" is never shown).
    QString releaseYear() const;

    bool operator==(const Post &) const = default;

private:
    friend class HomeSection;
    // The card as the home sections read it: there "imdb_rate" must be text.
    static Post fromHomeJson(const QJsonObject &obj);
    static Post read(const QJsonObject &obj, bool imdbRateMustBeText);
};
