#pragma once

// A personal list of titles. Read leniently: every field takes what it can from any kind of value.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class UserList
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, title)
    // The description.
    VELMORA_PROPERTY(QString, content)
    VELMORA_PROPERTY(QString, createdAt)
    // Identifiers of the titles, only those above 0.
    VELMORA_FIELD(QList<qint64>, itemsId)
    // Poster addresses.
    VELMORA_PROPERTY(QStringList, thumbnails)
    VELMORA_PROPERTY(QString, backgroundThumbnail)
    // "posts_count", or the number of identifiers when that is below 1.
    VELMORA_PROPERTY(qint64, postsCount)
    Q_PROPERTY(bool needsThumbnailFetch READ needsThumbnailFetch CONSTANT)

public:
    static UserList fromJson(const QJsonObject &obj);

    // True when the list has titles but lacks posters or a background.
    bool needsThumbnailFetch() const;
    // The same list with its images replaced.
    UserList copyWith(const QString &backgroundThumbnail, const QStringList &thumbnails) const;

    bool operator==(const UserList &) const = default;
};
