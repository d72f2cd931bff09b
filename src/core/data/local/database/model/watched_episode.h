#pragma once

// An episode counted as watched (table `WatchedEpisode`).

#include <QString>
#include <QtGlobal>
#include <optional>

struct WatchedEpisode
{
    std::optional<qint64> pk; // absent before the first insert
    qint64 id = 0;            // post id
    int season = 0;           // zero-based season index
    int episode = 0;          // zero-based episode index
    QString type;             // "subtitle" as the player writes it
    qint64 time = 0;          // milliseconds since the epoch when it was saved

    bool operator==(const WatchedEpisode &) const = default;
};
