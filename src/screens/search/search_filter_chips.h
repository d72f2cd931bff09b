#pragma once

// The search's sort orders and its removable filter chips: what each chip says and what removing
// it leaves.

#include "navigation/search_launch_args.h"

#include <QList>
#include <QString>
#include <optional>

struct SearchSortOrder
{
    QString key;
    QString label;
};

// "date", "modified", "release", "imdb_rate", "popular" with their labels, in menu order.
const QList<SearchSortOrder> &searchSortOrders();
// The label of a sort key; a key outside the table gets the label of "date".
QString searchSortLabel(const QString &key);

enum class SearchFilterChipKey { type, genre, imdb, country, language, ageRate, network, actor, director, dubbed, yearFrom, yearTo };

struct SearchFilterChipData
{
    SearchFilterChipKey key;
    QString label;
    bool operator==(const SearchFilterChipData &) const = default;
};

// The chips of the filters that are set, in key order. A genre, country or language that is not
// in its TempDb list gets no chip (its filter still applies).
QList<SearchFilterChipData> buildSearchFilterChips(const SearchFilters &filters);
// The filters with that one field back at its default.
SearchFilters clearSearchFilterChip(SearchFilters filters, SearchFilterChipKey key);

// The key's name for the views ("type", "genre", ..., "yearTo"), and back.
QString searchFilterChipKeyName(SearchFilterChipKey key);
std::optional<SearchFilterChipKey> searchFilterChipKeyFromName(const QString &name);

// The label of a search kind value: "فیلم", "سریال", "انیمیشن", "انیمه"; the value itself otherwise.
QString searchTypeLabel(const QString &type);
