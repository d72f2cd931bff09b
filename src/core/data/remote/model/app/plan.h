#pragma once

// Subscription plans and their prices under a discount code.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Plan
{
    Q_GADGET
    // Sent when paying.
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(qint64, price)
    // Price after the plan's own discount.
    VELMORA_PROPERTY(qint64, discountPrice)
    VELMORA_PROPERTY(QString, iconUrl)
    // Length of the plan in days, read from "time" (text holding a decimal integer).
    VELMORA_PROPERTY(qint64, days)
    // The plan to preselect.
    VELMORA_PROPERTY(bool, isDefault)

public:
    static Plan fromJson(const QJsonObject &obj);

    bool operator==(const Plan &) const = default;
};

class PlanDiscountPrice
{
    Q_GADGET
    // The plan identifier.
    VELMORA_PROPERTY(qint64, id)
    // The discounted price.
    VELMORA_PROPERTY(qint64, price)

public:
    // Both lenient integers.
    static PlanDiscountPrice fromJson(const QJsonObject &obj);

    bool operator==(const PlanDiscountPrice &) const = default;
};
