// The real application in a real window (Xvfb), looked at through screenshots: the offline
// dialog when no service answers, the update prompt when the demo service announces a newer
// build, and the main window frame after a successful start. Each screenshot is kept in the
// build folder ("screenshots/") for a person to look at.

#include "app_run.h"
#include "config/app_config.h"

#include <QStandardPaths>
#include <QTcpSocket>

using namespace shell_test;

namespace {
// The longest run of one colour on row y between x 0 and 400, extended up and down a column just
// inside its left edge (clear of the panel's texts) as far as the colour goes.
QRect panelAt(const QImage &image, int y, QRgb colour)
{
    if (image.isNull())
        return {};
    int bestLeft = 0;
    int bestLength = 0;
    for (int x = 0, length = 0; x < 400; ++x) {
        length = near(image.pixel(x, y), colour) ? length + 1 : 0;
        if (length > bestLength) {
            bestLength = length;
            bestLeft = x - length + 1;
        }
    }
    if (bestLength == 0)
        return {};
    const int mid = bestLeft + qMin(6, bestLength / 2);
    int top = y;
    int bottom = y;
    while (top > 40 && near(image.pixel(mid, top - 1), colour))
        --top;
    while (bottom < 600 && near(image.pixel(mid, bottom + 1), colour))
        ++bottom;
    return QRect(bestLeft, top, bestLength, bottom - top + 1);
}

// The header between its search button and its links: nothing but the frame's background.
const QRect kHeaderMiddle(220, 8, 260, 36);
const QRgb kFrameBackground = qRgb(0x0B, 0x0B, 0x0D);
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
        const QImage w = runAndShoot(QStringLiteral("splash_offline"), {}, 90000, dialogShows);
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
        const QImage w = runAndShoot(QStringLiteral("splash_update_prompt"), text, 90000, promptShows);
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
                                 90000);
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
                                     && countColour(w, kHeaderMiddle, kFrameBackground) > 2000,
                                 90000);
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
        // Open before the pointer moves on (a loaded machine takes a while to show it).
        QTRY_VERIFY_WITH_TIMEOUT(panelAt(run.shoot(QStringLiteral("main_frame_profile_menu_opening")), 240,
                                         qRgb(0x2B, 0x2B, 0x2B)).height() > 300,
                                 15000);
        QVERIFY(run.hover(QPoint(150, 300)));
        QTest::qWait(600);
        w = run.shoot(QStringLiteral("main_frame_profile_menu"));
        // The panel: the longest run of its colour on a row through it (the page beside it may
        // hold pixels of that colour too), as high as that colour reaches in its middle column.
        const QRect panel = panelAt(w, 240, qRgb(0x2B, 0x2B, 0x2B));
        QVERIFY2(panel.isValid() && panel.height() > 300, "the menu panel is open");
        QVERIFY2(qAbs(panel.left() - 11) <= 3 && qAbs(panel.width() - 280) <= 4,
                 qPrintable(QStringLiteral("panel at %1, %2 wide").arg(panel.left()).arg(panel.width())));
        QVERIFY(run.hover(QPoint(700, 500)));
        QTRY_VERIFY_WITH_TIMEOUT(panelAt(run.shoot(QStringLiteral("main_frame_profile_menu_closed")), 240,
                                         qRgb(0x2B, 0x2B, 0x2B)).width() < 100,
                                 15000);
    }

    // While the start-up bundle is on its way the splash shows: the logo on black, no dialog.
    void splashWhileStarting()
    {
        DemoService service;
        // The bundle is held back longer than the test can take to reach the splash.
        QVERIFY2(service.start({QStringLiteral("--fault"), QStringLiteral("/api/startup=latency:60000")}), qPrintable(service.log()));
        const QByteArray text = fetch(service.linkUrl() + QStringLiteral("/"));
        // Black above, the logo in the middle: light and accent pixels where the rest is black.
        // (countColour samples every second pixel both ways: 32,000 points in the middle box, so
        // an all-black picture counts 32,000 there.)
        const auto splashShows = [](const QImage &w) {
            return countColour(w, QRect(0, 0, 1280, 150), qRgb(0, 0, 0)) > 40000
                && countColour(w, QRect(440, 200, 400, 320), qRgb(0, 0, 0)) < 30000;
        };
        const QImage w = runAndShoot(QStringLiteral("splash"), text, 90000, splashShows);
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
        // Frame background, the 80-wide sidebar on the right with its border, and the signed-out
        // header button in the accent colour at the left end of the header.
        QImage w;
        QTRY_VERIFY_WITH_TIMEOUT(!(w = run.shoot(QStringLiteral("main_frame_signed_out"))).isNull()
                                     && countColour(w, kHeaderMiddle, kFrameBackground) > 2000,
                                 90000);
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
