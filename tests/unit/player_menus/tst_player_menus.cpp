// The player's small menus as the control bar lists them: the rows, the row shown as current, what
// a subtitle row stands for; a menu's place over its button inside the window; and the picture's
// place in the view for each picture mode.

#include "player/player_controls.h"
#include "player/player_menus.h"

#include <QTest>

using namespace player_menus;

namespace {

// Fills the four fields these tests vary and leaves the rest of PlayerTrack at its defaults.
PlayerTrack track(const QString &id, const QString &title, const QString &lang, bool isDefault = false)
{
    PlayerTrack t;
    t.id = id;
    t.title = title;
    t.lang = lang;
    t.isDefault = isDefault;
    return t;
}

// The two fixed rows that follow the tracks in every expected subtitle menu, in this order.
const QString kOff = QStringLiteral("خاموش");
const QString kLoad = QStringLiteral("بارگذاری از دستگاه");

} // namespace

class TestPlayerMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speedMenu_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("current");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.0") << 1.0 << 2;
        // 1.259 is 0.009 away from 1.25, inside the tolerance, so row 3 is current.
        QTest::newRow("1.25 within 0.01") << 1.259 << 3;
        QTest::newRow("3.0") << 3.0 << 6;
        // 1.1 is 0.1 from 1.0 and 0.15 from 1.25, so no row matches and the menu falls back to
        // 1.0x at index 2.
        QTest::newRow("not listed: 1.0x") << 1.1 << 2;
        // 2.02 misses 2.0 by 0.02. The answer is row 2 (1.0x) and not the nearest row 5 (2.0x),
        // which shows that the fallback is fixed and does not look for the closest rate.
        QTest::newRow("just outside 0.01 of 2.0") << 2.02 << 2;
    }
    void speedMenu()
    {
        QFETCH(double, rate);
        QFETCH(int, current);
        const MenuRows menu = speed(rate);
        QCOMPARE(menu.rows, (QStringList{"0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "2.0x", "3.0x"}));
        QCOMPARE(menu.current, current);
        // The rows are texts and the rates are numbers, held in separate lists. Equal lengths keep
        // an index into one valid for the other.
        QCOMPARE(speedRates().size(), menu.rows.size());
    }

    // Tracks by the name rule, then the off row and the file row; the current row by id, "auto"
    // as the first default, "no" as the off row, else the first track.
    void subtitleMenu_data()
    {
        QTest::addColumn<QList<PlayerTrack>>("tracks");
        QTest::addColumn<QString>("currentId");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("current");
        // The default is put second on purpose: "first default" then gives index 1 and "first
        // track" gives 0, so the two fallbacks cannot be mistaken for each other.
        const QList<PlayerTrack> two{track("1", "", "per"), track("2", "SDH", "eng", true)};
        const QStringList twoRows{QStringLiteral("فارسی"), QStringLiteral("SDH - "), kOff, kLoad};
        QTest::newRow("by id") << two << "1" << twoRows << 0;
        QTest::newRow("auto: the first default") << two << "auto" << twoRows << 1;
        // The off row comes straight after the tracks, so its index equals the number of tracks,
        // here 2.
        QTest::newRow("no: the off row") << two << "no" << twoRows << 2;
        QTest::newRow("unknown id: the first track") << two << "7" << twoRows << 0;
        // With no tracks there is no default for "auto" to find, and the off row moves up to index
        // 0.
        QTest::newRow("no tracks: off row current") << QList<PlayerTrack>{} << "auto" << QStringList{kOff, kLoad} << 0;
        // The current index is a position and not the id: track "3" is second in the list, so 1 is
        // expected. Its language is blank, and the row still ends in the Persian language name.
        QTest::newRow("a file added, by its title")
            << QList<PlayerTrack>{track("1", "", "per"), track("3", "Glory subs", "")} << "3"
            << QStringList{QStringLiteral("فارسی"), QStringLiteral("Glory subs - فارسی"), kOff, kLoad} << 1;
    }
    void subtitleMenu()
    {
        QFETCH(QList<PlayerTrack>, tracks);
        QFETCH(QString, currentId);
        QFETCH(QStringList, rows);
        QFETCH(int, current);
        const MenuRows menu = subtitles(tracks, currentId);
        QCOMPARE(menu.rows, rows);
        QCOMPARE(menu.current, current);
    }

    void subtitleRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("kind");
        // With n tracks, rows 0 to n-1 are tracks, n is off and n+1 is the file row. For n = 2
        // that makes 2 off and 3 the file, while -1 and 4 lie just outside and give None.
        QTest::newRow("first track") << 0 << 2 << int(SubtitleRow::Track);
        QTest::newRow("last track") << 1 << 2 << int(SubtitleRow::Track);
        QTest::newRow("off") << 2 << 2 << int(SubtitleRow::Off);
        QTest::newRow("file") << 3 << 2 << int(SubtitleRow::LoadFile);
        QTest::newRow("past the end") << 4 << 2 << int(SubtitleRow::None);
        QTest::newRow("negative") << -1 << 2 << int(SubtitleRow::None);
        // With n = 0 the same rule puts off at row 0 and the file row at 1, so neither may be
        // taken for a track.
        QTest::newRow("no tracks: off") << 0 << 0 << int(SubtitleRow::Off);
        QTest::newRow("no tracks: file") << 1 << 0 << int(SubtitleRow::LoadFile);
    }
    void subtitleRows()
    {
        QFETCH(int, row);
        QFETCH(int, tracks);
        QFETCH(int, kind);
        QCOMPARE(int(subtitleRow(row, tracks)), kind);
    }

    void audioMenu_data()
    {
        QTest::addColumn<QString>("currentId");
        QTest::addColumn<int>("current");
        // Here the default is the first track, so choosing "2" also shows that a matching id wins
        // over the default flag.
        QTest::newRow("by id") << "2" << 1;
        QTest::newRow("auto: the first default") << "auto" << 0;
        QTest::newRow("none matches: the first row") << "9" << 0;
    }
    void audioMenu()
    {
        QFETCH(QString, currentId);
        QFETCH(int, current);
        const MenuRows menu = audio({track("1", "", "fa", true), track("2", "", "en")}, currentId);
        QCOMPARE(menu.rows, (QStringList{QStringLiteral("فارسی"), QStringLiteral("انگلیسی")}));
        QCOMPARE(menu.current, current);
        // An empty audio menu has no row to mark and gives -1, whereas the subtitle menu without
        // tracks still has its off row to mark.
        QCOMPARE(audio({}, currentId).current, -1);
    }

    void qualityMenu_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("current");
        const QStringList three{"1080", "720", "480"};
        QTest::newRow("in range") << three << 1 << 1;
        // An index outside the list is pulled to the nearest end: -1 becomes 0, and 5 among three
        // labels becomes 2. Only an empty list leaves nothing to mark and gives -1.
        QTest::newRow("unresolved -1: the first") << three << -1 << 0;
        QTest::newRow("past the end: the last") << three << 5 << 2;
        QTest::newRow("no labels") << QStringList{} << 0 << -1;
    }
    void qualityMenu()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, index);
        QFETCH(int, current);
        const MenuRows menu = quality(labels, index);
        QCOMPARE(menu.rows, labels);
        QCOMPARE(menu.current, current);
    }

    // Centred just above the button; 140 wide at least; the window less 16 and 55 % of its height
    // at most; 8 inside the window's edges.
    void menuPlace_data()
    {
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("place");
        const QSizeF window(1280, 720);
        // The button's centre is x = 620, so a menu 200 wide starts at 620 - 100 = 520. Its bottom
        // is 8 above the button: 640 - 8 - 300 = 332.
        QTest::newRow("centred above") << QRectF(600, 640, 40, 40) << QSizeF(200, 300) << window << QRectF(520, 332, 200, 300);
        // The width is raised from 60 to 140 before centring, which gives 620 - 70 = 550. Centring
        // the original width would put the menu off its button.
        QTest::newRow("narrow content: 140") << QRectF(600, 640, 40, 40) << QSizeF(60, 100) << window << QRectF(550, 532, 140, 100);
        // The height is cut to 0.55 * 720 = 396 before the top is worked out: 632 - 396 = 236. The
        // menu therefore still ends 8 above the button.
        QTest::newRow("tall content: 55 %") << QRectF(600, 640, 40, 40) << QSizeF(200, 1000) << window << QRectF(520, 236, 200, 396);
        // Centred on x = 1250 the menu would end at 1350, so it is moved left to 1280 - 8 - 200 =
        // 1072.
        QTest::newRow("right edge") << QRectF(1230, 640, 40, 40) << QSizeF(200, 100) << window << QRectF(1072, 532, 200, 100);
        QTest::newRow("left edge") << QRectF(10, 640, 40, 40) << QSizeF(200, 100) << window << QRectF(8, 532, 200, 100);
        // The width is cut to 400 - 16 = 384, which fits exactly between the two margins of 8. The
        // top is 300 - 8 - 100 = 192.
        QTest::newRow("wider than the window") << QRectF(100, 300, 40, 40) << QSizeF(900, 100) << QSizeF(400, 400)
                                              << QRectF(8, 192, 384, 100);
        // The top would be 60 - 8 - 300 = -248. It is held at 8 and the height is kept, so the
        // menu covers its button.
        QTest::newRow("no room above: at the top") << QRectF(600, 60, 40, 40) << QSizeF(200, 300) << window << QRectF(520, 8, 200, 300);
    }
    void menuPlace()
    {
        QFETCH(QRectF, button);
        QFETCH(QSizeF, content);
        QFETCH(QSizeF, window);
        QFETCH(QRectF, place);
        QCOMPARE(menuRect(button, content, window), place);
    }

    // A 16:9 view; a wide (2.4) and a narrow (4:3) picture.
    void picturePlace_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRectF>("place");
        // The full width is used and the height is 1280 / 2.4 = 533.33, which leaves bars of 93.33
        // above and below.
        QTest::newRow("fit inside, wide") << int(PlayerControls::FitInside) << 2.4 << QRectF(0, (720 - 1280 / 2.4) / 2, 1280, 1280 / 2.4);
        QTest::newRow("fit inside, narrow") << int(PlayerControls::FitInside) << 4.0 / 3 << QRectF(160, 0, 960, 720);
        // The picture fills the height and is 720 * 2.4 = 1728 wide. The 448 too many are split
        // between both sides, hence the negative x of -224.
        QTest::newRow("cover, wide") << int(PlayerControls::Cover) << 2.4 << QRectF(-224, 0, 1728, 720);
        QTest::newRow("cover, narrow") << int(PlayerControls::Cover) << 4.0 / 3 << QRectF(0, -120, 1280, 960);
        QTest::newRow("stretch") << int(PlayerControls::Stretch) << 2.4 << QRectF(0, 0, 1280, 720);
        // Fit height gives the same place as cover for a wide picture and the same as fit inside
        // for a narrow one. Fit width does the reverse, so both aspects are needed to tell the
        // modes apart.
        QTest::newRow("fit height, wide") << int(PlayerControls::FitHeight) << 2.4 << QRectF(-224, 0, 1728, 720);
        QTest::newRow("fit height, narrow") << int(PlayerControls::FitHeight) << 4.0 / 3 << QRectF(160, 0, 960, 720);
        QTest::newRow("fit width, wide") << int(PlayerControls::FitWidth) << 2.4 << QRectF(0, (720 - 1280 / 2.4) / 2, 1280, 1280 / 2.4);
        QTest::newRow("fit width, narrow") << int(PlayerControls::FitWidth) << 4.0 / 3 << QRectF(0, -120, 1280, 960);
        // An aspect of 0 cannot be divided by, so the whole view is used until a real one is
        // known.
        QTest::newRow("unknown aspect: the view") << int(PlayerControls::FitInside) << 0.0 << QRectF(0, 0, 1280, 720);
    }
    void picturePlace()
    {
        QFETCH(int, mode);
        QFETCH(double, aspect);
        QFETCH(QRectF, place);
        const QRectF got = pictureRect(mode, QSizeF(1280, 720), aspect);
        // The expected values contain thirds and other endless fractions, so each side is compared
        // within 0.01. On failure the message prints the rectangle that was returned.
        QVERIFY2(qAbs(got.x() - place.x()) < 0.01 && qAbs(got.y() - place.y()) < 0.01 && qAbs(got.width() - place.width()) < 0.01
                     && qAbs(got.height() - place.height()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }
};

QTEST_MAIN(TestPlayerMenus)
#include "tst_player_menus.moc"
