// A Secret Service that never answers (a stand-in on a D-Bus session of the test's own that takes
// every call and replies to none): each protected-storage call gives up after its time and counts
// as failed, so the preferences fall back to their file instead of holding the start for ever.

#include "platform/secure_store.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "bare_bus.h"

#include <csignal>
#include <sys/prctl.h>

// Takes every message sent to it and answers none.
class SilentService : public QDBusVirtualObject
{
public:
    int calls = 0;
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() == QDBusMessage::MethodCallMessage)
            ++calls;
        return true; // handled: no reply is ever sent
    }
};

class TestKeyringSilent : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    SilentService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray address = startBareSessionBus(m_bus, m_dir.path());
        if (address.isEmpty())
            QSKIP("needs dbus-daemon");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection daemon = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("silent"));
        QVERIFY(daemon.isConnected());
        QVERIFY(daemon.registerVirtualObject(QStringLiteral("/"), &m_service, QDBusConnection::SubPath));
        QVERIFY(daemon.registerService(QStringLiteral("org.freedesktop.secrets")));
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    // Read, write and delete each end after the store's time, as failures; also when the start's
    // preparation of the storage is itself still waiting on the silent service.
    void everyCallGivesUp_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("store alone") << false;
        QTest::newRow("after the start's preparation") << true;
    }
    void everyCallGivesUp()
    {
        QFETCH(bool, prepared);
        if (prepared)
            KeychainSecureStore::prepare();
        KeychainSecureStore store(QStringLiteral("velmora-silent-test"), std::chrono::milliseconds(1500));
        QElapsedTimer timer;
        timer.start();
        const auto read = QCoro::waitFor(store.read(QStringLiteral("apiKey")));
        QVERIFY(read.platformFailure);
        QVERIFY(!read.value);
        QVERIFY(!QCoro::waitFor(store.write(QStringLiteral("apiKey"), QStringLiteral("secret"))));
        QVERIFY(!QCoro::waitFor(store.remove(QStringLiteral("apiKey"))));
        QVERIFY2(m_service.calls > 0, "the stand-in was asked");
        // Three calls of 1.5 s each, and not much more (the delete's own check is bounded too).
        QVERIFY2(timer.elapsed() < 40000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestKeyringSilent)
#include "tst_keyring_silent.moc"
