#pragma once

// Playback progress of one post, season and episode (table `WatchData`).

#include <QString>
#include <QtGlobal>
#include <optional>

struct WatchData
{
    std::optional<qint64> pk; // absent before the first insert
    qint64 id = 0;            // post id
    QString type;             // MovieType name played: "dubbed", "subtitle", "native_" or "screen"
    QString quality;          // "quality" text of the file played
    QString qualityCode;      // "quality_code" of the file played
    qint64 time = 0;          // position in milliseconds
    qint64 duration = 0;      // stream duration in milliseconds, 0 when unknown
    int season = -1;          // zero-based season index; -1 for a film
    int episode = -1;         // zero-based episode index; -1 for a film
    int audioTrack = -1;      // position among the usable audio tracks, -1 for none
    int subtitleTrack = -1;   // same for the subtitle track
    qint64 updatedAt = 0;     // milliseconds since the epoch of the last save
    bool isSavedRemotely = false;

    bool operator==(const WatchData &) const = default;
};
