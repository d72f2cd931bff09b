// The real application in a real window (Xvfb): when the bootstrap fails, the error screen shows
// "خطا در اجرای برنامه:" on its first line and the error on the next.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString appPath()
{
    return QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora");
}

QString screenshotDir()
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Bands of rows holding light (text) pixels inside the given area.
QList<QPair<int, int>> lightRowBands(const QImage &image, const QRect &area)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool light = false;
        for (int x = area.left(); x <= area.right() && !light; ++x)
            light = qGray(image.pixel(x, y)) > 180;
        if (light && start < 0)
            start = y;
        if (!light && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

} // namespace

class TestBootstrapScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test command starts Xvfb)");
        QVERIFY(QFile::exists(appPath()));
    }

    void failedBootstrapShowsTheErrorScreen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("non-text sign-in value") << "preferences" << "«apiKey»";
        QTest::newRow("database folder cannot be made") << "database" << "Cannot create the database folder";
    }
    void failedBootstrapShowsTheErrorScreen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expectedError);
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        QString data = home.filePath(QStringLiteral("data"));
        QDir().mkpath(config + QStringLiteral("/velmora"));
        if (fault == QLatin1String("preferences")) {
            QFile prefs(config + QStringLiteral("/velmora/preferences.json"));
            QVERIFY(prefs.open(QIODevice::WriteOnly));
            prefs.write(R"({"auth_migrated_to_secure_v1": true, "apiKey": 42})");
        } else {
            // The data "folder" is a file, so nothing can be created under it.
            QFile blocker(data);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // A home of its own: no other running instance of the application is found or reached.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        // No session bus, so no keyring: a sign-in another test left in the session's keyring
        // would otherwise be read in place of the file's faulty value, and the start would succeed.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(appPath(), {});
        QVERIFY(app.waitForStarted());
        QByteArray log;
        QElapsedTimer timer;
        timer.start();
        while (!log.contains("Bootstrap failed: ") && timer.elapsed() < 60000 && app.state() == QProcess::Running) {
            app.waitForReadyRead(200);
            log += app.readAll();
        }
        if (!log.contains("Bootstrap failed: ") && app.state() == QProcess::Running) {
            // A start that says nothing: where each of its threads waits, for whoever reads this.
            QProcess gdb;
            gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(app.processId()), QStringLiteral("-batch"),
                                               QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
            if (gdb.waitForFinished(120000))
                qWarning().noquote() << "The silent application's threads:\n" << gdb.readAll();
        }
        QVERIFY2(log.contains("Bootstrap failed: "), log.constData());
        QVERIFY2(QString::fromUtf8(log).contains(expectedError), log.constData());
        // The error screen reaches the display a moment later (later still in a sanitizer build
        // on a busy machine): look until it shows its two lines, for up to 20 seconds.
        const QString shot = screenshotDir() + QStringLiteral("/bootstrap_error_%1.png").arg(fault);
        QImage image;
        QRect window;
        QList<QPair<int, int>> bands;
        QElapsedTimer shown;
        shown.start();
        do {
            QTest::qWait(500);
            QProcess grab;
            grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
            QVERIFY(grab.waitForFinished(30000));
            image = QImage(shot);
            QVERIFY2(!image.isNull(), qPrintable(shot));
            // The window is centred: its middle holds two lines of light text, one above the other,
            // on the dark window background.
            window = QRect(image.width() / 2 - 640, image.height() / 2 - 360, 1280, 720);
            bands = lightRowBands(image, window.adjusted(40, 200, -40, -200));
        } while (bands.size() != 2 && shown.elapsed() < 20000);
        app.kill();
        app.waitForFinished();
        QCOMPARE(QColor(image.pixel(window.left() + 10, window.top() + 10)), QColor(0x12, 0x12, 0x16));
        QVERIFY2(bands.size() == 2, qPrintable(QStringLiteral("text lines seen: %1").arg(bands.size())));
        QVERIFY(bands.at(0).second < bands.at(1).first);
    }
};

QTEST_GUILESS_MAIN(TestBootstrapScreens)
#include "tst_bootstrap_screens.moc"
