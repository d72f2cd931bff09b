/*
 * Turns names into numbers for sorting, picks the label a file or quality group goes by, and
 * chooses which file plays by default. Both label overloads share one helper, so a file and its
 * group are named by the same rule. The functions keep no state of their own.
 */
#include "media_links.h"

#include "data/local/playback_quality_prefs.h"

#include <limits>

qint64 numericKey(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Skips any prefix, so "S02E05" gives 2, not 5. Only ASCII digits count; Persian digits are
    // passed over like letters.
    while (i < n && !(text[i] >= u'0' && text[i] <= u'9'))
        ++i;
    if (i == n)
        return 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, because signed overflow is undefined: value * 10 + digit fits
        // exactly when value is at most (max - digit) / 10.
        if (value > (max - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

QString labelOf(const QString &mainQuality, const QString &quality)
{
    const QString main = mainQuality.trimmed();
    return main.isEmpty() ? quality.trimmed() : main;
}

} // namespace

QString qualityLabel(const MovieInfo &info)
{
    return labelOf(info.mainQuality(), info.quality());
}

QString qualityLabel(const QualityInfo &group)
{
    return labelOf(group.mainQuality(), group.quality());
}

bool numericKeyLess(const QString &a, const QString &b)
{
    const qint64 ka = numericKey(a);
    const qint64 kb = numericKey(b);
    // "E2" comes before "E10" because 2 < 10. Equal keys, as in "E02" and "E2", fall through to
    // the text comparison, so two different names never tie and the sorted order is definite.
    if (ka != kb)
        return ka < kb;
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

int defaultStreamQualityIndex(const QList<MovieInfo> &entries, int preference)
{
    if (entries.isEmpty())
        return 0;
    const QStringList heights = PlaybackQualityPrefs::priorityHeights(preference);
    static const QString x264 = QStringLiteral("x264");
    // Height is the outer loop, so priority beats list position: with heights "720" then "480", a
    // 720 x264 file at position 3 wins over a 480 x264 file at position 0.
    for (const QString &h : heights) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString &mq = entries.at(i).mainQuality();
            if (mq.contains(h) && mq.contains(x264))
                return static_cast<int>(i);
        }
    }
    // Runs only when no listed height has an x264 file, so a lower-priority x264 file still beats
    // a higher-priority file without that mark.
    for (const QString &h : heights) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).mainQuality().contains(h))
                return static_cast<int>(i);
        }
    }
    return 0;
}
