/*
 * Maps the stored quality number to a height, an order of heights and a label, after normalized()
 * has folded unknown numbers into "all".
 */
#include "playback_quality_prefs.h"

int PlaybackQualityPrefs::normalized(int preference)
{
    return preference == p720 || preference == p1080 || preference == p480 ? preference : all;
}

QStringList PlaybackQualityPrefs::priorityHeights(int preference)
{
    switch (normalized(preference)) {
    case p1080: return {QStringLiteral("1080"), QStringLiteral("720"), QStringLiteral("480")};
    case p480: return {QStringLiteral("480"), QStringLiteral("720"), QStringLiteral("1080")};
    // Both p720 and all land here, so without a preference 720 is still tried first.
    default: return {QStringLiteral("720"), QStringLiteral("1080"), QStringLiteral("480")};
    }
}

std::optional<QString> PlaybackQualityPrefs::preferredHeight(int preference)
{
    switch (normalized(preference)) {
    case p720: return QStringLiteral("720");
    case p1080: return QStringLiteral("1080");
    case p480: return QStringLiteral("480");
    default: return std::nullopt;
    }
}

QString PlaybackQualityPrefs::label(int preference)
{
    // Having no preferred height means "all", hence the fallback word.
    return preferredHeight(preference).value_or(QStringLiteral("همه"));
}
