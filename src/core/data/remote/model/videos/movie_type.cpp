/*
 * Maps the version types to three kinds of text: a stored name, a JSON key and a Persian label.
 * The name and the key differ only for the native type, "native_" against "native", so the two
 * must not be swapped.
 */
#include "movie_type.h"

QString movieTypeName(MovieType type)
{
    switch (type) {
    case MovieType::dubbed: return QStringLiteral("dubbed");
    case MovieType::subtitle: return QStringLiteral("subtitle");
    case MovieType::native_: return QStringLiteral("native_");
    case MovieType::screen: return QStringLiteral("screen");
    }
    return QStringLiteral("subtitle");
}

// Searches by comparing with movieTypeName, so the spellings live in one place. The match is
// exact: "native" without the underscore falls back to subtitle.
MovieType movieTypeFromName(QStringView name)
{
    for (MovieType t : allMovieTypes) {
        if (name == movieTypeName(t))
            return t;
    }
    return MovieType::subtitle;
}

QString movieTypeJsonKey(MovieType type)
{
    switch (type) {
    case MovieType::dubbed: return QStringLiteral("dubbed");
    case MovieType::subtitle: return QStringLiteral("subtitle");
    case MovieType::native_: return QStringLiteral("native");
    case MovieType::screen: return QStringLiteral("screen");
    }
    return QStringLiteral("subtitle");
}

QString movieTypeLabel(MovieType type)
{
    switch (type) {
    case MovieType::dubbed: return QStringLiteral("نسخه دوبله فارسی");
    case MovieType::subtitle: return QStringLiteral("نسخه زیرنویس چسبیده");
    case MovieType::native_: return QStringLiteral("نسخه اصلی");
    case MovieType::screen: return QStringLiteral("نسخه پرده");
    }
    // A value outside the enum gets an empty label here, while the name and key functions fall
    // back to "subtitle".
    return {};
}
