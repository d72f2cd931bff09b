#pragma once

// The subscription status of the current user.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>

class VipInfo
{
    Q_GADGET
    VELMORA_PROPERTY(bool, haveVip)
    // Days of subscription left.
    VELMORA_PROPERTY(qint64, days)
    // Share of the subscription period left, 0 to 100.
    VELMORA_PROPERTY(qint64, percentage)

public:
    static VipInfo fromJson(const QJsonObject &obj);

    bool operator==(const VipInfo &) const = default;
};
