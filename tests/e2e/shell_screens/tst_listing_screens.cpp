// The listings in the real application against the demo service, looked at through screenshots
// and reached as a user does: the categories from the header, a genre's listing from its card
// (and its filters), the search with typed text, chips and the advanced panel, and both top-250
// lists from the sidebar.

#include "app_run.h"

#include <QSet>
#include <QTest>

using namespace shell_test;

namespace {

const QRgb kFrame = qRgb(0x0B, 0x0B, 0x0D);

namespace Theme {
const QRgb accent = qRgb(0x29, 0xB6, 0xF6);     // the selected chip, the hint, the submit button
const QRgb chipBorder = qRgb(0x12, 0x51, 0x6E);  // a search chip's border
const QRgb amber = qRgb(0xED, 0xC0, 0x43);       // the rank badges
} // namespace Theme

// The box of the rows that hold at least `minRun` pixels of the colour (a wide button); its
// left and right from those rows only.
QRect wideBoxOfColour(const QImage &image, const QRect &area, QRgb colour, int minRun)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0;
        int left = -1;
        int right = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(image.pixel(x, y), colour))
                continue;
            ++n;
            left = left < 0 ? x : left;
            right = x;
        }
        if (n >= minRun)
            box = box.united(QRect(left, y, right - left + 1, 1));
    }
    return box;
}

// How many different colours the sampled pixels of the area have: a picture has many, a
// placeholder one or two.
int distinctColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace

class TestListingScreens : public QObject
{
    Q_OBJECT

    DemoService m_service;
    std::unique_ptr<AppRun> m_run;

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingWindowTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        m_run = std::make_unique<AppRun>(text);
        QVERIFY(m_run->started());
        // The frame with the home page.
        const QImage w = m_run->shootUntil(QStringLiteral("listings_home"), 90000, [](const QImage &i) {
            return countColour(i, QRect(0, 0, 1200, 54), kFrame) > 5000;
        });
        QVERIFY(!w.isNull());
        QTest::qWait(2000);
    }

    void cleanupTestCase() { m_run.reset(); }

    // A home strip's "مشاهده همه" opens its listing (the newest films: the parameter form) with
    // the filter bar and the grid; the back button returns home.
    void listingFromAHomeStrip()
    {
        const QImage home = m_run->shoot(QStringLiteral("listings_home_strip"));
        // The first strip's "مشاهده همه", at the reading end of its heading row near the bottom.
        const auto rows = inkRuns(home, QRect(20, 600, 200, 110), Qt::Vertical, 4);
        QVERIFY(!rows.isEmpty());
        const auto cols = inkRuns(home, QRect(20, rows.first().first, 200, rows.first().second - rows.first().first + 1),
                                  Qt::Horizontal, 12);
        QVERIFY(!cols.isEmpty());
        QVERIFY(m_run->click(centreOf(cols.first(), (rows.first().first + rows.first().second) / 2)));
        QTest::qWait(3000);
        const QImage w = m_run->shoot(QStringLiteral("taxonomy_posts_view_all"));
        // The filter bar's selected chip ("همه") and a grid of cards below it.
        QVERIFY(boxOfColour(w, QRect(20, 100, 1170, 120), Theme::accent).width() > 150);
        QVERIFY(countColour(w, QRect(40, 300, 1120, 200), kFrame) < 20000);
        // The first card's poster is drawn: the strip on the home page showed the same poster at
        // the same size, so the card takes the picture already made (only its texture is kept).
        const QRect poster(1030, 300, 120, 100);
        QVERIFY2(distinctColours(w, poster) > 20,
                 qPrintable(QStringLiteral("%1 colours in the first poster").arg(distinctColours(w, poster))));
        // The back button, at the reading start of the title row.
        QVERIFY(m_run->click(QPoint(1176 - 20, 98)));
        QTest::qWait(1500);
    }

    // The categories, from the header's "دسته‌بندی" (the leftmost of its three links).
    void categories()
    {
        const QImage home = m_run->shoot(QStringLiteral("listings_header"));
        const auto links = inkRuns(home, QRect(300, 14, 600, 26), Qt::Horizontal, 16);
        QCOMPARE(links.size(), 3);
        QVERIFY(m_run->click(centreOf(links.first(), 27)));
        QTest::qWait(2500);
        const QImage w = m_run->shoot(QStringLiteral("categories"));
        // Cards fill the page below the heading: little of it is the frame's black.
        QVERIFY(countColour(w, QRect(30, 130, 1140, 180), kFrame) < 12000);
    }

    // A genre's listing from its card: title, filter bar (genre locked), the grid of cards; then
    // the "سریال" chip and the sort menu.
    void taxonomyListing()
    {
        QVERIFY(m_run->click(QPoint(1030, 175)));
        QTest::qWait(3000);
        QImage w = m_run->shoot(QStringLiteral("taxonomy_posts_genre"));
        QVERIFY(countColour(w, QRect(40, 300, 1120, 200), kFrame) < 20000);
        // The selected type chip ("همه") in the accent colour, at the reading start of its row.
        const QRect all = boxOfColour(w, QRect(20, 100, 1170, 120), Theme::accent);
        QVERIFY2(all.isValid() && all.width() > 150, "the selected type chip");
        QVERIFY(all.right() > 1100);
        const QPoint series(all.center().x() - 2 * (all.width() + 8), all.center().y());
        QVERIFY(m_run->click(series));
        QTest::qWait(2500);
        w = m_run->shoot(QStringLiteral("taxonomy_posts_series"));
        const QRect selected = boxOfColour(w, QRect(20, 100, 1170, 120), Theme::accent);
        QVERIFY2(qAbs(selected.center().x() - series.x()) < 20, "the series chip is selected");

        // The sort drop-down, the middle one of the row below the chips.
        QVERIFY(m_run->click(QPoint(600, selected.bottom() + 12 + 22)));
        QTest::qWait(800);
        w = m_run->shoot(QStringLiteral("taxonomy_posts_sort_menu"));
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(400);
    }

    // The search from the header: the hint, typed text and results, the advanced panel, the
    // dubbed-only chip it submits, and the panel opened again over the chips.
    void search()
    {
        const QImage home = m_run->shoot(QStringLiteral("listings_header_again"));
        const auto links = inkRuns(home, QRect(300, 14, 600, 26), Qt::Horizontal, 16);
        QCOMPARE(links.size(), 3);
        QVERIFY(m_run->click(centreOf(links.at(1), 27)));
        QTest::qWait(2000);
        QImage w = m_run->shoot(QStringLiteral("search_empty"));
        QVERIFY(countColour(w, QRect(450, 250, 300, 250), Theme::accent) > 100); // the hint's picture

        QVERIFY(m_run->click(QPoint(700, 102)));
        QVERIFY(m_run->type(QStringLiteral("the")));
        QTest::qWait(3000);
        w = m_run->shoot(QStringLiteral("search_results"));
        // Cards where the hint was: at most the gaps between them are the frame's black.
        QVERIFY(countColour(w, QRect(40, 200, 1120, 300), kFrame) < 50000);
        QVERIFY(m_run->wheel(QPoint(600, 450), 25));
        QTest::qWait(2500);
        m_run->shoot(QStringLiteral("search_results_scrolled"));

        // The settings button at the bar's end opens the panel.
        QVERIFY(m_run->click(QPoint(48, 102)));
        // The panel's full-width submit button below its four rows.
        w = m_run->shootUntil(QStringLiteral("search_advanced_panel"), 15000, [](const QImage &i) {
            return wideBoxOfColour(i, QRect(0, 205, 1200, 500), Theme::accent, 600).width() > 700;
        });
        const QRect submit = wideBoxOfColour(w, QRect(0, 205, 1200, 500), Theme::accent, 600);
        QVERIFY2(submit.isValid() && submit.width() > 700 && submit.top() > 380,
                 qPrintable(QStringLiteral("submit %1x%2 at %3").arg(submit.width()).arg(submit.height()).arg(submit.top())));
        // "فقط دوبله", the last box of the fourth row (at the reading end).
        QVERIFY(m_run->click(QPoint(submit.left() + submit.width() / 6, submit.top() - 12 - 22)));
        QTest::qWait(400);
        m_run->shoot(QStringLiteral("search_advanced_panel_dubbed"));
        QVERIFY(m_run->click(submit.center()));
        w = m_run->shootUntil(QStringLiteral("search_chips"), 15000, [](const QImage &i) {
            return boxOfColour(i, QRect(20, 125, 1170, 50), Theme::chipBorder).isValid();
        });
        QVERIFY2(boxOfColour(w, QRect(20, 125, 1170, 50), Theme::chipBorder).isValid(), "the dubbed-only chip");
        QVERIFY(m_run->click(QPoint(48, 102)));
        QTest::qWait(800);
        w = m_run->shoot(QStringLiteral("search_chips_advanced_panel"));
        QVERIFY(wideBoxOfColour(w, QRect(0, 205, 1200, 500), Theme::accent, 600).width() > 700);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(400);
    }

    // Both ranked lists from the sidebar (its third and fourth entries signed out): two columns
    // of ranked cards in the 1200-pixel page, rank badges in amber.
    void top250Lists_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("shot");
        QTest::newRow("films") << 2 << "top250_movies";
        QTest::newRow("series") << 3 << "top250_series";
    }
    void top250Lists()
    {
        QFETCH(int, entry);
        QFETCH(QString, shot);
        const QImage frame = m_run->shoot(shot + QStringLiteral("_before"));
        QList<QPair<int, int>> entries;
        for (const auto &run : inkRuns(frame, QRect(1215, 200, 50, 500), Qt::Vertical, 12))
            entries.append(run);
        QVERIFY2(entries.size() >= 5, "the sidebar's entries");
        QVERIFY(m_run->click(QPoint(1240, (entries.at(entry).first + entries.at(entry).second) / 2)));
        // Away from the sidebar, which folds back (320 ms); then the pictures arrive.
        m_run->hover(QPoint(600, 700));
        QTest::qWait(2500);
        const QImage w = m_run->shootUntil(shot, 15000, [](const QImage &i) {
            return countColour(i, QRect(0, 100, 1200, 500), Theme::amber) > 150;
        });
        // Badges in both columns.
        QVERIFY(countColour(w, QRect(600, 100, 600, 500), Theme::amber) > 60);
        QVERIFY(countColour(w, QRect(0, 100, 600, 500), Theme::amber) > 60);
    }
};

QTEST_GUILESS_MAIN(TestListingScreens)
#include "tst_listing_screens.moc"
