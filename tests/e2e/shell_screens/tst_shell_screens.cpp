// The real application in a real window (Xvfb), looked at through screenshots: the offline
// dialog when no service answers, the update prompt when the demo service announces a newer
// build, and the main window frame after a successful start. Each screenshot is kept in the
// build folder ("screenshots/") for a person to look at.

#include "config/app_config.h"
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
#include <QSslError>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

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

// The application running with its own home folders, looked at and clicked from outside.
class AppRun
{
public:
    // extraPreferences join the stored preferences; withoutKeyring runs the application with no
    // session bus, so its protected values live in the preference file.
    explicit AppRun(const QByteArray &storedAddressText, const QJsonObject &extraPreferences = {}, bool withoutKeyring = false)
    {
        const QString config = m_home.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/velmora"));
        QDir().mkpath(m_home.filePath(QStringLiteral("tmp")));
        QJsonObject preferences = extraPreferences;
        if (!storedAddressText.isEmpty())
            preferences.insert(QStringLiteral("urlData"), QString::fromLatin1(storedAddressText));
        if (!preferences.isEmpty()) {
            QFile prefs(config + QStringLiteral("/velmora/preferences.json"));
            prefs.open(QIODevice::WriteOnly);
            prefs.write(QJsonDocument(preferences).toJson());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        if (withoutKeyring)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"), {});
    }
    ~AppRun()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    bool started() { return m_app.waitForStarted(); }
    QProcess &process() { return m_app; }
    QString homeFile(const QString &relative) const { return m_home.filePath(relative); }

    // A screenshot of the window (1280 × 720, centred on the screen), kept under name.
    QImage shoot(const QString &name)
    {
        const QString shot = screenshotPath(name);
        QProcess grab;
        grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        grab.waitForFinished(30000);
        QImage image(shot);
        if (image.isNull())
            return {};
        m_origin = QPoint(image.width() / 2 - 640, image.height() / 2 - 360);
        return image.copy(m_origin.x(), m_origin.y(), 1280, 720);
    }

    // A left click at a point of the window.
    bool click(QPoint inWindow)
    {
        const QPoint p = m_origin + inWindow;
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                  QStringLiteral("click"), QStringLiteral("1")}) == 0;
    }

    // Moves the pointer to a point of the window.
    bool hover(QPoint inWindow)
    {
        const QPoint p = m_origin + inWindow;
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) == 0;
    }

private:
    QTemporaryDir m_home;
    QProcess m_app;
    QPoint m_origin;
};

// Runs the application, waits `waitMs`, takes a screenshot of the window.
// Starts the application and photographs its window until `shows` holds (at most timeoutMs: a
// loaded machine may take a while to reach the screen); the last picture is returned either way.
QImage runAndShoot(const QString &name, const QByteArray &storedAddressText, int timeoutMs,
                   const std::function<bool(const QImage &)> &shows)
{
    AppRun run(storedAddressText);
    if (!run.started())
        return {};
    QElapsedTimer clock;
    clock.start();
    QImage shot;
    do {
        QTest::qWait(500);
        shot = run.shoot(name);
    } while (!(!shot.isNull() && shows(shot)) && clock.elapsed() < timeoutMs);
    return shot;
}

// Signs the demo subscriber in over the demo's HTTPS API (loopback, its own certificate) and
// returns the key the application keeps.
QString signInSubscriber(const DemoService &service)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service.apiBase() + QStringLiteral("/api/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("VELMORA-DESKTOP", "Windows");
    QNetworkReply *reply = nam.post(request, QByteArray("username=subscriber&password=velmora1234&device_model=shell-test&android_version=1.0.0"));
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    return body.value(QStringLiteral("result")).toObject().value(QStringLiteral("api_key")).toString();
}

// Whether some column between xFrom and xTo is a vertical line of this colour (rows 100…599).
bool verticalLine(const QImage &image, int xFrom, int xTo, QRgb colour)
{
    for (int x = xFrom; x <= xTo; ++x) {
        int n = 0;
        for (int y = 100; y < 600; ++y)
            n += near(image.pixel(x, y), colour, 3) ? 1 : 0;
        if (n > 450)
            return true;
    }
    return false;
}

// The bounding box of the pixels of one colour inside an area.
QRect boxOfColour(const QImage &image, const QRect &area, QRgb colour)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixel(x, y), colour))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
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
        const QUrl link(QString::fromLatin1(config::kLinkUrl));
        QTcpSocket probe;
        probe.connectToHost(link.host(), quint16(link.port(80)));
        QVERIFY2(!probe.waitForConnected(1000),
                 "something answers at the build's link address (a demo service started by scripts/run.sh?)");
        // The dialog card (0xFF2B2B2B) in the middle, the accent "دانلود ها" button on it.
        const auto dialogShows = [](const QImage &w) {
            return countColour(w, QRect(440, 200, 400, 320), qRgb(0x2B, 0x2B, 0x2B)) > 5000
                && countColour(w, QRect(440, 200, 400, 320), qRgb(0x29, 0xB6, 0xF6)) > 500;
        };
        const QImage w = runAndShoot(QStringLiteral("splash_offline"), {}, 30000, dialogShows);
        QVERIFY(!w.isNull());
        QVERIFY(dialogShows(w));
    }

    void updatePromptWhenANewerBuildIsAnnounced()
    {
        DemoService service;
        QVERIFY2(service.start({QStringLiteral("--announce-update")}), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        // The prompt card (0xFF191919) with its accent "بروزرسانی" button.
        const auto promptShows = [](const QImage &w) {
            return countColour(w, QRect(440, 160, 400, 400), qRgb(0x19, 0x19, 0x19)) > 5000
                && countColour(w, QRect(440, 160, 400, 400), qRgb(0x29, 0xB6, 0xF6)) > 500;
        };
        const QImage w = runAndShoot(QStringLiteral("splash_update_prompt"), text, 30000, promptShows);
        QVERIFY(!w.isNull());
        QVERIFY(promptShows(w));
    }

    // The whole update as a user sees it: the prompt, the progress form while the installer
    // arrives (slowed down by the demo), then the verified installer starts and the application
    // ends with code 0. The demo's installer here is a script that records that it ran.
    void updateDownloadsVerifiesAndStartsTheInstaller()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool (installed by the test command)");
        DemoService service;
        QVERIFY2(service.start({QStringLiteral("--announce-update"), QStringLiteral("--bandwidth"), QStringLiteral("65536")}),
                 qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        AppRun run(text);
        QVERIFY(run.started());

        const QRect card(440, 160, 400, 400);
        const QRgb accent = qRgb(0x29, 0xB6, 0xF6);
        QImage w;
        QTRY_VERIFY_WITH_TIMEOUT(!(w = run.shoot(QStringLiteral("splash_update_prompt_before_click"))).isNull()
                                     && countColour(w, card, accent) > 500,
                                 20000);
        const QRect button = boxOfColour(w, card, accent);
        QVERIFY(button.width() > 100 && button.height() > 20);
        QVERIFY(run.click(button.center()));

        // The progress form: the card stays, the accent button is gone, a thin accent bar grows.
        QTest::qWait(1500);
        w = run.shoot(QStringLiteral("splash_update_progress"));
        QVERIFY(!w.isNull());
        QVERIFY(countColour(w, card, qRgb(0x19, 0x19, 0x19)) > 5000);
        const QRect bar = boxOfColour(w, card, accent);
        QVERIFY2(bar.isValid() && bar.height() <= 6, "the progress bar in the accent colour");

        // 384 KiB at 64 KiB/s: the download ends within a few seconds, then the installer runs.
        QVERIFY(run.process().waitForFinished(30000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QFile log(run.homeFile(QStringLiteral("state/velmora-demo/installer.log")));
        QTRY_VERIFY_WITH_TIMEOUT(log.exists(), 10000);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(" installer ran "));
    }

    // Signed in as the demo subscriber: all sidebar entries and the header's account controls;
    // the sidebar widens from 80 to 266 while the pointer rests on it.
    void mainFrameSignedInCollapsedAndExpanded()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool (installed by the test command)");
        DemoService service;
        QVERIFY2(service.start(), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        const QString key = signInSubscriber(service);
        QVERIFY(!key.isEmpty());
        AppRun run(text, QJsonObject{{QStringLiteral("apiKey"), key}}, true);
        QVERIFY(run.started());
        const QRgb border = qRgb(0x1B, 0x1B, 0x22);
        QImage w;
        // Signed in: the profile button replaces the accent sign-in button at the header's end.
        QTRY_VERIFY_WITH_TIMEOUT(!(w = run.shoot(QStringLiteral("main_frame_signed_in"))).isNull()
                                     && countColour(w, QRect(300, 200, 600, 300), qRgb(0x0B, 0x0B, 0x0D)) > 20000,
                                 20000);
        QVERIFY(verticalLine(w, 1196, 1204, border));  // the 80-wide sidebar's edge
        QVERIFY(!verticalLine(w, 1008, 1020, border));

        QVERIFY(run.hover(QPoint(1240, 360)));
        QTest::qWait(800); // the 320 ms widening, with room for a slow machine
        w = run.shoot(QStringLiteral("main_frame_signed_in_expanded"));
        QVERIFY(!w.isNull());
        QVERIFY(verticalLine(w, 1008, 1020, border));   // the 266-wide sidebar's edge
        QVERIFY(run.hover(QPoint(600, 400)));
        QTest::qWait(800);
        w = run.shoot(QStringLiteral("main_frame_signed_in_collapsed_again"));
        QVERIFY(!verticalLine(w, 1008, 1020, border));
        QVERIFY(verticalLine(w, 1196, 1204, border));

        // The profile menu opens on the avatar (left end of the header) as a 280-wide panel whose
        // left edge is 8 left of the avatar's, and stays open when the pointer jumps into it in
        // one move.
        QVERIFY(run.hover(QPoint(34, 26)));
        QTest::qWait(400);
        QVERIFY(run.hover(QPoint(35, 27)));
        QTest::qWait(400);
        QVERIFY(run.hover(QPoint(150, 300)));
        QTest::qWait(600);
        w = run.shoot(QStringLiteral("main_frame_profile_menu"));
        const QRect panel = boxOfColour(w, QRect(0, 40, 400, 500), qRgb(0x2B, 0x2B, 0x2B));
        QVERIFY2(panel.isValid() && panel.height() > 300, "the menu panel is open");
        QVERIFY2(qAbs(panel.left() - 11) <= 3 && qAbs(panel.width() - 280) <= 4,
                 qPrintable(QStringLiteral("panel at %1, %2 wide").arg(panel.left()).arg(panel.width())));
        QVERIFY(run.hover(QPoint(700, 500)));
        QTest::qWait(600);
        w = run.shoot(QStringLiteral("main_frame_profile_menu_closed"));
        QVERIFY(!boxOfColour(w, QRect(0, 40, 400, 500), qRgb(0x2B, 0x2B, 0x2B)).isValid());
    }

    // While the start-up bundle is on its way the splash shows: the logo on black, no dialog.
    void splashWhileStarting()
    {
        DemoService service;
        // The bundle is held back longer than the test can take to reach the splash.
        QVERIFY2(service.start({QStringLiteral("--fault"), QStringLiteral("/api/startup=latency:60000")}), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        // Black above, the logo in the middle: light and accent pixels where the rest is black.
        const auto splashShows = [](const QImage &w) {
            return countColour(w, QRect(0, 0, 1280, 150), qRgb(0, 0, 0)) > 40000
                && countColour(w, QRect(440, 200, 400, 320), qRgb(0, 0, 0)) < 38000;
        };
        const QImage w = runAndShoot(QStringLiteral("splash"), text, 30000, splashShows);
        QVERIFY(!w.isNull());
        QVERIFY(splashShows(w));
        QVERIFY(countColour(w, QRect(440, 160, 400, 400), qRgb(0x2B, 0x2B, 0x2B)) < 100); // no dialog
    }

    void mainFrameAfterASuccessfulStart()
    {
        DemoService service;
        QVERIFY2(service.start(), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        AppRun run(text);
        QVERIFY(run.started());
        QTest::qWait(8000);
        QImage w = run.shoot(QStringLiteral("main_frame_signed_out"));
        QVERIFY(!w.isNull());
        // Frame background, the 80-wide sidebar on the right with its border, and the signed-out
        // header button in the accent colour at the left end of the header.
        QVERIFY(countColour(w, QRect(300, 200, 600, 300), qRgb(0x0B, 0x0B, 0x0D)) > 20000);
        QVERIFY(verticalLine(w, 1196, 1204, qRgb(0x1B, 0x1B, 0x22)));
        QVERIFY(countColour(w, QRect(0, 0, 200, 54), qRgb(0x29, 0xB6, 0xF6)) > 300);

        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        QVERIFY(run.hover(QPoint(1240, 360)));
        QTest::qWait(800);
        w = run.shoot(QStringLiteral("main_frame_signed_out_expanded"));
        QVERIFY(verticalLine(w, 1008, 1020, qRgb(0x1B, 0x1B, 0x22)));
    }
};

QTEST_GUILESS_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
