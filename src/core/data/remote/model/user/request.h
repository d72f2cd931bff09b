#pragma once

// A content request of the user.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

class Request
{
    Q_GADGET
    // From "ID": required text, 0 when it is not a decimal integer.
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, title)
    // Identifier of the title that fulfils the request.
    VELMORA_PROPERTY(QString, postId)
    // Shown as the service words it.
    VELMORA_PROPERTY(QString, status)
    // The service's answer.
    VELMORA_PROPERTY(QString, message)
    VELMORA_PROPERTY(QString, createdAt)
    Q_PROPERTY(bool isSubmitted READ isSubmitted CONSTANT)

public:
    static Request fromJson(const QJsonObject &obj);

    // Whether the status is "تایید شده".
    bool isSubmitted() const;
    // The trimmed post identifier as a decimal integer when that is 1 or more.
    std::optional<qint64> linkedPostId() const;

    bool operator==(const Request &) const = default;
};
