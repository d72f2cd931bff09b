#pragma once

// The rows of the player's small menus (speed, subtitles, audio, quality) with the row shown as
// current, what a subtitle row stands for, where a menu opens over its button, and how the
// picture of each picture mode lies in the view.

#include "playback_engine.h" // PlayerTrack

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

struct MenuRows
{
    QStringList rows;
    int current = -1; // the highlighted row, -1 none

    bool operator==(const MenuRows &) const = default;
};

namespace player_menus {

// The position of the current track among usable ones: by id, or for "auto" the first marked
// default; -1 none.
int currentTrack(const QList<PlayerTrack> &tracks, const QString &currentId);

// The speed menu's rates, in its rows' order.
const QList<double> &speedRates();
// "0.5x" … "3.0x"; the row within 0.01 of the rate, else "1.0x".
MenuRows speed(double rate);
// The usable tracks by the track name rule, then "خاموش" (no subtitles) and "بارگذاری از دستگاه".
// Current: the track with the current id ("auto": the first marked default), the off row for "no",
// else the first track when there is one.
MenuRows subtitles(const QList<PlayerTrack> &usable, const QString &currentId);
// The usable tracks by the track name rule; current by id ("auto": the first default), else the
// first row.
MenuRows audio(const QList<PlayerTrack> &usable, const QString &currentId);
// The quality labels; current: the quality index clamped into range.
MenuRows quality(const QStringList &labels, int qualityIndex);

enum class SubtitleRow { Track, Off, LoadFile, None };
// What a row of the subtitle menu stands for, with trackCount tracks listed first.
SubtitleRow subtitleRow(int row, int trackCount);

// A menu of this content size over its button (both in window coordinates): centred over the
// button just above it, at least 140 wide, at most the window's width less 16 and 55 % of its
// height, kept 8 inside the window.
QRectF menuRect(const QRectF &button, const QSizeF &content, const QSizeF &window);

// Where the picture lies in a view of this size for a picture mode (PlayerControls::PictureMode)
// and the picture's display aspect (0 unknown: the whole view). Fit inside: all of it, bars
// around; cover: the view filled, the excess cropped; stretch: the view; fit height: the view's
// height, the width by the aspect; fit width: the view's width, the height by the aspect.
QRectF pictureRect(int mode, const QSizeF &view, double aspect);

} // namespace player_menus
