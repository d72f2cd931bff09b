#pragma once

// The figures of the profile page.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Dashboard
{
    Q_GADGET
    VELMORA_PROPERTY(QString, specialDomain)
    VELMORA_PROPERTY(QString, avatar)
    VELMORA_PROPERTY(qint64, vipTime)
    VELMORA_PROPERTY(double, vipTimePercentage)
    VELMORA_PROPERTY(QString, vipEndDate)
    VELMORA_PROPERTY(QString, registeredAt)
    VELMORA_PROPERTY(qint64, requestsCount)
    VELMORA_PROPERTY(qint64, listsCount)
    VELMORA_PROPERTY(qint64, commentsCount)
    VELMORA_PROPERTY(qint64, favoritesCount)
    VELMORA_PROPERTY(qint64, watchingCount)
    VELMORA_PROPERTY(qint64, notWatchedCount)
    VELMORA_PROPERTY(qint64, watchedCount)
    VELMORA_PROPERTY(qint64, devicesCount)

public:
    // Texts are strict; the counts are lenient integers and the percentage a lenient real.
    static Dashboard fromJson(const QJsonObject &obj);

    bool operator==(const Dashboard &) const = default;
};
