#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// Bitmap subtitles in the Blu-ray presentation-graphics format (a ".sup" stream, which ffmpeg
// reads and muxes into Matroska as hdmv_pgs_subtitle). ffmpeg cannot turn text into pictures,
// so the service draws its captions itself: a dark box with a word in block letters.
namespace bitmap_subtitles {

struct Cue
{
    int startMs = 0;
    int endMs = 0;
};

// One caption per cue, centred near the bottom of a video of `video` size.
QByteArray pgsStream(const QList<Cue> &cues, QSize video);

// The run-length coding of one line of palette indices (0 is transparent), without the
// end-of-line mark.
QByteArray encodeLine(const QByteArray &indices);

} // namespace bitmap_subtitles
