// The home page of the real application against the demo service, looked at through screenshots
// (kept in the build folder's "screenshots/"): the slider with its dots and arrows and its
// automatic play (held while the slider is scrolled out of view), the strips of title cards, a
// card's hover details, a card opening the title page, a slider of one title (no dots, no play)
// and a home list with nothing to show.

#include "app_run.h"

#include <QStandardPaths>
#include <memory>

using namespace shell_test;

namespace {

const QRgb kBlue = qRgb(0x29, 0xB6, 0xF6);
const QRgb kBackground = qRgb(0x0B, 0x0B, 0x0D);
// Where the slider's dots are (centred under the slides), and its left arrow ("next").
const QRect kDots(440, 576, 320, 22);
const QPoint kNextArrow(54, 586);
// The sign-in button at the header's end (signed out).
const QRect kHeaderButton(0, 0, 200, 54);

double meanLuminance(const QImage &image, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// How many sampled pixels of the area are the same in both pictures.
double sameShare(const QImage &a, const QImage &b, const QRect &area)
{
    int same = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            same += near(a.pixel(x, y), b.pixel(x, y), 2) ? 1 : 0;
            ++n;
        }
    }
    return n ? double(same) / n : 0;
}

// The top of the first poster met going down column x: at least 40 rows of background, then at
// least 150 rows that are not (a poster is 222 high); -1 when there is none.
int posterTop(const QImage &image, int x)
{
    int background = 0;
    for (int y = 60; y < image.height() - 150; ++y) {
        if (near(image.pixel(x, y), kBackground, 3)) {
            ++background;
            continue;
        }
        if (background >= 40) {
            int run = 0;
            while (run < 150 && !near(image.pixel(x, y + run), kBackground, 3))
                ++run;
            if (run == 150)
                return y;
        }
        background = 0;
    }
    return -1;
}

QByteArray linkText(const DemoService &service)
{
    return fetch(service.linkUrl() + QStringLiteral("/"));
}

// The application on a demo service started with these switches, signed out, once its frame
// shows (the header's sign-in button) and its pictures had a moment to arrive.
bool startSignedOut(DemoService &service, std::unique_ptr<AppRun> &run, const QStringList &demoSwitches)
{
    if (!service.start(demoSwitches)) {
        qWarning().noquote() << service.log();
        return false;
    }
    run = std::make_unique<AppRun>(linkText(service));
    if (!run->started())
        return false;
    const QImage w = run->shootUntil(QStringLiteral("home_starting"), 90000,
                                     [](const QImage &i) { return countColour(i, kHeaderButton, kBlue) > 300; });
    if (w.isNull() || countColour(w, kHeaderButton, kBlue) <= 300)
        return false;
    QTest::qWait(1500);
    return true;
}

} // namespace

class TestHomeScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test command starts Xvfb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool (installed by the test command)");
    }

    void homePage()
    {
        DemoService service;
        QVERIFY2(service.start(), qPrintable(service.log()));
        AppRun run(linkText(service));
        QVERIFY(run.started());

        // The slider: eight slides, the current one's dot wide and blue.
        QImage w;
        QTRY_VERIFY_WITH_TIMEOUT(!(w = run.shoot(QStringLiteral("home_slider"))).isNull() && countColour(w, kDots, kBlue) > 10,
                                 90000);
        const QRect dot0 = boxOfColour(w, kDots, kBlue);
        QVERIFY2(dot0.width() >= 16 && dot0.width() <= 24, "the current dot is 20 wide");

        // The left arrow moves on at once; the automatic play waits its 5 s after that move.
        QVERIFY(run.click(kNextArrow));
        QTest::qWait(900);
        w = run.shoot(QStringLiteral("home_slider_after_next_arrow"));
        const QRect dot1 = boxOfColour(w, kDots, kBlue);
        QVERIFY2(dot1.isValid() && qAbs(dot1.center().x() - dot0.center().x()) >= 8, "the dot moved with the slide");
        QVERIFY(run.hover(QPoint(640, 660)));
        QTest::qWait(3000);
        QCOMPARE(boxOfColour(run.shoot(QStringLiteral("home_slider_waiting")), kDots, kBlue).center().x(), dot1.center().x());
        QTest::qWait(3500);
        const QRect dot2 = boxOfColour(run.shoot(QStringLiteral("home_slider_played")), kDots, kBlue);
        QVERIFY2(dot2.isValid() && qAbs(dot2.center().x() - dot1.center().x()) >= 8, "the slider moved on by itself");

        // Dragged up: the first strip of cards under the slider, its first card at the reading
        // start (a poster 148 wide from 1020, 222 high).
        QVERIFY(run.drag(QPoint(640, 620), QPoint(640, 120)));
        QTest::qWait(600);
        const QImage strips = run.shoot(QStringLiteral("home_strips"));
        const int top = posterTop(strips, 1030);
        QVERIFY2(top > 54 && top < 460, qPrintable(QStringLiteral("first poster at %1").arg(top)));
        const QRect poster(1030, top + 20, 128, 180);

        // Hovered, the card shows its details over the blurred, darkened poster. (Right after the
        // grabs of a tap and a drag, the first pointer moves reach no hover handler in this Qt:
        // arrive in several steps, as a hand does.)
        for (int step = 5; step >= 0; --step) {
            QVERIFY(run.hover(poster.center() - QPoint(8 * step, 8 * step)));
            QTest::qWait(150);
        }
        QTest::qWait(600);
        const QImage hovered = run.shoot(QStringLiteral("post_card_hovered"));
        const double before = meanLuminance(strips, poster);
        const double after = meanLuminance(hovered, poster);
        QVERIFY2(after < before * 0.8, qPrintable(QStringLiteral("luminance %1 before, %2 hovered").arg(before).arg(after)));

        // A click opens the title page: a frame page without the header.
        QVERIFY(countColour(hovered, kHeaderButton, kBlue) > 300);
        QVERIFY(run.click(poster.center()));
        const auto noHeader = [](const QImage &shot) { return countColour(shot, kHeaderButton, kBlue) < 50; };
        w = run.shootUntil(QStringLiteral("post_details_from_card"), 15000, noHeader);
        QVERIFY2(noHeader(w), "the title page shows no header");
    }

    // A slider scrolled out of the page's view does not play: back in view after longer than its
    // 5 s, it still shows the slide it showed when it left.
    void sliderOutOfViewWaits()
    {
        DemoService service;
        std::unique_ptr<AppRun> run;
        QVERIFY(startSignedOut(service, run, {}));
        QImage w;
        QTRY_VERIFY_WITH_TIMEOUT(!(w = run->shoot(QStringLiteral("home_slider_before_away"))).isNull()
                                     && countColour(w, kDots, kBlue) > 10,
                                 90000);
        // A move by the arrow starts the 5 s afresh, so the page leaves the slider well within it.
        QVERIFY(run->click(kNextArrow));
        QTest::qWait(900);
        const QRect left = boxOfColour(run->shoot(QStringLiteral("home_slider_leaving")), kDots, kBlue);
        QVERIFY(left.isValid());
        // Dragged up twice (1,000 pixels): the 590-high slider is above the view, still built
        // ahead of it.
        QVERIFY(run->drag(QPoint(640, 620), QPoint(640, 120)));
        QVERIFY(run->drag(QPoint(640, 620), QPoint(640, 120)));
        QCOMPARE(countColour(run->shoot(QStringLiteral("home_slider_away")), kDots, kBlue), 0);
        QTest::qWait(7000);
        QVERIFY(run->drag(QPoint(640, 120), QPoint(640, 620)));
        QVERIFY(run->drag(QPoint(640, 120), QPoint(640, 620)));
        QTest::qWait(300);
        const QRect back = boxOfColour(run->shoot(QStringLiteral("home_slider_back_in_view")), kDots, kBlue);
        QVERIFY2(back.isValid(), "the slider's dots show again");
        QCOMPARE(back.center().x(), left.center().x());
    }

    // A strip moves sideways under a mouse drag and a sideways wheel (a trackpad's swipe); an
    // upright wheel over it scrolls the page instead.
    void stripsMoveSideways()
    {
        DemoService service;
        std::unique_ptr<AppRun> run;
        QVERIFY(startSignedOut(service, run, {}));
        run->shoot(QStringLiteral("home_starting"));
        QVERIFY(run->drag(QPoint(640, 620), QPoint(640, 120)));
        QTest::qWait(600);
        const QImage before = run->shoot(QStringLiteral("home_strip_before_drag"));
        const int top = posterTop(before, 1030);
        QVERIFY2(top > 54 && top < 460, qPrintable(QStringLiteral("first poster at %1").arg(top)));
        const QRect strip(40, top + 10, 1120, 200);
        // Above the strip: the end of the slider and the strip's name, which move only with the page.
        const QRect above(40, 60, 1120, top - 70);

        QVERIFY(run->drag(QPoint(400, top + 100), QPoint(700, top + 100)));
        QTest::qWait(800);
        const QImage dragged = run->shoot(QStringLiteral("home_strip_dragged"));
        QVERIFY2(sameShare(before, dragged, strip) < 0.6, "the cards moved");
        QVERIFY2(sameShare(before, dragged, above) > 0.97, "the page itself stayed");

        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("6"),
                                                      QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("7")});
        QTest::qWait(1200);
        const QImage swiped = run->shoot(QStringLiteral("home_strip_swiped"));
        QVERIFY2(sameShare(dragged, swiped, strip) < 0.6, "a sideways wheel moves the cards");

        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"),
                                                      QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("5")});
        QTest::qWait(1200);
        const QImage scrolled = run->shoot(QStringLiteral("home_page_wheel_over_strip"));
        QVERIFY2(sameShare(swiped, scrolled, above) < 0.6, "the page scrolled");
    }

    // The last slider sent is the one kept: one title, shown without dots and arrows, standing.
    void sliderOfOneTitle()
    {
        DemoService service;
        std::unique_ptr<AppRun> run;
        QVERIFY(startSignedOut(service, run, {QStringLiteral("--home"), QStringLiteral("single-slider")}));
        const QImage first = run->shoot(QStringLiteral("home_single_slide"));
        QCOMPARE(countColour(first, kDots, kBlue), 0);
        QTest::qWait(6000);
        const QImage later = run->shoot(QStringLiteral("home_single_slide_later"));
        QVERIFY2(sameShare(first, later, QRect(0, 60, 1200, 580)) > 0.97, "the slide stands");
    }

    // A home list of nothing the page shows (an empty slider, notices, genres, an unknown kind):
    // an empty page, no error.
    void nothingToShow()
    {
        DemoService service;
        std::unique_ptr<AppRun> run;
        QVERIFY(startSignedOut(service, run, {QStringLiteral("--home"), QStringLiteral("bare")}));
        const QImage w = run->shoot(QStringLiteral("home_empty"));
        const QRect page(20, 70, 1160, 630);
        QVERIFY(countColour(w, page, kBackground) > (page.width() / 2) * (page.height() / 2) * 97 / 100);
    }
};

QTEST_GUILESS_MAIN(TestHomeScreens)
#include "tst_home_screens.moc"
