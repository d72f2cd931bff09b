// The Engine.IO / Socket.IO packet codec: frames as the npm socket.io server writes them, frames
// that break the format, the client's own frames, the handshake address and the payload readers.

#include "net/socket_io_codec.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Parses one JSON value of any kind. The text becomes element 0 of a list because the document
// parser accepts only an object or a list at the top level, so json("\"x\"") parses ["x"] and
// returns the text x. Malformed text leaves the list empty and first() then gives Undefined, which
// is not the same as the Null that json("null") returns.
QJsonValue json(const char *text)
{
    // Starting from a QByteArray makes each + a string concatenation; two plain char pointers
    // could not be added.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first. That slot fills a table, and the test then runs once per row, so a new case needs only a
// new row. The object holds no fields, so no row depends on an earlier one.
class TestSocketIoCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows for the outer layer, where the first character is the packet type and the rest is
    // passed on as data untouched. In rows with valid set to false, type and data are only
    // fillers, because the test does not read them for a refused frame.
    void enginePackets_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("open") << QStringLiteral("0{\"sid\":\"a\"}") << true << 0 << QStringLiteral("{\"sid\":\"a\"}");
        QTest::newRow("close") << QStringLiteral("1") << true << 1 << QString();
        QTest::newRow("ping") << QStringLiteral("2") << true << 2 << QString();
        QTest::newRow("ping probe") << QStringLiteral("2probe") << true << 2 << QStringLiteral("probe");
        // Only the 4 is consumed here. The 2 that follows is the Socket.IO type and stays in the
        // data for the second decoder.
        QTest::newRow("message") << QStringLiteral("42[\"a\"]") << true << 4 << QStringLiteral("2[\"a\"]");
        QTest::newRow("noop") << QStringLiteral("6") << true << 6 << QString();
        QTest::newRow("empty") << QString() << false << 0 << QString();
        QTest::newRow("unknown type") << QStringLiteral("7") << false << 0 << QString();
        QTest::newRow("letter") << QStringLiteral("x42") << false << 0 << QString();
        // A leading b marks base64 binary data in Engine.IO, and this decoder accepts digit types
        // only, so the frame is refused.
        QTest::newRow("base64 binary") << QStringLiteral("bAQID") << false << 0 << QString();
    }
    void enginePackets()
    {
        // QFETCH declares a local variable named after the column, so the name and type here must
        // match the addColumn call exactly or the row fails at run time.
        QFETCH(QString, frame);
        QFETCH(bool, valid);
        QFETCH(int, type);
        QFETCH(QString, data);
        const auto packet = engineio::decodePacket(frame);
        // A failed QCOMPARE returns from the function, so a frame that was wrongly refused never
        // reaches the dereferences below.
        QCOMPARE(packet.has_value(), valid);
        if (valid) {
            QCOMPARE(int(packet->type), type);
            QCOMPARE(packet->data, data);
            // Encoding the decoded parts must give back the same text, which ties the encoder to
            // the decoder for each valid row.
            QCOMPARE(engineio::encodePacket(packet->type, packet->data), frame);
        }
    }

    // The JSON carried by the open packet. A usable one needs a non-empty text sid and two
    // positive whole numbers that fit an int; the rows below break one of these conditions at a
    // time.
    void handshake_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        // The extra keys upgrades and maxPayload must not get in the way of parsing.
        QTest::newRow("npm socket.io") << QStringLiteral(
            "{\"sid\":\"lv_VI97HAXpY6yYWAAAC\",\"upgrades\":[],\"pingInterval\":25000,\"pingTimeout\":20000,\"maxPayload\":1000000}")
                                       << true << 25000 << 20000;
        QTest::newRow("without maxPayload") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":200}") << true
                                            << 300 << 200;
        QTest::newRow("no sid") << QStringLiteral("{\"pingInterval\":300,\"pingTimeout\":200}") << false << 0 << 0;
        QTest::newRow("empty sid") << QStringLiteral("{\"sid\":\"\",\"pingInterval\":300,\"pingTimeout\":200}") << false << 0 << 0;
        QTest::newRow("sid a number") << QStringLiteral("{\"sid\":5,\"pingInterval\":300,\"pingTimeout\":200}") << false << 0 << 0;
        // A number written as text is refused and not converted, so "300" does not count as 300.
        QTest::newRow("interval a text") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":\"300\",\"pingTimeout\":200}") << false
                                         << 0 << 0;
        QTest::newRow("timeout zero") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":0}") << false << 0 << 0;
        QTest::newRow("fraction") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":300.5,\"pingTimeout\":200}") << false << 0 << 0;
        // 1e12 is a whole number but lies far above the int limit of 2147483647, so a plain cast
        // could not hold it.
        QTest::newRow("too large") << QStringLiteral("{\"sid\":\"s\",\"pingInterval\":1e12,\"pingTimeout\":200}") << false << 0 << 0;
        QTest::newRow("list") << QStringLiteral("[\"s\",300,200]") << false << 0 << 0;
        QTest::newRow("broken") << QStringLiteral("{\"sid\":\"s\"") << false << 0 << 0;
    }
    void handshake()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QFETCH(int, interval);
        QFETCH(int, timeout);
        const auto h = engineio::parseHandshake(data);
        QCOMPARE(h.has_value(), valid);
        if (valid) {
            QCOMPARE(h->pingInterval, interval);
            QCOMPARE(h->pingTimeout, timeout);
            // The sid is checked only for being present; its exact text is not compared.
            QVERIFY(!h->sid.isEmpty());
        }
    }

    // Frames after the Engine.IO message type, as the npm server writes them and broken ones.
    void socketPackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<qint64>("id"); // -1: none
        QTest::addColumn<QJsonValue>("data");
        // Undefined stands for a packet that carries no data at all, which differs from JSON null
        // and from an empty list.
        const QJsonValue none = QJsonValue::Undefined;
        QTest::newRow("connect") << QStringLiteral("0") << true << 0 << QStringLiteral("/") << qint64(-1) << none;
        QTest::newRow("connect ack") << QStringLiteral("0{\"sid\":\"x\"}") << true << 0 << QStringLiteral("/") << qint64(-1)
                                     << json("{\"sid\":\"x\"}");
        // A namespace starts with a slash right after the type and ends at the comma, which is not
        // part of the name. Without one, the packet belongs to "/".
        QTest::newRow("connect namespace") << QStringLiteral("0/admin,{\"sid\":\"x\"}") << true << 0 << QStringLiteral("/admin")
                                           << qint64(-1) << json("{\"sid\":\"x\"}");
        QTest::newRow("connect namespace bare") << QStringLiteral("0/admin,") << true << 0 << QStringLiteral("/admin") << qint64(-1)
                                                << none;
        QTest::newRow("disconnect") << QStringLiteral("1") << true << 1 << QStringLiteral("/") << qint64(-1) << none;
        QTest::newRow("event") << QStringLiteral("2[\"qr_code\",{\"data\":\"http://x/tv/AB12CD\"}]") << true << 2 << QStringLiteral("/")
                               << qint64(-1) << json("[\"qr_code\",{\"data\":\"http://x/tv/AB12CD\"}]");
        QTest::newRow("event without arguments") << QStringLiteral("2[\"new_token\"]") << true << 2 << QStringLiteral("/")
                                                 << qint64(-1) << json("[\"new_token\"]");
        // The first digit is the type and the digits up to the bracket are the ack id, so 212
        // reads as type 2 with id 12, not as type 21 or 212.
        QTest::newRow("event with ack id") << QStringLiteral("212[\"a\",1]") << true << 2 << QStringLiteral("/") << qint64(12)
                                           << json("[\"a\",1]");
        // Shows the full order of the parts: type 2, namespace /admin, comma, id 7, then the JSON.
        QTest::newRow("event namespace and id") << QStringLiteral("2/admin,7[\"a\"]") << true << 2 << QStringLiteral("/admin")
                                                << qint64(7) << json("[\"a\"]");
        QTest::newRow("event Persian text") << QStringLiteral("2[\"m\",\"ورود\"]") << true << 2 << QStringLiteral("/") << qint64(-1)
                                            << json("[\"m\",\"ورود\"]");
        // An ack may carry an empty list, since it has no event name, while an event with an empty
        // list is refused below.
        QTest::newRow("ack") << QStringLiteral("35[]") << true << 3 << QStringLiteral("/") << qint64(5) << json("[]");
        QTest::newRow("connect error") << QStringLiteral("4{\"message\":\"Invalid namespace\"}") << true << 4 << QStringLiteral("/")
                                       << qint64(-1) << json("{\"message\":\"Invalid namespace\"}");
        QTest::newRow("connect error text") << QStringLiteral("4\"refused\"") << true << 4 << QStringLiteral("/") << qint64(-1)
                                            << QJsonValue(QStringLiteral("refused"));

        // Adds a row that must be refused. Only the text and the false flag matter, the other
        // columns being fillers that keep the column count right.
        const auto bad = [&](const char *name, const QString &text) {
            QTest::newRow(name) << text << false << 0 << QString() << qint64(-1) << none;
        };
        bad("empty", QString());
        bad("unknown type", QStringLiteral("9[\"a\"]"));
        bad("letter type", QStringLiteral("e[\"a\"]"));
        bad("event without data", QStringLiteral("2"));
        bad("event broken JSON", QStringLiteral("2[\"qr_code\",{\"data\""));
        bad("event trailing garbage", QStringLiteral("2[\"a\"]x"));
        // Wrapping this text in brackets, as json() does, would make it valid JSON with two
        // elements, so a decoder must insist on exactly one value.
        bad("event two values", QStringLiteral("2[\"a\"],[\"b\"]"));
        bad("event object", QStringLiteral("2{\"data\":1}"));
        bad("event empty list", QStringLiteral("2[]"));
        bad("event number name", QStringLiteral("2[7,{}]"));
        // These names belong to the connection's own life cycle, so a server event using one is
        // refused before a handler could mistake it for a real connect or disconnect.
        bad("event reserved connect", QStringLiteral("2[\"connect\"]"));
        bad("event reserved disconnect", QStringLiteral("2[\"disconnect\",\"io server disconnect\"]"));
        bad("event reserved connect_error", QStringLiteral("2[\"connect_error\"]"));
        bad("event id letters", QStringLiteral("2abc[\"a\"]"));
        // After the type 2 come 16 digits. That number would still fit a qint64, so the decoder's
        // limit on ids is tighter than the range of the type.
        bad("event id too long", QStringLiteral("21234567890123456[\"a\"]"));
        bad("disconnect with data", QStringLiteral("1{\"reason\":\"x\"}"));
        bad("connect with a list", QStringLiteral("0[1]"));
        bad("connect error without data", QStringLiteral("4"));
        // Type 4 followed by a bare 5: a connect error needs an object or a text as its data.
        bad("connect error number", QStringLiteral("45"));
        bad("ack without id", QStringLiteral("3[]"));
        bad("ack object", QStringLiteral("31{}"));
        // Types 5 and 6 announce binary attachments in later frames. They are refused outright,
        // even though the JSON with its placeholder is well formed.
        bad("binary event", QStringLiteral("51-[\"a\",{\"_placeholder\":true,\"num\":0}]"));
        bad("binary ack", QStringLiteral("61-1[{\"_placeholder\":true,\"num\":0}]"));
    }
    void socketPackets()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, type);
        QFETCH(QString, nsp);
        QFETCH(qint64, id);
        QFETCH(QJsonValue, data);
        const auto packet = socketio::decodePacket(text);
        QCOMPARE(packet.has_value(), valid);
        // A refused packet is an empty optional, so the checks below must not dereference it.
        if (!valid)
            return;
        QCOMPARE(int(packet->type), type);
        QCOMPARE(packet->nsp, nsp);
        QCOMPARE(packet->id.value_or(-1), id);
        QCOMPARE(packet->data, data);
        // The round trip compares packets and not text, because the JSON may be written with
        // another key order or spacing and still mean the same. Both sides are optionals, so an
        // encoded text that fails to decode also fails here.
        QCOMPARE(socketio::decodePacket(socketio::encodePacket(*packet)), packet);
    }

    // What this client writes, byte for byte as the npm client writes the same.
    void clientFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("expected");
        QTest::newRow("connect") << socketio::connectFrame() << QStringLiteral("40");
        QTest::newRow("connect auth") << socketio::connectFrame(QStringLiteral("/"), QJsonObject{{QStringLiteral("token"), 1}})
                                      << QStringLiteral("40{\"token\":1}");
        QTest::newRow("connect namespace") << socketio::connectFrame(QStringLiteral("/admin")) << QStringLiteral("40/admin,");
        QTest::newRow("disconnect") << socketio::disconnectFrame() << QStringLiteral("41");
        QTest::newRow("disconnect namespace") << socketio::disconnectFrame(QStringLiteral("/admin")) << QStringLiteral("41/admin,");
        QTest::newRow("event") << socketio::eventFrame(QStringLiteral("check_token"), {QStringLiteral("Qw3rTy")})
                               << QStringLiteral("42[\"check_token\",\"Qw3rTy\"]");
        QTest::newRow("event no arguments") << socketio::eventFrame(QStringLiteral("ping_me"), {}) << QStringLiteral("42[\"ping_me\"]");
        QTest::newRow("event namespace") << socketio::eventFrame(QStringLiteral("a"), {1, true}, QStringLiteral("/admin"))
                                         << QStringLiteral("42/admin,[\"a\",1,true]");
        QTest::newRow("event quotes") << socketio::eventFrame(QStringLiteral("a"), {QStringLiteral("x\"y")})
                                      << QStringLiteral("42[\"a\",\"x\\\"y\"]");
        QTest::newRow("pong") << engineio::encodePacket(engineio::PacketType::Pong) << QStringLiteral("3");
    }
    void clientFrames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, expected);
        QCOMPARE(frame, expected);
    }

    void handshakeAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("nsp");
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:47802")
                              << QStringLiteral("ws://127.0.0.1:47802/socket.io/?EIO=4&transport=websocket") << QStringLiteral("/");
        QTest::newRow("https slash") << QStringLiteral("https://io.example.com/")
                                     << QStringLiteral("wss://io.example.com/socket.io/?EIO=4&transport=websocket") << QStringLiteral("/");
        QTest::newRow("ws") << QStringLiteral("ws://h:1") << QStringLiteral("ws://h:1/socket.io/?EIO=4&transport=websocket")
                            << QStringLiteral("/");
        QTest::newRow("namespace and query") << QStringLiteral("http://h:1/admin?lang=fa")
                                             << QStringLiteral("ws://h:1/socket.io/?lang=fa&EIO=4&transport=websocket")
                                             << QStringLiteral("/admin");
        QTest::newRow("own EIO replaced") << QStringLiteral("http://h:1?EIO=3&transport=polling")
                                          << QStringLiteral("ws://h:1/socket.io/?EIO=4&transport=websocket") << QStringLiteral("/");
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://h:1") << QStringLiteral("ws://h:1/socket.io/?EIO=4&transport=websocket")
                                           << QStringLiteral("/");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("/");
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:47802") << QString() << QStringLiteral("/");
        QTest::newRow("ftp") << QStringLiteral("ftp://h:1") << QString() << QStringLiteral("/");
    }
    void handshakeAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(QString, nsp);
        QCOMPARE(socketio::handshakeUrl(QUrl(address)).toString(QUrl::FullyEncoded), url);
        if (!url.isEmpty())
            QCOMPARE(socketio::namespaceOf(QUrl(address)), nsp);
    }

    // The handler's value and the payload read as a map (a one-element list counts as its element).
    void payloads_data()
    {
        QTest::addColumn<QJsonValue>("args");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QJsonValue>("object"); // Undefined: no map
        const QJsonValue none = QJsonValue::Undefined;
        QTest::newRow("no argument") << json("[]") << none << none;
        QTest::newRow("map") << json("[{\"data\":\"x\"}]") << json("{\"data\":\"x\"}") << json("{\"data\":\"x\"}");
        QTest::newRow("map in a list") << json("[[{\"data\":\"x\"}]]") << json("[{\"data\":\"x\"}]") << json("{\"data\":\"x\"}");
        QTest::newRow("list of two maps") << json("[[{\"a\":1},{\"b\":2}]]") << json("[{\"a\":1},{\"b\":2}]") << json("{\"a\":1}");
        QTest::newRow("two arguments") << json("[{\"a\":1},2]") << json("[{\"a\":1},2]") << json("{\"a\":1}");
        QTest::newRow("text") << json("[\"x\"]") << json("\"x\"") << none;
        QTest::newRow("empty list") << json("[[]]") << json("[]") << none;
        QTest::newRow("null") << json("[null]") << json("null") << none;
        QTest::newRow("list of a text") << json("[[\"x\"]]") << json("[\"x\"]") << none;
    }
    void payloads()
    {
        QFETCH(QJsonValue, args);
        QFETCH(QJsonValue, data);
        QFETCH(QJsonValue, object);
        const QJsonValue got = socketio::eventData(args.toArray());
        QCOMPARE(got, data);
        const auto map = socketio::payloadObject(got);
        QCOMPARE(map.has_value(), object.isObject());
        if (map)
            QCOMPARE(*map, object.toObject());
    }
};

QTEST_GUILESS_MAIN(TestSocketIoCodec)
#include "tst_socket_io_codec.moc"
