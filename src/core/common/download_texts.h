#pragma once

// How downloads read on screen: sizes, speeds, times left and the progress line. Numbers use
// Latin digits with "/" as the decimal separator; every number-with-unit piece is wrapped in
// U+2066 … U+2069 so that it stays left to right inside a right-to-left line.

#include "data/local/download_task.h"

#include <QString>

namespace download_texts {

// Wraps a left-to-right piece for a right-to-left line.
QString isolate(const QString &piece);

// "0MB" below one byte; from 1 GiB "1/5GB"; from 1 MiB "700/0MB"; else "12/0KB" (not isolated).
QString sizeText(qint64 bytes);
// "0KB" at 0 or less; from 1 MiB/s "1/5MB"; else "512/0KB" (not isolated).
QString speedText(double bytesPerSecond);
// "چند ثانیه", "45 ثانیه", "2 دقیقه", "1 ساعت", "1 ساعت و 1 دقیقه".
QString timeText(qint64 seconds);

// "42% (1/5MB از 700/0MB)": 100 for a completed task; the total falls back to the size given by
// the service, then to "؟". Each size and the percent isolated.
QString progressText(const DownloadTask &task);
// "1/5MB/s" for an active task with a speed, else "".
QString speedLabel(const DownloadTask &task);
// "2 دقیقه مانده" for an active task whose time left is known, else "".
QString timeLabel(const DownloadTask &task);
// The speed and time labels joined by " · " when both exist.
QString speedAndTime(const DownloadTask &task);
// A title as a right-to-left line: one with any Persian letter starts with a right-to-left mark,
// so that "The Hidden Signal - فصل 1 - قسمت 3" reads from its Latin name on the right; a Latin-only
// title is left as it is.
QString titleLine(const QString &title);
// The tray's status: the rounded percent with "%" while queued or running, else "توقف", "تکمیل",
// "خطا".
QString shortStatus(const DownloadTask &task);
// "درحال دانلود ...", "متوقف شده", "دانلود تکمیل شده", "مشکل در دانلود".
QString statusLine(DownloadTaskStatus status);

} // namespace download_texts
