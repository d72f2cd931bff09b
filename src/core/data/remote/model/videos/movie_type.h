#pragma once

// Version types of a title's files, in their fixed order: wherever the four lists are addressed by
// position, dubbed is 0, subtitle 1, native 2 and screen 3.

#include <QString>
#include <QStringView>
#include <array>

enum class MovieType { dubbed = 0, subtitle = 1, native_ = 2, screen = 3 };

inline constexpr std::array<MovieType, 4> allMovieTypes{MovieType::dubbed, MovieType::subtitle,
                                                        MovieType::native_, MovieType::screen};

// Position of the type in the fixed order (0 to 3).
constexpr int movieTypeIndex(MovieType type) noexcept
{
    return static_cast<int>(type);
}

// The value's name as the watch history stores it: "dubbed", "subtitle", "native_", "screen".
QString movieTypeName(MovieType type);
// A stored name back to its value; an unknown name gives subtitle.
MovieType movieTypeFromName(QStringView name);
// The JSON key of the type's list: "dubbed", "subtitle", "native", "screen".
QString movieTypeJsonKey(MovieType type);
// The label shown in the choosers.
QString movieTypeLabel(MovieType type);
