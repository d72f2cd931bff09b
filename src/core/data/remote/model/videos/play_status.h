#pragma once

// An entry of the recently viewed and continue-watching lists: a title card with its progress.

#include "data/remote/model/record_field.h"
#include "post.h"

#include <QJsonObject>
#include <QObject>

class PlayStatus
{
    Q_GADGET
    VELMORA_PROPERTY(Post, post)
    // Shown as the service words it.
    VELMORA_PROPERTY(QString, remainingTime)
    VELMORA_PROPERTY(double, watchPercentage)

public:
    static PlayStatus fromJson(const QJsonObject &obj);

    bool operator==(const PlayStatus &) const = default;
};
