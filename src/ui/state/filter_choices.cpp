/*
 * Supplies the filter bar's labels and values, and turns a current value back into the text to
 * show for it. The functions in the filters namespace hold the fixed lists and lookups; the
 * FilterChoices methods convert their lists to variant maps for QML and pass in TempDb::genres
 * where genres are needed. Nothing is cached, so each call builds its list afresh.
 */
#include "state/filter_choices.h"

#include "data/local/temp_db.h"

namespace filters {

namespace {

// The first item with an equal value wins; the fallback covers values that no item carries.
QString labelOf(const QList<Choice> &items, const QVariant &value, const QString &fallback)
{
    for (const Choice &item : items) {
        if (item.value == value)
            return item.label;
    }
    return fallback;
}

// The keys "label" and "value" are what QML reads, so renaming them breaks the views.
QVariantList toVariantList(const QList<Choice> &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const Choice &item : items)
        out.append(QVariantMap{{QStringLiteral("label"), item.label}, {QStringLiteral("value"), item.value}});
    return out;
}

// Shared by the list's first item and by genreChoice, so both show the same text for id 0.
QString allGenres()
{
    return QStringLiteral("همه ژانرها");
}

} // namespace

QList<Choice> typeChips()
{
    return {
        {QStringLiteral("همه"), QString()},
        {QStringLiteral("فیلم"), QStringLiteral("movie")},
        {QStringLiteral("سریال"), QStringLiteral("series")},
        {QStringLiteral("انیمیشن"), QStringLiteral("animation")},
        {QStringLiteral("انیمه"), QStringLiteral("anime")},
    };
}

QString genreTitle()
{
    return QStringLiteral("ژانر");
}

QList<Choice> genreItems(const QList<Genre> &genres)
{
    QList<Choice> items{{allGenres(), qint64(0)}};
    for (const Genre &g : genres)
        items.append({g.name(), g.id()});
    return items;
}

// Id 0 is settled before the search, so it gives the "all" label even with an empty list. A genre
// found without a name gives the title rather than a blank button.
QString genreChoice(qint64 genreId, const QList<Genre> &genres)
{
    if (genreId == 0)
        return allGenres();
    for (const Genre &g : genres) {
        if (g.id() == genreId)
            return g.name().isEmpty() ? genreTitle() : g.name();
    }
    return genreTitle();
}

QString sortTitle()
{
    return QStringLiteral("مرتب‌سازی");
}

QList<Choice> sortItems()
{
    return {
        {sortTitle(), QString()},
        {QStringLiteral("جدیدترین"), QStringLiteral("date")},
        {QStringLiteral("به‌روزترین"), QStringLiteral("modified")},
        {QStringLiteral("سال انتشار"), QStringLiteral("release")},
        {QStringLiteral("امتیاز IMDb"), QStringLiteral("imdb_rate")},
        {QStringLiteral("محبوب‌ترین"), QStringLiteral("popular")},
    };
}

// The empty key matches the first item, whose label is the title itself, so it reads the same as
// an unknown key.
QString sortChoice(const QString &orderBy)
{
    return labelOf(sortItems(), orderBy, sortTitle());
}

QString scoreTitle()
{
    return QStringLiteral("امتیاز IMDb");
}

QList<Choice> scoreItems()
{
    return {
        {QStringLiteral("همه امتیازها"), 0},
        {QStringLiteral("بالای ۹"), 9},
        {QStringLiteral("بالای ۸"), 8},
        {QStringLiteral("بالای ۷"), 7},
        {QStringLiteral("بالای ۶"), 6},
        {QStringLiteral("بالای ۵"), 5},
    };
}

// Only exact values match: 9 gives "بالای ۹", 0 gives "همه امتیازها", and 10 falls back to the
// title.
QString scoreChoice(int minimumScore)
{
    return labelOf(scoreItems(), minimumScore, scoreTitle());
}

} // namespace filters

QVariantList FilterChoices::typeChips() const
{
    return filters::toVariantList(filters::typeChips());
}

QVariantList FilterChoices::sortItems() const
{
    return filters::toVariantList(filters::sortItems());
}

QVariantList FilterChoices::scoreItems() const
{
    return filters::toVariantList(filters::scoreItems());
}

// A method rather than a constant property, because the genre list can differ from one call to the
// next.
QVariantList FilterChoices::genreItems() const
{
    return filters::toVariantList(filters::genreItems(TempDb::genres));
}

QString FilterChoices::genreChoice(qint64 genreId) const
{
    return filters::genreChoice(genreId, TempDb::genres);
}
