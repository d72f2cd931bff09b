// The rule for addresses that come from the service: only http and https addresses with a host
// are opened or fetched. Checked on its own, and through the offline dialog's support button,
// which hands what it accepts to the desktop's opener (here a stand-in xdg-open that records
// its arguments).

#include "data/local/temp_db.h"
#include "splash/splash_bloc.h"
#include "utils/web_address.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWebAddresses : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString openedLog() const { return m_dir.filePath(QStringLiteral("opened.txt")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A stand-in xdg-open first on the search path, writing what it was asked to open.
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(openedLog()) + ".part'\nmv '"
                     + QFile::encodeName(openedLog()) + ".part' '" + QFile::encodeName(openedLog()) + "'\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }

    void cleanup() { supportLink.clear(); }

    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accepted"); // the address as accepted; empty: refused
        QTest::newRow("https") << "https://t.me/velmora_support" << "https://t.me/velmora_support";
        QTest::newRow("http with port, blanks around") << "  http://127.0.0.1:47800/pay?id=7\n" << "http://127.0.0.1:47800/pay?id=7";
        QTest::newRow("scheme in capitals") << "HTTPS://Example.com/x" << "https://example.com/x";
        QTest::newRow("unencoded query") << "https://pay.example.com/return?ref=a b|c" << "https://pay.example.com/return?ref=a%20b%7Cc";
        QTest::newRow("local file") << "file:///etc/passwd" << "";
        QTest::newRow("local file in capitals") << "FILE:///etc/passwd" << "";
        QTest::newRow("resource") << "qrc:/Velmora/qml/Main.qml" << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("messenger handler") << "tg://resolve?domain=velmora_support" << "";
        QTest::newRow("mail") << "mailto:support@example.com" << "";
        QTest::newRow("own scheme") << "velmora://payment.verify" << "";
        QTest::newRow("ftp") << "ftp://files.example.com/setup.exe" << "";
        QTest::newRow("no host") << "https:///path" << "";
        QTest::newRow("scheme only") << "http://" << "";
        QTest::newRow("no scheme") << "//example.com/x" << "";
        QTest::newRow("bare host") << "example.com" << "";
        QTest::newRow("windows path") << "C:\\Windows\\System32\\calc.exe" << "";
        QTest::newRow("windows share") << "\\\\server\\share\\setup.exe" << "";
        QTest::newRow("empty") << "   " << "";
    }
    void rule()
    {
        QFETCH(QString, text);
        QFETCH(QString, accepted);
        const auto url = web_address::parse(text);
        QCOMPARE(url.has_value(), !accepted.isEmpty());
        if (url) {
            QCOMPARE(url->toString(QUrl::FullyEncoded), accepted);
            QVERIFY(web_address::isAllowed(*url));
        }
        QCOMPARE(web_address::isAllowed(QUrl(text.trimmed())), !accepted.isEmpty());
    }

    // The support button opens the service's support address only when it is a web address.
    void supportButtonOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // the opener's argument; empty: nothing opened
        QTest::newRow("telegram page") << " https://t.me/velmora_support " << "https://t.me/velmora_support";
        QTest::newRow("local file") << "file:///etc/passwd" << "";
        QTest::newRow("another program's handler") << "tg://resolve?domain=velmora_support" << "";
        QTest::newRow("resource") << "qrc:/Velmora/qml/Main.qml" << "";
        QTest::newRow("option-like text") << "--help" << "";
        QTest::newRow("none") << "" << "";
    }
    void supportButtonOpensOnlyWebAddresses()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QFile::remove(openedLog());
        supportLink = link;
        const SplashBloc splash(nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(splash.supportUrl().toString(QUrl::FullyEncoded), opened);
        QCOMPARE(splash.openSupport(), !opened.isEmpty());
        if (opened.isEmpty()) {
            QVERIFY(!QFile::exists(openedLog()));
            return;
        }
        // One argument, the address itself.
        QTRY_VERIFY(QFile::exists(openedLog()));
        QFile log(openedLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("1|") + opened + QLatin1Char('|'));
    }
};

QTEST_GUILESS_MAIN(TestWebAddresses)
#include "tst_web_addresses.moc"
