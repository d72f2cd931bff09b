#pragma once

// Saving a title's poster picture to a file the user chose: the offered file name and extension,
// the download (a plain client without the service's address or headers, bounded in size), and
// the write.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace poster_file {

// The largest picture saved (bytes); a larger one fails instead of filling memory.
inline constexpr qint64 kMaxBytes = 20 * 1024 * 1024;

// "jpg", "png", "webp" or "gif" after the last "." of the address's path (lower case, "jpeg"
// read as "jpg"); "jpg" for anything else.
QString extension(const QString &address);
// The title made safe as a file name on every desktop: characters Windows forbids and control
// characters become "_", runs of white space one blank, blanks and dots at the ends dropped, a
// reserved device name (CON, NUL, COM1, ...) prefixed with "_", at most 120 characters; "poster"
// when nothing remains. Then "." and the extension.
QString fileName(const QString &title, const QString &extension);

// The picture's bytes; none when the address is not a web address, the answer is not a success,
// empty, or larger than maxBytes.
QCoro::Task<std::optional<QByteArray>> download(QString address, qint64 maxBytes = kMaxBytes);
// Writes the bytes to the file atomically; false on any failure.
bool write(const QString &filePath, const QByteArray &bytes);

} // namespace poster_file
