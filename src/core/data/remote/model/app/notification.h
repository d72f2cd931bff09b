#pragma once

// A notification of the user.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Notification
{
    Q_GADGET
    VELMORA_PROPERTY(QString, title)
    VELMORA_PROPERTY(QString, content)
    // Age in minutes.
    VELMORA_PROPERTY(qint64, diffTime)
    // Not yet seen.
    VELMORA_PROPERTY(bool, isNew)

public:
    static Notification fromJson(const QJsonObject &obj);

    bool operator==(const Notification &) const = default;
};
