#pragma once

// A department of reports and tickets.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Department
{
    Q_GADGET
    // From "ID": required text holding a decimal integer.
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, name)

public:
    static Department fromJson(const QJsonObject &obj);

    bool operator==(const Department &) const = default;
};
