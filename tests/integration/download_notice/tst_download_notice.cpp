// The desktop's notices against real peers: a D-Bus session bus of this test alone with a
// stand-in notification service on its own connection, and a stand-in sound player found on PATH.

#include "platform/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "bare_bus.h"
#include <QVariantMap>

#include <csignal>
#include <sys/prctl.h>

// What the notification service was asked; answers with increasing numbers as a daemon does.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QVariantMap hints;
        uint answer = 0;
    };
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon) Q_UNUSED(actions) Q_UNUSED(timeout)
        const uint answer = replaces ? replaces : uint(calls.size() + 41);
        calls.append({app, replaces, summary, body, hints, answer});
        return answer;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class TestDownloadNotice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QByteArray m_address;
    NotificationService m_service;

    bool startDaemonConnection()
    {
        QDBusConnection daemon = QDBusConnection::connectToBus(QString::fromUtf8(m_address), QStringLiteral("daemon"));
        return daemon.isConnected()
               && daemon.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service, QDBusConnection::ExportAllSlots)
               && daemon.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_address = startBareSessionBus(m_bus, m_dir.path());
        if (m_address.isEmpty())
            QSKIP("needs dbus-daemon");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    // Without a notification service nothing is set up and nothing is shown; once one appears,
    // setting up again finds it; a second notice under the same id replaces the first.
    void notificationsThroughTheService()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(!desktop_notice::setUp());
        QVERIFY(!desktop_notice::show(QStringLiteral("download-done-1"), QStringLiteral("t"), QStringLiteral("b")));

        QVERIFY(startDaemonConnection());
        QVERIFY(desktop_notice::setUp());
        const QString title = QStringLiteral("دانلود کامل شد");
        const QString body = QStringLiteral("«The Lost Mirror» (1080p) با موفقیت دانلود شد");
        QVERIFY(desktop_notice::show(QStringLiteral("download-done-1"), title, body));
        QTRY_COMPARE(m_service.calls.size(), 1);
        const auto first = m_service.calls.at(0);
        QCOMPARE(first.summary, title);
        QCOMPARE(first.body, body);
        QCOMPARE(first.app, QStringLiteral("Velmora"));
        QCOMPARE(first.replaces, 0u);

        QVERIFY(desktop_notice::show(QStringLiteral("download-done-2"), title, QStringLiteral("دوم")));
        QTRY_COMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls.at(1).replaces, 0u);
        QTest::qWait(100); // the service's number of the first notice arrives
        QVERIFY(desktop_notice::show(QStringLiteral("download-done-1"), title, body));
        QTRY_COMPARE(m_service.calls.size(), 3);
        QCOMPARE(m_service.calls.at(2).replaces, first.answer);
    }

    // The alert sound: a player on PATH is started with the theme's "complete" sound; without
    // one the sound fails and says so.
    void alertSound()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        qputenv("PATH", bin.path().toUtf8());
        QVERIFY(!desktop_notice::playAlertSound());

        const QString marker = bin.filePath(QStringLiteral("played"));
        QFile script(bin.filePath(QStringLiteral("canberra-gtk-play")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" > '" + marker.toUtf8() + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        QVERIFY(desktop_notice::playAlertSound());
        QTRY_VERIFY(QFile::exists(marker));
        QFile played(marker);
        QVERIFY(played.open(QIODevice::ReadOnly));
        QVERIFY(played.readAll().contains("--id=complete"));
        qputenv("PATH", path);
    }
};

QTEST_GUILESS_MAIN(TestDownloadNotice)
#include "tst_download_notice.moc"
