#pragma once

#include <QDateTime>
#include <QString>

namespace texts {

// "1403/02/21" (Solar Hijri calendar, Western digits), as the service words dates.
QString jalaliDate(const QDate &date);
// "1403/02/21 - 14:05"
QString jalaliDateTime(const QDateTime &time);
// "۳ روز پیش" style relative time.
QString relativeTime(const QDateTime &time, const QDateTime &now);
// "۲۳ دقیقه باقی مانده"
QString remainingTime(qint64 seconds);
// "1.4 GB"
QString sizeText(qint64 bytes);
QString persianDigits(const QString &text);

} // namespace texts
