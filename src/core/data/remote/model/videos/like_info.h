#pragma once

// The vote counts of a title or a comment.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>

class LikeInfo
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, likes)
    VELMORA_PROPERTY(qint64, dislikes)
    VELMORA_PROPERTY(double, likePercent)

public:
    // "likes" and "dislikes" integers, "like_percent" any number; absent gives 0.
    static LikeInfo fromJson(const QJsonObject &obj);

    bool operator==(const LikeInfo &) const = default;
};
