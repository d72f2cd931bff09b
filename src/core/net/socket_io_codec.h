#pragma once

// Packets of Engine.IO v4 and Socket.IO v5 as text frames over a WebSocket, as pure functions.
//
// An Engine.IO packet is one digit (its type) followed by its data: "0{...}" opens the session,
// "2" is a ping and "3" its pong, "4..." carries one Socket.IO packet. A Socket.IO packet is one
// digit (its type), an optional namespace ("/admin,"), an optional acknowledgement id (digits)
// and an optional JSON value: "40" connects, "42[\"name\",payload]" is an event.
//
// Decoders return nothing for a packet that breaks the format; the caller ignores it.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

namespace engineio {

enum class PacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct Packet
{
    PacketType type = PacketType::Noop;
    QString data;

    bool operator==(const Packet &) const = default;
};

// The server's open packet.
struct Handshake
{
    QString sid;
    int pingInterval = 0; // milliseconds
    int pingTimeout = 0;  // milliseconds
    qint64 maxPayload = 0; // 0 when the server did not say

    bool operator==(const Handshake &) const = default;
};

std::optional<Packet> decodePacket(QStringView text);
QString encodePacket(PacketType type, QStringView data = {});

// The open packet's data: a JSON object with a non-empty "sid" and positive whole "pingInterval"
// and "pingTimeout".
std::optional<Handshake> parseHandshake(QStringView data);

} // namespace engineio

namespace socketio {

enum class PacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

struct Packet
{
    PacketType type = PacketType::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    QJsonValue data = QJsonValue::Undefined; // Undefined: the packet carries none

    bool operator==(const Packet &) const = default;
};

// Decodes the text after the Engine.IO message type. Refused, as the reference parser refuses
// them: an unknown type, binary packets (this client never asks for binary data), an id that is
// not a number, JSON that does not parse, a connect whose data is not an object, a disconnect with
// data, a connect error whose data is neither an object nor a text, an event whose data is not a
// list starting with a text name or whose name is one of the reserved ones ("connect",
// "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"), and an
// acknowledgement whose data is not a list.
std::optional<Packet> decodePacket(QStringView text);
QString encodePacket(const Packet &packet);

// Engine.IO message frames of the packets this client sends.
QString connectFrame(const QString &nsp = QStringLiteral("/"), const QJsonObject &auth = {});
QString disconnectFrame(const QString &nsp = QStringLiteral("/"));
QString eventFrame(const QString &name, const QJsonArray &args, const QString &nsp = QStringLiteral("/"));

// The WebSocket address of a server address as the reference client forms it: "http" becomes
// "ws" and "https" "wss" (ws and wss stay), the path becomes the Engine.IO path, the address's
// query is kept and "EIO=4&transport=websocket" added. An invalid address, one without a host or
// of another scheme gives an empty URL.
QUrl handshakeUrl(const QUrl &address, const QString &path = QStringLiteral("/socket.io/"));
// The namespace an address names: its path, or "/" when it has none.
QString namespaceOf(const QUrl &address);

// The value a handler of an event receives: nothing without arguments, the argument itself when
// there is one, the whole list when there are several.
QJsonValue eventData(const QJsonArray &args);

// A payload read as a key-value map: a non-empty list stands for its first element; anything that
// is then not an object gives nothing.
std::optional<QJsonObject> payloadObject(const QJsonValue &data);

} // namespace socketio
