/*
 * Turns stored style numbers into what is drawn, and holds the speed list and the subtitle layout
 * rules. Speed lookups go through one shared list, with indexes clamped so that reading it cannot
 * run past its ends. Subtitle text is first split into trimmed, non-blank lines, which are then
 * either joined again or marked one by one for direction.
 */
#include "subtitle_style.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

SubtitleStyle SubtitleStyle::fromStored(int textColor, int bgColor, int font, int size, int margin)
{
    // A stored size of 100 becomes 72 and a margin of 0 becomes 4. The values follow the order in
    // which the members are declared, so reordering the members would mix them up.
    return {textColor, bgColor, font, std::clamp(size, minSize, maxSize), std::clamp(margin, minMargin, maxMargin)};
}

QColor SubtitleStyle::textColor() const
{
    switch (textColorIndex) {
    case 1: return QColor(0xFF, 0xEB, 0x3B);
    case 2: return QColor(0x21, 0x96, 0xF3);
    default: return QColor(Qt::white);
    }
}

QColor SubtitleStyle::backgroundColor() const
{
    switch (bgColorIndex) {
    case 1: return QColor(0, 0, 0, 128);
    case 2: return QColor(Qt::transparent);
    default: return QColor(Qt::black);
    }
}

QString SubtitleStyle::fontFamily() const
{
    switch (fontIndex) {
    case 1: return QStringLiteral("vazir");
    case 2: return QStringLiteral("dana");
    default: return QStringLiteral("iransans");
    }
}

double SubtitleStyle::fontPixelSize() const
{
    return size * 1.4;
}

namespace subtitle_rules {

const QList<double> &speeds()
{
    static const QList<double> list{0.75, 1.0, 1.25, 1.5, 2.0};
    return list;
}

int clampSpeedIndex(int index)
{
    // The cast gives std::clamp three arguments of the same type. With five speeds, -3 becomes 0
    // and 7 becomes 4.
    return std::clamp(index, 0, int(speeds().size()) - 1);
}

double rateAt(int index)
{
    return speeds().at(clampSpeedIndex(index));
}

int speedIndexOf(double rate)
{
    for (int i = 0; i < speeds().size(); ++i) {
        // Compared with a tolerance, because a computed rate may differ from the listed one in its
        // last bits. The speeds lie at least 0.25 apart, so two can't match at once.
        if (std::abs(speeds().at(i) - rate) < 1e-9)
            return i;
    }
    return -1;
}

double textScale(double width, double height)
{
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(height > 0))
        return 0;
    // The root turns an area ratio into a length ratio: 960 × 540 is a quarter of the reference
    // area, so the scale is 0.5. A 3840 × 2160 view would give 2 and is held at 1.
    return std::clamp(std::sqrt(width * height / 2073600.0), 0.0, 1.0);
}

double bottomDistance(double margin, bool controlsVisible, bool locked)
{
    // A margin of 69 becomes 121 while unlocked controls show, and stays 69 on a locked screen.
    return controlsVisible && !locked ? margin + 52 : margin;
}

namespace {

QStringList trimmedLines(const QString &lines)
{
    QStringList kept;
    // mpv separates lines with "\n"; a file may bring "\r\n" or Unicode separators.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    // Empty input splits into one empty piece, which is dropped, so the result is an empty list.
    for (const QString &line : lines.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

} // namespace

QString currentText(const QString &lines)
{
    return trimmedLines(lines).join(u'\n');
}

QStringList displayLines(const QString &lines)
{
    QStringList out;
    for (const QString &line : trimmedLines(lines))
        out.append(withBaseDirection(line));
    return out;
}

QString withBaseDirection(const QString &line)
{
    // A right-to-left letter settles the matter at once, wherever it stands, while a left-to-right
    // letter is just remembered until the scan ends. "Hello سلام" gets the mark, "Hello" does not,
    // and "12:30" does because digits are not strong letters.
    bool latin = false;
    for (const QChar c : line) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return QChar(0x200F) + line; // RIGHT-TO-LEFT MARK: the paragraph's first strong letter
        if (d == QChar::DirL)
            latin = true;
    }
    return latin ? line : QChar(0x200F) + line;
}

} // namespace subtitle_rules
