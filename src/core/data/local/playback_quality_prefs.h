#pragma once

// The stored playback quality preference (0 = 720, 1 = 1080, 2 = 480, 3 = all) and what it means.
// Pure functions of the stored integer; any value other than 0, 1 and 2 behaves like 3.

#include <QString>
#include <QStringList>
#include <optional>

class PlaybackQualityPrefs
{
public:
    static constexpr int p720 = 0;
    static constexpr int p1080 = 1;
    static constexpr int p480 = 2;
    static constexpr int all = 3;
    // The value used when nothing is stored.
    static constexpr int defaultValue = all;

    // The stored value made one of the four known values.
    static int normalized(int preference);
    // Heights in the order the default-quality choice tries them: the preferred height first, then
    // the others of "720", "1080", "480" in that order.
    static QStringList priorityHeights(int preference);
    // The preferred height, none for "all".
    static std::optional<QString> preferredHeight(int preference);
    // The label in the settings: "720", "1080", "480" or "همه".
    static QString label(int preference);
};
