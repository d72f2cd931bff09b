// Showing a downloaded file in the file manager on a freedesktop system: the FileManager1
// ShowItems call on the session bus (answered here by a stand-in file manager on its own
// connection and thread), and opening the folder with xdg-open (a stand-in script) when no file
// manager answers.

#include "platform/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

class StandInFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        QMutexLocker lock(&m_mutex);
        m_shown = uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

class TestRevealFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run inside scripts/with-test-session.sh)");
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("فیلم ۱ #2.mkv"));
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void showItemsOnTheSessionBus()
    {
        // The stand-in answers on a thread of its own, so the caller's blocking call is served.
        QThread thread;
        StandInFileManager manager;
        manager.moveToThread(&thread);
        thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-file-manager"));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        QVERIFY(file_manager::revealFile(m_file));
        QTRY_COMPARE(manager.shown(), QStringList{QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)});

        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-file-manager"));
        thread.quit();
        thread.wait();
    }

    void folderOpenedWithoutAFileManager()
    {
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")));
        // xdg-open is a stand-in that writes down its arguments.
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const bool started = file_manager::revealFile(m_file);
        // The folder opens once the bus has said that no file manager is there.
        const bool opened = QTest::qWaitFor([&] { return QFile::exists(record); }, 10000);
        qputenv("PATH", path);
        QVERIFY(started);
        QVERIFY(opened);
        QFile arguments(record);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QCOMPARE(arguments.readAll().trimmed(), QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded).toUtf8());
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestRevealFile)
#include "tst_reveal_file.moc"
