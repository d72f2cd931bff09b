#pragma once

// A title opened in the player (table `WatchedMovie`, keyed by the post id).

#include <QtGlobal>

struct WatchedMovie
{
    qint64 id = 0;   // post id, films and series alike
    qint64 time = 0; // milliseconds since the epoch of the last opening

    bool operator==(const WatchedMovie &) const = default;
};
