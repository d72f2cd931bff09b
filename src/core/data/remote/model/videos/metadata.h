#pragma once

// A small named item of a title: a year, country, language, network, or a member of cast and crew.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Metadata
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, avatar)
    VELMORA_PROPERTY(QString, type)

public:
    static Metadata fromJson(const QJsonObject &obj);

    bool operator==(const Metadata &) const = default;
};
