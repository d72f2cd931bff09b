/*
 * Translates between wire text and packets for the two layers of the protocol, and derives the
 * handshake URL and namespace from an address. Incoming text is decoded twice: the engine layer
 * strips one type digit, and the socket layer reads the rest as type, namespace, id and JSON data,
 * then checks that the data suits the type. Outgoing frames are built the other way round, a
 * socket packet wrapped in an engine message. The functions keep no connection state, and decoding
 * failures come back as an empty optional.
 */
#include "socket_io_codec.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <cmath>

namespace {

// Any JSON value, not only the objects and lists QJsonDocument reads at the top level.
std::optional<QJsonValue> parseJsonValue(QStringView text)
{
    QJsonParseError error;
    // Wrapping the text in brackets makes any value a legal document: "x" becomes ["x"].
    const QByteArray wrapped = '[' + text.toUtf8() + ']';
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The size check rejects what the wrapping would otherwise let through: empty text gives an
    // empty list, and 1,2 gives two entries.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

QString jsonText(const QJsonValue &value)
{
    // The reverse of the wrapping above: the value is written as a one-entry list, and the outer
    // brackets are cut off.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

// A positive whole number of milliseconds that fits an int.
std::optional<int> positiveMillis(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range is tested before the conversion, since a double outside the range of int has no
    // defined result. 25000 passes; 0 and 25000.5 do not.
    if (d < 1 || d > 2147483647.0 || std::floor(d) != d)
        return std::nullopt;
    return int(d);
}

// The type digit both packet layers start with: 0 to 6.
std::optional<int> typeDigit(QStringView text)
{
    if (text.isEmpty() || text.front() < u'0' || text.front() > u'6')
        return std::nullopt;
    return text.front().unicode() - u'0';
}

// These names stand for local connection events. Refusing them in received packets keeps a server
// event called "connect" from running the handlers meant for a real connection.
bool isReservedEventName(const QString &name)
{
    static const QStringList reserved{QStringLiteral("connect"), QStringLiteral("connect_error"),
                                      QStringLiteral("disconnect"), QStringLiteral("disconnecting"),
                                      QStringLiteral("newListener"), QStringLiteral("removeListener")};
    return reserved.contains(name);
}

// Decides whether the data fits the packet type. Callers may then use it without checking its
// shape again.
bool isValidPayload(const socketio::Packet &p)
{
    using T = socketio::PacketType;
    switch (p.type) {
    case T::Connect:
        return p.data.isUndefined() || p.data.isObject();
    case T::Disconnect:
        return p.data.isUndefined();
    case T::ConnectError:
        return p.data.isObject() || p.data.isString();
    case T::Event: {
        const QJsonArray args = p.data.toArray();
        return p.data.isArray() && !args.isEmpty() && args.first().isString()
            && !isReservedEventName(args.first().toString());
    }
    case T::Ack:
        return p.id.has_value() && p.data.isArray();
    case T::BinaryEvent:
    case T::BinaryAck:
        // Binary packets are refused here, so they end as malformed in decodePacket.
        return false;
    }
    return false;
}

} // namespace

namespace engineio {

std::optional<Packet> decodePacket(QStringView text)
{
    const auto type = typeDigit(text);
    if (!type)
        return std::nullopt;
    // The cast is sound because typeDigit let only 0 to 6 through.
    return Packet{PacketType(*type), text.mid(1).toString()};
}

QString encodePacket(PacketType type, QStringView data)
{
    return QString::number(int(type)).append(data);
}

std::optional<Handshake> parseHandshake(QStringView data)
{
    const auto value = parseJsonValue(data);
    if (!value || !value->isObject())
        return std::nullopt;
    const QJsonObject o = value->toObject();
    const QJsonValue sid = o.value(QLatin1String("sid"));
    const auto interval = positiveMillis(o.value(QLatin1String("pingInterval")));
    const auto timeout = positiveMillis(o.value(QLatin1String("pingTimeout")));
    // The session id and both ping times are required; without any one of them the handshake is
    // rejected.
    if (!sid.isString() || sid.toString().isEmpty() || !interval || !timeout)
        return std::nullopt;
    const QJsonValue maxPayload = o.value(QLatin1String("maxPayload"));
    // maxPayload is optional: when it is missing or not a number, the result holds 0.
    return Handshake{sid.toString(), *interval, *timeout, maxPayload.isDouble() ? qint64(maxPayload.toDouble()) : 0};
}

} // namespace engineio

namespace socketio {

// Reads the parts from left to right, with i at the first unread character. For 2/chat,12["hi"]
// the type is 2, the namespace /chat ends at the comma at index 6, the id 12 fills 7 and 8, and
// the JSON starts at 9.
std::optional<Packet> decodePacket(QStringView text)
{
    const auto type = typeDigit(text);
    if (!type)
        return std::nullopt;
    Packet p;
    p.type = PacketType(*type);
    qsizetype i = 1;
    if (i < text.size() && text.at(i) == u'/') {
        const qsizetype comma = text.indexOf(u',', i);
        // Without a comma the namespace takes the rest of the text, leaving no id and no data.
        const qsizetype end = comma < 0 ? text.size() : comma;
        p.nsp = text.mid(i, end - i).toString();
        i = comma < 0 ? end : comma + 1;
    }
    // Digits here are read as the id. That can't swallow data, as the payloads accepted below are
    // objects, lists or quoted text.
    const qsizetype idStart = i;
    while (i < text.size() && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
        ++i;
    if (i > idStart) {
        // At most 15 digits, so the conversion to a 64-bit number can't overflow.
        if (i - idStart > 15)
            return std::nullopt;
        p.id = text.mid(idStart, i - idStart).toLongLong();
    }
    if (i < text.size()) {
        const auto data = parseJsonValue(text.mid(i));
        if (!data)
            return std::nullopt;
        p.data = *data;
    }
    if (!isValidPayload(p))
        return std::nullopt;
    return p;
}

QString encodePacket(const Packet &packet)
{
    QString out = QString::number(int(packet.type));
    // The root namespace is left out, as the protocol takes it for granted; another one needs the
    // comma that separates it from what follows.
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/"))
        out += packet.nsp + u',';
    if (packet.id)
        out += QString::number(*packet.id);
    // Undefined means no data at all. Written as JSON it would turn into null, which is a value.
    if (!packet.data.isUndefined())
        out += jsonText(packet.data);
    return out;
}

QString connectFrame(const QString &nsp, const QJsonObject &auth)
{
    // For the root namespace without auth the frame is 40: engine type 4 for a message, socket
    // type 0 for connect.
    Packet p{PacketType::Connect, nsp};
    if (!auth.isEmpty())
        p.data = auth;
    return engineio::encodePacket(engineio::PacketType::Message, encodePacket(p));
}

QString disconnectFrame(const QString &nsp)
{
    return engineio::encodePacket(engineio::PacketType::Message, encodePacket(Packet{PacketType::Disconnect, nsp}));
}

QString eventFrame(const QString &name, const QJsonArray &args, const QString &nsp)
{
    // The event name travels as the first list entry, ahead of the arguments.
    QJsonArray data{name};
    for (const QJsonValue &arg : args)
        data.append(arg);
    return engineio::encodePacket(engineio::PacketType::Message, encodePacket(Packet{PacketType::Event, nsp, std::nullopt, data}));
}

QUrl handshakeUrl(const QUrl &address, const QString &path)
{
    if (!address.isValid() || address.host().isEmpty())
        return {};
    const QString scheme = address.scheme().toLower();
    QUrl url = address.adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        url.setScheme(QStringLiteral("wss"));
    else
        return {};
    // The address's own path names the namespace, so it is replaced here: /chat gives way to the
    // path from the options.
    url.setPath(path);
    QUrlQuery query(address);
    // Existing values are removed first, so the two parameters appear once; the address's other
    // parameters stay. x=1&EIO=3 becomes x=1&EIO=4&transport=websocket.
    query.removeAllQueryItems(QStringLiteral("EIO"));
    query.removeAllQueryItems(QStringLiteral("transport"));
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    return url;
}

QString namespaceOf(const QUrl &address)
{
    const QString path = address.path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Handlers take one value, so the list is unpacked by length. A single argument that is itself a
// list looks the same as several arguments: both [[1,2]] and [1,2] give [1,2].
QJsonValue eventData(const QJsonArray &args)
{
    if (args.isEmpty())
        return QJsonValue::Undefined;
    if (args.size() == 1)
        return args.first();
    return args;
}

std::optional<QJsonObject> payloadObject(const QJsonValue &data)
{
    QJsonValue value = data;
    // Accepts what eventData gives for several arguments by taking the first; only one level is
    // unpacked, and an empty list gives no object.
    if (value.isArray() && !value.toArray().isEmpty())
        value = value.toArray().first();
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

} // namespace socketio
