// How subtitles are drawn: the stored integers as colours and fonts, sizes and margins clamped,
// the speed list, the scale by view area, the lift over the controls, the current text, and the
// visual order of Persian lines with punctuation, brackets, Latin words and digits as Qt lays
// them out with the bundled Vazirmatn font.

#include "player_settings/subtitle_style.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

using namespace subtitle_rules;

namespace {

// The horizontal extent of the glyphs that a part of the laid-out text produced.
QRectF extentOf(const QTextLayout &layout, const QString &text, const QString &part)
{
    // The position is that of the first occurrence, so a part that appears twice in a line is
    // measured at its first place. The text must be the very string the layout was built from,
    // including any added direction mark, or the indexes point at other glyphs.
    const int from = int(text.indexOf(part));
    Q_ASSERT(from >= 0);
    // The box starts null, and uniting a null rectangle with another gives the other, so the first
    // run sets it. A part with no visible glyphs leaves it empty, which visualOrder() checks for.
    QRectF box;
    // One part can come back as several glyph runs, for instance when the font or the direction
    // changes inside it, so their boxes are joined.
    for (const QGlyphRun &run : layout.glyphRuns(from, int(part.size())))
        box = box.united(run.boundingRect());
    return box;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". The rows share
// nothing but m_font, which is loaded before the first of them.
class TestSubtitleStyle : public QObject
{
    Q_OBJECT
    QFont m_font;

private Q_SLOTS:
    // Runs once before the other slots. When a check fails here, Qt Test does not run the tests
    // that depend on the font.
    void initTestCase()
    {
        // The font is read from the source tree, so the measured glyphs do not depend on the fonts
        // installed on the machine. A font that cannot be loaded gives the id -1.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(VELMORA_SOURCE_DIR "/src/ui/fonts/Vazirmatn-Regular.ttf"));
        QVERIFY(id >= 0);
        // The family name is asked of the database, so it follows what the font file itself
        // declares.
        m_font = QFont(QFontDatabase::applicationFontFamilies(id).first());
        // Pixels, not points, keep the measured widths independent of the screen resolution. 42 is
        // also what a stored size of 30 gives at the factor 1.4 checked in storedValues().
        m_font.setPixelSize(42);
    }

    void storedValues_data()
    {
        QTest::addColumn<QList<int>>("stored"); // text colour, background, font, size, margin
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("margin");
        QTest::newRow("defaults") << QList<int>{0, 2, 1, 30, 69} << QColor(Qt::white) << QColor(Qt::transparent)
                                  << "vazir" << 30 << 69;
        // A colour built from a plain RGB number is opaque; only the background carries an alpha,
        // 128 of 255. Size 10 and margin 4 are the lowest allowed values and must come through
        // unchanged.
        QTest::newRow("yellow on half black, iransans") << QList<int>{1, 1, 0, 10, 4} << QColor(0xFFEB3B)
                                                        << QColor(0, 0, 0, 128) << "iransans" << 10 << 4;
        // Size 72 and margin 150 are the highest allowed values, again kept as they are.
        QTest::newRow("blue on black, dana") << QList<int>{2, 0, 2, 72, 150} << QColor(0x2196F3) << QColor(Qt::black)
                                             << "dana" << 72 << 150;
        // An unknown index gives the same result as index 0 of its own list: white, black and
        // iransans. That differs from the "defaults" row, which has background 2 and font 1.
        QTest::newRow("unknown indexes fall back") << QList<int>{7, 9, 5, 30, 69} << QColor(Qt::white)
                                                   << QColor(Qt::black) << "iransans" << 30 << 69;
        QTest::newRow("negative indexes fall back") << QList<int>{-1, -1, -1, 30, 69} << QColor(Qt::white)
                                                    << QColor(Qt::black) << "iransans" << 30 << 69;
        // Each value is raised to its own lower limit: size 0 becomes 10 and margin -20 becomes 4.
        QTest::newRow("size and margin below range") << QList<int>{0, 2, 1, 0, -20} << QColor(Qt::white)
                                                     << QColor(Qt::transparent) << "vazir" << 10 << 4;
        QTest::newRow("size and margin above range") << QList<int>{0, 2, 1, 500, 9999} << QColor(Qt::white)
                                                     << QColor(Qt::transparent) << "vazir" << 72 << 150;
    }

    void storedValues()
    {
        QFETCH(QList<int>, stored);
        const SubtitleStyle s = SubtitleStyle::fromStored(stored[0], stored[1], stored[2], stored[3], stored[4]);
        QTEST(s.textColor(), "text");
        QTEST(s.backgroundColor(), "background");
        QTEST(s.fontFamily(), "family");
        QTEST(s.size, "size");
        QTEST(s.margin, "margin");
        // The pixel size comes from the clamped size, not the stored one: a stored 500 becomes 72
        // and so 100.8 pixels.
        QCOMPARE(s.fontPixelSize(), s.size * 1.4);
    }

    void speeds()
    {
        // Valid indexes run from 0 to 4, and values outside go to the nearer end.
        QCOMPARE(clampSpeedIndex(-3), 0);
        QCOMPARE(clampSpeedIndex(9), 4);
        // rateAt() accepts an index outside the list as well: 9 gives the last speed, 2.0.
        QCOMPARE(rateAt(9), 2.0);
        QCOMPARE(rateAt(0), 0.75);
        QCOMPARE(speedIndexOf(1.5), 3);
        // A speed that is not in the list gives -1; it is not rounded to a neighbour.
        QCOMPARE(speedIndexOf(1.1), -1);
    }

    void scaleAndLift_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::newRow("full HD") << 1920.0 << 1080.0 << 1.0;
        QTest::newRow("larger stays 1") << 3840.0 << 2160.0 << 1.0;
        // Half of each side is a quarter of the area, and the square root of 0.25 is the expected
        // 0.5.
        QTest::newRow("half each way, half the scale") << 960.0 << 540.0 << 0.5;
        // The expected 0 is exact, because the fuzzy comparison of doubles leaves no tolerance
        // around zero.
        QTest::newRow("no area") << 0.0 << 540.0 << 0.0;
    }

    void scaleAndLift()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QTEST(textScale(width, height), "scale");
        // The lift is 52, from 69 to 121, and applies only with the first flag set and the second
        // clear. These three checks do not use the row's values.
        QCOMPARE(bottomDistance(69, true, false), 121.0);
        QCOMPARE(bottomDistance(69, true, true), 69.0);
        QCOMPARE(bottomDistance(69, false, false), 69.0);
    }

    void currentText_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces only") << "   \n \t " << "";
        QTest::newRow("blank lines dropped, lines trimmed") << "  سلام \n\n  خداحافظ  " << "سلام\nخداحافظ";
        // The carriage return goes with the trimming, and the final line end adds no empty line.
        QTest::newRow("windows line ends") << "یک\r\nدو\r\n" << "یک\nدو";
        QTest::newRow("empty") << "" << "";
    }

    void currentText()
    {
        QFETCH(QString, lines);
        QFETCH(QString, text);
        // The namespace is needed here: inside this slot the bare name would find the slot itself.
        QCOMPARE(subtitle_rules::currentText(lines), text);
        // One line break means two lines, but an empty text must give no line at all, hence the
        // separate case.
        QCOMPARE(displayLines(lines).size(), text.isEmpty() ? 0 : text.count(u'\n') + 1);
    }

    // Each row: a line, then pairs of parts where the first must be drawn to the right of the
    // second, as a reader of that line expects.
    void visualOrder_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("rightThenLeft");
        // Automatic direction follows the first strong character, so without help the Latin word
        // would turn the whole line left to right.
        QTest::newRow("Latin word first") << "Netflix سریال خوبی است."
                                          << QStringList{u"Netflix"_qs, u"سریال"_qs, u"است"_qs, u"."_qs};
        QTest::newRow("quoted Latin title first") << "«Breaking Bad» سریال محبوبی بود!"
                                                  << QStringList{u"Bad"_qs, u"سریال"_qs, u"بود"_qs, u"!"_qs};
        QTest::newRow("dialogue dash before a Latin word") << "- OK بریم"
                                                           << QStringList{u"-"_qs, u"OK"_qs, u"OK"_qs, u"بریم"_qs};
        QTest::newRow("question mark at the end") << "واقعا؟" << QStringList{u"واقعا"_qs, u"؟"_qs};
        QTest::newRow("brackets around a word") << "(خنده)" << QStringList{u"("_qs, u"خنده"_qs, u"خنده"_qs, u")"_qs};
        QTest::newRow("digits first") << "2 قسمت مانده." << QStringList{u"2"_qs, u"قسمت"_qs, u"مانده"_qs, u"."_qs};
        // The time as a whole sits between the two words, while inside it the digits still run
        // left to right, so 30 is to the right of 10.
        QTest::newRow("digits inside keep their order") << "ساعت 10:30 شد"
                                                        << QStringList{u"ساعت"_qs, u"10"_qs, u"30"_qs, u"شد"_qs,
                                                                       u"30"_qs, u"10"_qs};
        // There are no pairs to compare, so only the check of the overall direction at the end
        // applies.
        QTest::newRow("punctuation only") << "..." << QStringList{};
        QTest::newRow("Latin line stays left to right") << "Hello, world!"
                                                        << QStringList{u"world"_qs, u"Hello"_qs, u"!"_qs, u"world"_qs};
    }

    void visualOrder()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, rightThenLeft);
        const QString shaped = withBaseDirection(line);
        // Right-to-left marks (U+200F) are the only change allowed: with them removed, the line
        // must be the original one.
        QCOMPARE(QString(shaped).remove(QChar(0x200F)), line);
        QTextLayout layout(shaped, m_font);
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        textLine.setLineWidth(4000);
        layout.endLayout();
        // Parts are taken two at a time, and an empty list skips the loop.
        for (int i = 0; i + 1 < rightThenLeft.size(); i += 2) {
            const QRectF right = extentOf(layout, shaped, rightThenLeft[i]);
            const QRectF left = extentOf(layout, shaped, rightThenLeft[i + 1]);
            // An undrawn part would have a box at zero and could pass the comparison by chance.
            QVERIFY2(!right.isEmpty() && !left.isEmpty(), qPrintable(rightThenLeft[i]));
            // The centre of the right part is compared, not its left edge, and one pixel is given
            // away, so slightly overlapping boxes of neighbouring glyphs do not fail the test.
            QVERIFY2(right.center().x() > left.right() - 1,
                     qPrintable(u"%1 (%2) not right of %3 (%4)"_qs.arg(rightThenLeft[i]).arg(right.center().x())
                                    .arg(rightThenLeft[i + 1]).arg(left.right())));
        }
        // A Persian or neutral line is laid out right to left as a whole.
        const bool latinOnly = line.startsWith(u"Hello");
        // In a right-to-left line the cursor after the last character stands to the left of the
        // cursor before the first one.
        QCOMPARE(layout.lineAt(0).cursorToX(int(shaped.size())) < layout.lineAt(0).cursorToX(0), !latinOnly);
    }
};

// This main creates a GUI application, which the font database and the text layout need.
QTEST_MAIN(TestSubtitleStyle)
#include "tst_subtitle_style.moc"
