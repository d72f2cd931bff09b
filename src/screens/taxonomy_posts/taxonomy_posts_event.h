#pragma once

// Events of TaxonomyPostsBloc.

#include "post_type.h"

#include <QString>
#include <optional>
#include <variant>

// Sent when the screen opens, by the retry button and after every filter change: starts anew.
struct TaxonomyPostsLoadEvent
{
};
// The next page, when the grid nears its end.
struct TaxonomyPostsLoadMoreEvent
{
};
struct TaxonomyPostsFiltersChangedEvent
{
    std::optional<PostType> postType; // none = all kinds
    qint64 genreId = 0;               // 0 = all; ignored when the listing is a genre's
    QString orderBy;                  // "" = the service's default
    int imdb = 0;                     // minimum score, 0 = all
};

using TaxonomyPostsEvent = std::variant<TaxonomyPostsLoadEvent, TaxonomyPostsLoadMoreEvent, TaxonomyPostsFiltersChangedEvent>;
