// Decrypting the published service-address text: ciphertexts are made by the openssl command
// line, never by our own code, in every Base64 shape the publisher may use.

#include "config/app_config.h"
#include "data/local/temp_db.h"
#include "data/remote/url_helper.h"
#include "test_certificates.h"
#include "utils/aes_helper.h"

#include <QTest>

namespace {

// openssl takes -K and -iv as hex digits, while the configured key and IV are held as raw
// characters. The text is read up to its terminating NUL.
QByteArray hex(const char *text)
{
    return QByteArray(text).toHex();
}

// Base64 ciphertext of the plaintext with the build's key and IV, made by `openssl enc`.
QString opensslEncrypt(const QByteArray &plaintext)
{
    int code = 0;
    // -A puts the Base64 on a single line, giving one canonical form that the tests can then
    // reshape. openssl adds the block padding itself.
    const QByteArray out = runCommand(QStringLiteral("openssl"),
                                      {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                                       QString::fromLatin1(hex(config::kAddressKey)), QStringLiteral("-iv"),
                                       QString::fromLatin1(hex(config::kAddressIv)), QStringLiteral("-base64"),
                                       QStringLiteral("-A")},
                                      plaintext, &code);
    // A failed run gives an empty string, which the data function below checks before adding rows.
    return code == 0 ? QString::fromLatin1(out.trimmed()) : QString();
}

QString urlSafeUnpaddedWrapped(const QString &canonical)
{
    QString s = canonical;
    s.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    while (s.endsWith(QLatin1Char('=')))
        s.chop(1);
    QString wrapped;
    // Breaks the text into lines of 76 characters, each ended by CR LF. The return adds more blank
    // space around it, so decoding has to ignore whitespace at the edges as well as inside.
    for (qsizetype i = 0; i < s.size(); i += 76)
        wrapped += s.mid(i, 76) + QStringLiteral("\r\n");
    return QStringLiteral("  \n") + wrapped + QStringLiteral("\t ");
}

} // namespace

class TestServiceAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each of its data rows, so every row
    // starts from a reset.
    void init() { TempDb::resetForTesting(); }

    void decryptsEveryBase64Shape_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("expected");
        // Long enough that the Base64 needs wrapping, with Persian text to check the UTF-8 decoding,
        // and chosen so the ciphertext is not a multiple of 3 bytes... ciphertexts are 16n bytes, so
        // some lengths leave padding and some do not; both are covered by the two plaintexts.
        const QByteArray plain1 = "https://api.example.test/;sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=;wss://socket.example.test:3000;extra";
        // The six Persian letters take two bytes each, making 44 bytes, padded to 48 by the
        // cipher. That is 64 Base64 characters with no "=", since 48 divides by 3.
        const QByteArray plain2 = QStringLiteral("https://ولمورا.example/v1;pin;http://s").toUtf8();
        for (const QByteArray &plain : {plain1, plain2}) {
            const QString canonical = opensslEncrypt(plain);
            QVERIFY2(!canonical.isEmpty(), "openssl enc failed");
            const QString expected = QString::fromUtf8(plain);
            // The byte count keeps the row names of the two plaintexts apart. Both shapes of one
            // ciphertext share the same expected text.
            QTest::addRow("canonical %d", int(plain.size())) << canonical << expected;
            QTest::addRow("url-safe, wrapped, unpadded %d", int(plain.size())) << urlSafeUnpaddedWrapped(canonical) << expected;
        }
    }
    void decryptsEveryBase64Shape()
    {
        QFETCH(QString, transport);
        QFETCH(QString, expected);
        QCOMPARE(AESHelper::instance().decrypt(transport), expected);
    }

    void badInputGivesEmptyText_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("empty") << QString();
        QTest::newRow("junk characters") << QStringLiteral("not*base64!!");
        // Valid Base64, but 20 bytes are not a whole number of 16-byte AES blocks.
        QTest::newRow("length not a multiple of 16") << QString::fromLatin1(QByteArray(20, 'x').toBase64());
        // 32 bytes are exactly two blocks, so this input gets past the length check and has to be
        // rejected by its padding after decryption.
        QTest::newRow("wrong padding after decrypt") << QString::fromLatin1(QByteArray(32, '\x07').toBase64());
        // "QQ" encodes one byte and takes two "=" signs; five are not valid Base64.
        QTest::newRow("too much padding") << QStringLiteral("QQ=====");
    }
    void badInputGivesEmptyText()
    {
        QFETCH(QString, transport);
        QCOMPARE(AESHelper::instance().decrypt(transport), QString());
    }

    void malformedUtf8IsReplacedNotRejected()
    {
        // The bytes 0xFF and 0xFE never occur in valid UTF-8. They must become replacement
        // characters without costing the readable fields before them.
        const QString transport = opensslEncrypt(QByteArray("a;b;c\xff\xfe"));
        const QString plain = AESHelper::instance().decrypt(transport);
        QVERIFY(plain.startsWith(QStringLiteral("a;b;c")));
        QVERIFY(plain.contains(QChar(0xFFFD)));
    }

    void setDataNeedsThreeFields_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("socket");
        QTest::newRow("two fields") << QByteArray("https://a;pin") << false << QString() << QString() << QString();
        // The blanks around the pin are expected back unchanged: setData splits at the semicolons
        // and does not trim.
        QTest::newRow("three fields") << QByteArray("https://a/; sha256/x ;wss://s") << true
                                      << "https://a/" << " sha256/x " << "wss://s";
        // Fields after the third are ignored, so text can be appended to the published address
        // without breaking the first three.
        QTest::newRow("four fields, last empty") << QByteArray("https://a;p;s;") << true << "https://a" << "p" << "s";
        // Two semicolons make three empty fields. That is enough to be applied, and the old values
        // are replaced by empty ones.
        QTest::newRow("empty fields count") << QByteArray(";;") << true << QString() << QString() << QString();
    }
    void setDataNeedsThreeFields()
    {
        QFETCH(QByteArray, plaintext);
        QFETCH(bool, applied);
        QFETCH(QString, base);
        QFETCH(QString, pin);
        QFETCH(QString, socket);
        // Recognisable old values show the difference between a variable left alone and one
        // overwritten with empty text. With too few fields all three must stay, not just the
        // missing one.
        apiBaseUrl = QStringLiteral("old-base");
        apiCertificatePin = QStringLiteral("old-pin");
        socketUrl = QStringLiteral("old-socket");
        UrlHelper::setData(opensslEncrypt(plaintext));
        QCOMPARE(apiBaseUrl, applied ? base : QStringLiteral("old-base"));
        QCOMPARE(apiCertificatePin, applied ? pin : QStringLiteral("old-pin"));
        QCOMPARE(socketUrl, applied ? socket : QStringLiteral("old-socket"));
    }

    void undecryptableTextLeavesValues()
    {
        apiBaseUrl = QStringLiteral("kept");
        UrlHelper::setData(QStringLiteral("%%%garbage%%%"));
        // Unlike the first text this is valid Base64 of three whole blocks, so it fails only at or
        // after decryption. Either way the address in use must survive.
        UrlHelper::setData(QString::fromLatin1(QByteArray(48, 'z').toBase64()));
        QCOMPARE(apiBaseUrl, QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(TestServiceAddress)
#include "tst_service_address.moc"
