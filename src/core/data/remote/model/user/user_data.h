/*
 * Declares the profile as an immutable value: QML reads the texts as properties, while the
 * optional subscription is open to C++ only.
 */
#pragma once

// The user's profile.

#include "data/remote/model/app/vip_info.h"
#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

class UserData
{
    Q_GADGET
public:
    using OptionalVipInfo = std::optional<VipInfo>;

private:
    VELMORA_PROPERTY(QString, avatar)
    VELMORA_PROPERTY(QString, username)
    VELMORA_PROPERTY(QString, email)
    VELMORA_PROPERTY(QString, firstName)
    VELMORA_PROPERTY(QString, lastName)
    VELMORA_PROPERTY(QString, nickname)
    VELMORA_PROPERTY(QString, phone)
    VELMORA_PROPERTY(QString, city)
    VELMORA_PROPERTY(QString, description)
    // None when the service sent none (treated as no subscription).
    VELMORA_FIELD(OptionalVipInfo, vipInfo)

public:
    static UserData fromJson(const QJsonObject &obj);

    // Compares member by member, so a profile without vipInfo differs from one holding a VipInfo
    // of all default values.
    bool operator==(const UserData &) const = default;
};
