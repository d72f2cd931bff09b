#pragma once

// A payment gateway.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Gateway
{
    Q_GADGET
    // Required text holding a decimal integer; 0 when the text is not a number.
    VELMORA_PROPERTY(qint64, id)
    // Gateway key, sent when paying.
    VELMORA_PROPERTY(QString, slug)
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, icon)
    VELMORA_PROPERTY(QString, type)

public:
    static Gateway fromJson(const QJsonObject &obj);

    bool operator==(const Gateway &) const = default;
};
