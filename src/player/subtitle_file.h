#pragma once

// External subtitle files as people have them: UTF-8 with or without a byte-order mark, or the
// older Windows-1256 (Arabic script) encoding. mpv gets a UTF-8 copy.

#include <QByteArray>
#include <QString>

namespace subtitle_file {

// The text of a subtitle file: UTF-8 (a leading byte-order mark dropped) when the bytes are
// valid UTF-8, otherwise read as Windows-1256.
QString decode(const QByteArray &bytes);

// Whether the file's name says it is a text subtitle whose encoding this reader decides (SRT,
// ASS/SSA, WebVTT, SUB text).
bool isTextSubtitle(const QString &fileName);

// Writes the decoded text of `sourcePath` as UTF-8 (no byte-order mark) into `folder`, keeping
// the file's suffix so mpv picks the right reader; returns the copy's path, empty on failure.
QString writeUtf8Copy(const QString &sourcePath, const QString &folder);

} // namespace subtitle_file
