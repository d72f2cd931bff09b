/*
 * Tells whether chip filters depart from their unset values and recovers typed launch arguments
 * from a route's QVariant.
 */
#include "navigation/search_launch_args.h"

bool SearchFilters::hasChipFilters() const
{
    // Names made only of spaces count as unset.
    return !type.isEmpty() || genreId != 0 || imdb != 0 || country != 0 || language != 0 || !ageRate.isEmpty()
        || !actor.trimmed().isEmpty() || !director.trimmed().isEmpty() || isDubbed || yearFrom != 0 || yearTo != 0;
}

std::optional<SearchLaunchArgs> SearchLaunchArgs::fromExtra(const QVariant &extra)
{
    if (extra.metaType() == QMetaType::fromType<SearchLaunchArgs>())
        return extra.value<SearchLaunchArgs>();
    return std::nullopt;
}
