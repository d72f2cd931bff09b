#pragma once

// Events of SearchBloc.

#include "navigation/search_launch_args.h"

#include <QString>
#include <variant>

// Back to the empty hint: forgets the query, the titles and the filter mode; cancels the request.
struct SearchResetEvent
{
};
// A typed query (searched from 2 characters after trimming; shorter resets).
struct SearchQueryEvent
{
    QString query;
};
// The filters submitted (the panel, a chip removed, a launch): searches with any query, also none.
struct SearchFiltersSubmitEvent
{
    QString query;
    SearchFilters filters;
};
struct SearchOrderChangedEvent
{
    QString orderBy;
};
struct SearchLoadMoreEvent
{
};

using SearchEvent = std::variant<SearchResetEvent, SearchQueryEvent, SearchFiltersSubmitEvent, SearchOrderChangedEvent,
                                 SearchLoadMoreEvent>;
