#pragma once

// The episode of a series being watched (table `WatchingEpisode`).

#include <QString>
#include <QtGlobal>
#include <optional>

struct WatchingEpisode
{
    std::optional<qint64> pk; // absent before the first insert
    qint64 id = 0;            // post id
    int season = 0;           // zero-based season index
    int episode = 0;          // zero-based episode index
    qint64 time = 0;          // position in milliseconds
    qint64 duration = 0;      // duration in milliseconds
    QString type;             // MovieType name

    bool operator==(const WatchingEpisode &) const = default;
};
