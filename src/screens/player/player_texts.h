#pragma once

// The player's texts and formats.

#include <QString>
#include <QtGlobal>

namespace player_texts {

// A track's name: its title (with " - فارسی" for a known Persian dubbing studio, or " - " and
// the language's Persian name), else the language's name, else its id.
QString trackName(const QString &title, const QString &lang, const QString &id);
// "mm:ss", or "h:mm:ss" from an hour; negative times "00:00".
QString formatTime(qint64 ms);
// The Latin part of a title: Persian letters removed.
QString clearTitle(const QString &title);

// The message shown in place of the video, with a way out.
QString noLinkMessage();
QString streamErrorMessage();

} // namespace player_texts
