#pragma once

// How the player draws its own subtitles and what the stored playback settings mean: the stored
// integers as colours and font family, the size and margin clamped on read (the profile's settings
// write the same keys, and a stored value may come from anywhere), the speed list, the scale of the
// text by the view's area, the lift above the controls, the text of the current lines, and the
// base direction each line is laid out with.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct SubtitleStyle
{
    static constexpr int defaultTextColor = 0;
    static constexpr int defaultBgColor = 2;
    static constexpr int defaultFont = 1;
    static constexpr int defaultSize = 30;
    static constexpr int defaultMargin = 69;
    static constexpr int minSize = 10;
    static constexpr int maxSize = 72;
    static constexpr int minMargin = 4;
    static constexpr int maxMargin = 150;

    int textColorIndex = defaultTextColor;
    int bgColorIndex = defaultBgColor;
    int fontIndex = defaultFont;
    int size = defaultSize;
    int margin = defaultMargin;

    // Stored values as drawn: the indexes kept as they are (unknown ones draw the fallbacks), the
    // size clamped to 10..72 and the margin to 4..150.
    static SubtitleStyle fromStored(int textColor, int bgColor, int font, int size, int margin);

    // 0 white, 1 #FFEB3B, 2 #2196F3, else white.
    QColor textColor() const;
    // 0 black, 1 black at half opacity, 2 transparent, else black.
    QColor backgroundColor() const;
    // 0 "iransans", 1 "vazir", 2 "dana", else "iransans".
    QString fontFamily() const;
    // The drawn font size: base size × 1.4.
    double fontPixelSize() const;

    bool operator==(const SubtitleStyle &) const = default;
};

namespace subtitle_rules {

// 0.75, 1.0, 1.25, 1.5, 2.0.
const QList<double> &speeds();
inline constexpr int defaultSpeedIndex = 1;
// A stored speed index made to lie within the list.
int clampSpeedIndex(int index);
double rateAt(int index);
// The list position of a rate, or -1 for a rate the list does not hold.
int speedIndexOf(double rate);

// sqrt(width × height / 1920 / 1080) clamped to 0..1.
double textScale(double width, double height);
// The distance of the subtitle block from the bottom: the margin, plus 52 while the controls show
// on a screen that is not locked.
double bottomDistance(double margin, bool controlsVisible, bool locked);

// The current lines as drawn: blank lines dropped, each trimmed, joined by line breaks.
QString currentText(const QString &lines);
// The same lines one by one, each marked with the base direction it must be laid out with.
QStringList displayLines(const QString &lines);
// A line made to lay out right to left when it holds any right-to-left letter or no letter at all
// (a Persian line that starts with a Latin word, or with a bracket or quote before it, would
// otherwise take its base direction from that word and put its punctuation at the wrong end); a
// line of Latin letters only keeps its own left-to-right order.
QString withBaseDirection(const QString &line);

} // namespace subtitle_rules
