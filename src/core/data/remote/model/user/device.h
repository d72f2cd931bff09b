#pragma once

// A device signed in to the account.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Device
{
    Q_GADGET
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, type)
    // This is the device making the request.
    VELMORA_PROPERTY(bool, isCurrent)

public:
    static Device fromJson(const QJsonObject &obj);

    bool operator==(const Device &) const = default;
};
