#pragma once

// One comment of a title's comment page.

#include "data/remote/model/record_field.h"
#include "data/remote/model/videos/like_info.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Comment
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, content)
    VELMORA_PROPERTY(QString, author)
    VELMORA_PROPERTY(LikeInfo, likeInfo)
    VELMORA_PROPERTY(bool, hasSpoil)
    // 0 for a top-level comment.
    VELMORA_PROPERTY(qint64, parentId)
    // The date as the service words it.
    VELMORA_PROPERTY(QString, convertedCreatedAt)

public:
    // "id" and "parent_id" are numeric texts (a number fails); "hasSpoil" is camel case in the JSON.
    static Comment fromJson(const QJsonObject &obj);

    bool operator==(const Comment &) const = default;
};
