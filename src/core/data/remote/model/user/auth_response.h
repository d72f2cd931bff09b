#pragma once

// The answer of every sign-in request.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class AuthResponse
{
    Q_GADGET
    VELMORA_PROPERTY(QString, apiKey)
    // The account has reached its device limit.
    VELMORA_PROPERTY(bool, deviceLimit)

public:
    static AuthResponse fromJson(const QJsonObject &obj);

    bool operator==(const AuthResponse &) const = default;
};
