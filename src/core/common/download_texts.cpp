/*
 * Turns byte counts, speeds, seconds and task states into Persian display text. The plain
 * formatters return bare pieces; the functions that take a task choose the values, wrap the
 * left-to-right pieces with isolate and join them. An empty string means there is nothing to show,
 * and speedAndTime relies on that when it joins its two labels. No state is kept between calls.
 */
#include "common/download_texts.h"

#include <cmath>

namespace download_texts {
namespace {

constexpr double kMiB = 1048576.0;

// One decimal, "/" for the point.
QString oneDecimal(double value)
{
    // QString::number ignores the locale, so the point is always "." and one replace is enough.
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char('/'));
}

} // namespace

QString isolate(const QString &piece)
{
    return QChar(0x2066) + piece + QChar(0x2069);
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0MB");
    const double mb = double(bytes) / kMiB;
    // 1610612736 bytes give mb = 1536, and 1536 / 1024 = 1.5 reads "1/5GB".
    if (mb >= 1024)
        return oneDecimal(mb / 1024) + QStringLiteral("GB");
    if (mb >= 1)
        return oneDecimal(mb) + QStringLiteral("MB");
    return oneDecimal(double(bytes) / 1024) + QStringLiteral("KB");
}

QString speedText(double bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return QStringLiteral("0KB");
    if (bytesPerSecond / kMiB >= 1)
        return oneDecimal(bytesPerSecond / kMiB) + QStringLiteral("MB");
    return oneDecimal(bytesPerSecond / 1024) + QStringLiteral("KB");
}

QString timeText(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("چند ثانیه");
    if (seconds < 60)
        return QStringLiteral("%1 ثانیه").arg(seconds);
    const qint64 hours = seconds / 3600;
    // Minutes left over after whole hours: 3725 seconds give 62 - 60 = 2.
    qint64 minutes = seconds / 60 - 60 * hours;
    if (hours < 1) {
        // Below an hour, seconds round to the nearest minute: 90 gives 2. The limit at 59 keeps
        // 3599 seconds from reading as 60 minutes. From an hour up, leftover seconds are dropped.
        if (seconds % 60 > 29 && minutes < 59)
            ++minutes;
        return QStringLiteral("%1 دقیقه").arg(minutes);
    }
    if (minutes < 1)
        return QStringLiteral("%1 ساعت").arg(hours);
    return QStringLiteral("%1 ساعت و %2 دقیقه").arg(hours).arg(minutes);
}

QString progressText(const DownloadTask &task)
{
    // A completed task shows 100 whatever its byte counts would give.
    const int percent = task.status == DownloadTaskStatus::Completed ? 100 : task.progressPercent();
    QString total;
    // A known byte total wins over the label, and a label of only white space counts as missing.
    if (task.totalBytes >= 1)
        total = sizeText(task.totalBytes);
    else if (!task.sizeLabel.trimmed().isEmpty())
        total = task.sizeLabel.trimmed();
    else
        total = QStringLiteral("؟");
    // The percent and both sizes are isolated separately, so the Persian word between them keeps
    // its right-to-left place.
    return isolate(QString::number(percent) + QLatin1Char('%')) + QStringLiteral(" (") + isolate(sizeText(task.receivedBytes))
           + QStringLiteral(" از ") + isolate(total) + QLatin1Char(')');
}

QString speedLabel(const DownloadTask &task)
{
    if (task.status != DownloadTaskStatus::Active || task.speedBytesPerSec <= 0)
        return {};
    return isolate(speedText(task.speedBytesPerSec) + QStringLiteral("/s"));
}

QString timeLabel(const DownloadTask &task)
{
    // Known and zero differ: 0 seconds left still gives a text, while an unknown time gives none.
    const auto left = task.estimatedTimeRemaining();
    if (task.status != DownloadTaskStatus::Active || !left)
        return {};
    return timeText(*left) + QStringLiteral(" مانده");
}

QString speedAndTime(const DownloadTask &task)
{
    const QString speed = speedLabel(task);
    const QString time = timeLabel(task);
    if (!speed.isEmpty() && !time.isEmpty())
        return speed + QStringLiteral(" · ") + time;
    // At most one label is non-empty here, so joining them needs no separator.
    return speed + time;
}

QString titleLine(const QString &title)
{
    // One right-to-left letter anywhere is enough; digits, spaces and punctuation do not count.
    for (const QChar c : title) {
        if (c.direction() == QChar::DirAL || c.direction() == QChar::DirR)
            return QChar(0x200F) + title;
    }
    return title;
}

QString shortStatus(const DownloadTask &task)
{
    switch (task.status) {
    case DownloadTaskStatus::Queued:
    case DownloadTaskStatus::Active:
        return isolate(QString::number(task.progressPercent()) + QLatin1Char('%'));
    case DownloadTaskStatus::Paused:
        return QStringLiteral("توقف");
    case DownloadTaskStatus::Completed:
        return QStringLiteral("تکمیل");
    case DownloadTaskStatus::Error:
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enum.
        break;
    }
    return QStringLiteral("خطا");
}

QString statusLine(DownloadTaskStatus status)
{
    switch (status) {
    case DownloadTaskStatus::Queued:
    case DownloadTaskStatus::Active:
        return QStringLiteral("درحال دانلود ...");
    case DownloadTaskStatus::Paused:
        return QStringLiteral("متوقف شده");
    case DownloadTaskStatus::Completed:
        return QStringLiteral("دانلود تکمیل شده");
    case DownloadTaskStatus::Error:
        break;
    }
    return QStringLiteral("مشکل در دانلود");
}

} // namespace download_texts
