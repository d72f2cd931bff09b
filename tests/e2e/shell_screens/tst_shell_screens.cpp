// The real application in a real window (Xvfb), looked at through screenshots: the offline
// dialog when no service answers, the update prompt when the demo service announces a newer
// build, and the main window frame after a successful start. Each screenshot is kept in the
// build folder ("screenshots/") for a person to look at.

#include "demo_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString screenshotPath(const QString &name)
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of the area have this colour.
int countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            n += near(image.pixel(x, y), colour) ? 1 : 0;
    }
    return n;
}

QByteArray fetch(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// Runs the application with its own home, waits `waitMs`, takes a screenshot of the window.
QImage runAndShoot(const QString &name, const QByteArray &storedAddressText, int waitMs)
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/velmora"));
    if (!storedAddressText.isEmpty()) {
        QFile prefs(config + QStringLiteral("/velmora/preferences.json"));
        prefs.open(QIODevice::WriteOnly);
        prefs.write(QJsonDocument(QJsonObject{{QStringLiteral("urlData"), QString::fromLatin1(storedAddressText)}}).toJson());
    }
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"), {});
    if (!app.waitForStarted())
        return {};
    QTest::qWait(waitMs);
    const QString shot = screenshotPath(name);
    QProcess grab;
    grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    grab.waitForFinished(30000);
    app.kill();
    app.waitForFinished();
    QImage image(shot);
    if (image.isNull())
        return {};
    // The window is 1280 × 720, centred on the screen.
    return image.copy(image.width() / 2 - 640, image.height() / 2 - 360, 1280, 720);
}

} // namespace

class TestShellScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test command starts Xvfb)");
    }

    void offlineDialogWhenNothingAnswers()
    {
        // No stored address and nothing at the build's link address on this test's loopback:
        // every attempt fails quickly and the offline dialog shows.
        const QImage w = runAndShoot(QStringLiteral("splash_offline"), {}, 6000);
        QVERIFY(!w.isNull());
        // The dialog card (0xFF2B2B2B) in the middle, the accent "دانلود ها" button on it.
        QVERIFY(countColour(w, QRect(440, 200, 400, 320), qRgb(0x2B, 0x2B, 0x2B)) > 5000);
        QVERIFY(countColour(w, QRect(440, 200, 400, 320), qRgb(0x29, 0xB6, 0xF6)) > 500);
    }

    void updatePromptWhenANewerBuildIsAnnounced()
    {
        DemoService service;
        QVERIFY2(service.start({QStringLiteral("--announce-update")}), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        const QImage w = runAndShoot(QStringLiteral("splash_update_prompt"), text, 8000);
        QVERIFY(!w.isNull());
        // The prompt card (0xFF191919) with its accent "بروزرسانی" button.
        QVERIFY(countColour(w, QRect(440, 160, 400, 400), qRgb(0x19, 0x19, 0x19)) > 5000);
        QVERIFY(countColour(w, QRect(440, 160, 400, 400), qRgb(0x29, 0xB6, 0xF6)) > 500);
    }

    void mainFrameAfterASuccessfulStart()
    {
        DemoService service;
        QVERIFY2(service.start(), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        const QImage w = runAndShoot(QStringLiteral("main_frame_signed_out"), text, 8000);
        QVERIFY(!w.isNull());
        // Frame background, the 80-wide sidebar on the right with its border, and the signed-out
        // header button in the accent colour at the left end of the header.
        QVERIFY(countColour(w, QRect(300, 200, 600, 300), qRgb(0x0B, 0x0B, 0x0D)) > 20000);
        QVERIFY(countColour(w, QRect(1199, 100, 2, 500), qRgb(0x1B, 0x1B, 0x22)) > 50);
        QVERIFY(countColour(w, QRect(0, 0, 200, 54), qRgb(0x29, 0xB6, 0xF6)) > 300);
    }
};

QTEST_GUILESS_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
