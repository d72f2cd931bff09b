#pragma once

// Support tickets, their conversations and their messages.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class Ticket
{
    Q_GADGET
public:
    using OptionalText = std::optional<QString>;

private:
    // From "ID": required text, 0 when it is not a decimal integer.
    VELMORA_PROPERTY(qint64, id)
    // None when absent.
    VELMORA_FIELD(OptionalText, title)
    // Department identifier: required text, 0 when it is not a decimal integer.
    VELMORA_PROPERTY(qint64, department)
    VELMORA_PROPERTY(QString, statusName)
    VELMORA_PROPERTY(QString, createdAt)
    VELMORA_PROPERTY(QString, updatedAt)

public:
    static Ticket fromJson(const QJsonObject &obj);

    bool operator==(const Ticket &) const = default;
};

class TicketReply
{
    Q_GADGET
public:
    using OptionalText = std::optional<QString>;

private:
    VELMORA_PROPERTY(QString, content)
    VELMORA_PROPERTY(QString, type)
    // From the first present of "created_at", "date", "time".
    VELMORA_FIELD(OptionalText, createdAt)
    // From the first present of "name", "author", "username", "user_name".
    VELMORA_FIELD(OptionalText, name)
    Q_PROPERTY(bool isFromSupport READ isFromSupport CONSTANT)

public:
    // Every field is the text form of its key, whatever its kind.
    static TicketReply fromJson(const QJsonObject &obj);

    // Whether the message was written by the support team, judged by its type.
    bool isFromSupport() const;

    bool operator==(const TicketReply &) const = default;
};

class TicketDetails
{
    Q_GADGET
    VELMORA_PROPERTY(Ticket, ticket)
    VELMORA_FIELD(QList<TicketReply>, replies)

public:
    // "ticket" is required in practice: without it there is no "ID".
    static TicketDetails fromJson(const QJsonObject &obj);

    bool operator==(const TicketDetails &) const = default;
};
