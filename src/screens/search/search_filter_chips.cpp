/*
 * Translates search filters into the labelled chips shown for them, and back.
 * buildSearchFilterChips() makes a chip for a filter that is set, and clearSearchFilterChip()
 * returns the filters with one key unset, ready for building the chips again. Keys travel as text
 * through a pair of functions that share one name table. The sort orders and type labels defined
 * here also supply the advanced panel's menus, so both places show the same wording.
 */
#include "search_filter_chips.h"

#include "data/local/temp_db.h"

#include <array>

namespace {

// Indexed by the numeric value of SearchFilterChipKey, so the order must follow that enum; a name
// out of step would make one chip clear another's filter. When a key is added, the size must grow
// with the names, since an entry left out would be a null pointer.
constexpr std::array<const char *, 12> kChipKeyNames{"type",   "genre",    "imdb",     "country", "language", "ageRate",
                                                     "network", "actor",   "director", "dubbed",  "yearFrom", "yearTo"};

// The name of the item with this id in a list of genres or taxonomies; nothing when absent.
template <typename Item>
std::optional<QString> nameOf(const QList<Item> &items, qint64 id)
{
    for (const Item &item : items) {
        if (item.id() == id)
            return item.name();
    }
    return std::nullopt;
}

} // namespace

// Built on the first call and shared by reference afterwards. The order matters: it is the menu
// order, and the first entry is the fallback label for an unknown key.
const QList<SearchSortOrder> &searchSortOrders()
{
    static const QList<SearchSortOrder> orders{
        {QStringLiteral("date"), QStringLiteral("جدیدترین ها")},
        {QStringLiteral("modified"), QStringLiteral("به‌روزترین")},
        {QStringLiteral("release"), QStringLiteral("سال انتشار")},
        {QStringLiteral("imdb_rate"), QStringLiteral("امتیاز IMDb")},
        {QStringLiteral("popular"), QStringLiteral("محبوب‌ترین")},
    };
    return orders;
}

QString searchSortLabel(const QString &key)
{
    for (const SearchSortOrder &order : searchSortOrders()) {
        if (order.key == key)
            return order.label;
    }
    // An empty or unknown key gets the label of "date", in line with the panel, which turns an
    // empty order into that key.
    return searchSortOrders().first().label;
}

QString searchTypeLabel(const QString &type)
{
    if (type == QLatin1String("movies"))
        return QStringLiteral("فیلم");
    if (type == QLatin1String("series"))
        return QStringLiteral("سریال");
    if (type == QLatin1String("animations"))
        return QStringLiteral("انیمیشن");
    if (type == QLatin1String("anime"))
        return QStringLiteral("انیمه");
    // An unknown type is returned unchanged, so its chip shows the raw value instead of a blank
    // after "نوع: ".
    return type;
}

// The order of the checks is the order of the chips. Zero and empty text mean that a filter is not
// set and give no chip.
QList<SearchFilterChipData> buildSearchFilterChips(const SearchFilters &f)
{
    using K = SearchFilterChipKey;
    QList<SearchFilterChipData> chips;
    if (!f.type.isEmpty())
        chips.append({K::type, QStringLiteral("نوع: ") + searchTypeLabel(f.type)});
    if (f.genreId != 0) {
        // An id missing from the loaded list has no name to show, so its chip is left out; the
        // filter itself stays set.
        if (const auto name = nameOf(TempDb::genres, f.genreId))
            chips.append({K::genre, QStringLiteral("ژانر: ") + *name});
    }
    if (f.imdb != 0)
        chips.append({K::imdb, QStringLiteral("امتیاز IMDb: بالای ") + QString::number(f.imdb)});
    if (f.country != 0) {
        if (const auto name = nameOf(TempDb::contries, f.country))
            chips.append({K::country, QStringLiteral("کشور: ") + *name});
    }
    if (f.language != 0) {
        if (const auto name = nameOf(TempDb::languages, f.language))
            chips.append({K::language, QStringLiteral("زبان: ") + *name});
    }
    if (!f.ageRate.isEmpty())
        chips.append({K::ageRate, QStringLiteral("رده سنی: ") + f.ageRate});
    // Trimmed for the test as well as for the text, so an actor made of spaces gives no chip.
    if (!f.actor.trimmed().isEmpty())
        chips.append({K::actor, QStringLiteral("بازیگر: ") + f.actor.trimmed()});
    if (!f.director.trimmed().isEmpty())
        chips.append({K::director, QStringLiteral("کارگردان: ") + f.director.trimmed()});
    if (f.isDubbed)
        chips.append({K::dubbed, QStringLiteral("فقط دوبله")});
    // The two years are independent: from 1990 with no end year gives the single chip "از سال:
    // 1990".
    if (f.yearFrom != 0)
        chips.append({K::yearFrom, QStringLiteral("از سال: ") + QString::number(f.yearFrom)});
    if (f.yearTo != 0)
        chips.append({K::yearTo, QStringLiteral("تا سال: ") + QString::number(f.yearTo)});
    return chips;
}

// Works on its own copy, so the caller's filters stay as they were until it uses the result. Each
// case restores the value that the chip builder reads as unset, and the other fields, the sort
// order included, pass through.
SearchFilters clearSearchFilterChip(SearchFilters f, SearchFilterChipKey key)
{
    using K = SearchFilterChipKey;
    // Having no default branch lets the compiler warn when a new key is not handled here.
    switch (key) {
    case K::type: f.type.clear(); break;
    case K::genre: f.genreId = 0; break;
    case K::imdb: f.imdb = 0; break;
    case K::country: f.country = 0; break;
    case K::language: f.language = 0; break;
    case K::ageRate: f.ageRate.clear(); break;
    case K::network: f.network = 0; break;
    case K::actor: f.actor.clear(); break;
    case K::director: f.director.clear(); break;
    case K::dubbed: f.isDubbed = false; break;
    case K::yearFrom: f.yearFrom = 0; break;
    case K::yearTo: f.yearTo = 0; break;
    }
    return f;
}

QString searchFilterChipKeyName(SearchFilterChipKey key)
{
    // The key is used directly as an index, so it must be a declared enumerator.
    return QString::fromLatin1(kChipKeyNames[size_t(key)]);
}

// The inverse of searchFilterChipKeyName(): the position of the name becomes the key, so position
// 0, "type", gives the key with value 0. The comparison is case-sensitive, and an unknown name
// gives no key, which the caller has to handle.
std::optional<SearchFilterChipKey> searchFilterChipKeyFromName(const QString &name)
{
    for (size_t i = 0; i < kChipKeyNames.size(); ++i) {
        if (name == QLatin1String(kChipKeyNames[i]))
            return SearchFilterChipKey(i);
    }
    return std::nullopt;
}
