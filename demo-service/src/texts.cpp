/*
 * Turns dates, durations and byte counts into the short texts a user reads. The functions are
 * pure: each result depends on the arguments, plus the system time zone in jalaliDateTime(), which
 * adds a clock time to jalaliDate(). relativeTime() takes the current moment as an argument and
 * sends its numbers through persianDigits().
 */
#include "texts.h"

namespace texts {

QString persianDigits(const QString &text)
{
    static const QString digits = QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    QString out = text;
    for (QChar &c : out)
        if (c >= u'0' && c <= u'9')
            c = digits.at(c.unicode() - u'0');
    return out;
}

QString jalaliDate(const QDate &date)
{
    // Gregorian to Solar Hijri (the usual 33-year cycle arithmetic).
    const int gy = date.year();
    const int gm = date.month();
    const int gd = date.day();
    static const int gDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int gy2 = gm > 2 ? gy + 1 : gy;
    // Counts days up to the date. For 2024-05-10 the sum is 1095048: 90 cycles of 12053 days give
    // year 1375, seven blocks of 1461 make it 1403, and 51 days remain, which is 1403/02/21.
    long days = 355666L + 365L * gy + (gy2 + 3) / 4 - (gy2 + 99) / 100 + (gy2 + 399) / 400 + gd + gDaysBefore[gm - 1];
    int jy = -1595 + 33 * int(days / 12053);
    days %= 12053;
    jy += 4 * int(days / 1461);
    days %= 1461;
    // The first year of a four-year block has 366 days, so days 0 to 365 stay in it and day 366
    // opens the next year.
    if (days > 365) {
        jy += int((days - 1) / 365);
        days = (days - 1) % 365;
    }
    // Six months of 31 days make 186, so day 186 is the first of month 7.
    const int jm = days < 186 ? 1 + int(days / 31) : 7 + int((days - 186) / 30);
    const int jd = 1 + int(days < 186 ? days % 31 : (days - 186) % 30);
    return QStringLiteral("%1/%2/%3").arg(jy).arg(jm, 2, 10, QLatin1Char('0')).arg(jd, 2, 10, QLatin1Char('0'));
}

QString jalaliDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return jalaliDate(local.date()) + QStringLiteral(" - ") + local.time().toString(QStringLiteral("HH:mm"));
}

QString relativeTime(const QDateTime &time, const QDateTime &now)
{
    // A time later than now counts as zero seconds ago.
    const qint64 s = qMax<qint64>(0, time.secsTo(now));
    if (s < 60)
        return QStringLiteral("لحظاتی پیش");
    if (s < 3600)
        return persianDigits(QString::number(s / 60)) + QStringLiteral(" دقیقه پیش");
    if (s < 86400)
        return persianDigits(QString::number(s / 3600)) + QStringLiteral(" ساعت پیش");
    if (s < 30 * 86400)
        return persianDigits(QString::number(s / 86400)) + QStringLiteral(" روز پیش");
    if (s < 365 * 86400)
        return persianDigits(QString::number(s / (30 * 86400))) + QStringLiteral(" ماه پیش");
    return persianDigits(QString::number(s / (365 * 86400))) + QStringLiteral(" سال پیش");
}

QString remainingTime(qint64 seconds)
{
    if (seconds <= 60)
        return QStringLiteral("کمتر از یک دقیقه باقی مانده");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" دقیقه باقی مانده");
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    // Whole hours drop the minutes: 3630 seconds read as one hour.
    return m ? QStringLiteral("%1 ساعت و %2 دقیقه باقی مانده").arg(h).arg(m) : QStringLiteral("%1 ساعت باقی مانده").arg(h);
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024LL * 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 2) + QStringLiteral(" GB");
    return QString::number(double(bytes) / (1024.0 * 1024), 'f', 0) + QStringLiteral(" MB");
}

} // namespace texts
