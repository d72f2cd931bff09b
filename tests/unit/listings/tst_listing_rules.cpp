// Rules of the catalogue listings that need no service: how a route argument becomes a listing,
// the search launch argument, the search chips built and cleared, the advanced panel's mapping both ways, the paging trigger,
// the top-250 card formulas and the categories' cards.

#include "categories/categories_screen_model.h"
#include "data/local/temp_db.h"
#include "navigation/search_launch_args.h"
#include "navigation/taxonomy_posts_args.h"
#include "search/search_advanced_panel.h"
#include "search/search_filter_chips.h"
#include "taxonomy_posts/grid_paging.h"
#include "taxonomy_posts/post_type.h"
#include "taxonomy_posts/taxonomy_posts_bloc.h"
#include "taxonomy_posts/taxonomy_posts_state.h"
#include "top250/top250_bloc.h"
#include "top250/top250_cards_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Lets the enum be held in a QVariant, which the test data column in chipsCleared_data() relies
// on. The macro has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(SearchFilterChipKey)

namespace {

Genre genre(qint64 id, const QString &name, const QString &background = {})
{
    return Genre::fromJson(QJsonObject{{"id", id}, {"name", name}, {"background_url", background}});
}

Taxonomy taxonomy(qint64 id, const QString &name)
{
    return Taxonomy::fromJson(QJsonObject{{"id", id}, {"name", name}});
}

// The ids here are the ones the chip and panel tests look up, and 99 and 77 are kept out on
// purpose by those tests. Genre 9 has an empty name, so the lists also contain an entry without a
// label.
void fillTempDb()
{
    TempDb::genres = {genre(3, QStringLiteral("درام")), genre(7, QStringLiteral("کمدی")), genre(9, QString())};
    TempDb::contries = {taxonomy(2, QStringLiteral("ایران")), taxonomy(5, QStringLiteral("فرانسه"))};
    TempDb::languages = {taxonomy(1, QStringLiteral("فارسی")), taxonomy(4, QStringLiteral("انگلیسی"))};
    TempDb::ageRates = {taxonomy(11, QStringLiteral("PG-13")), taxonomy(12, QStringLiteral("R"))};
}

// Keeps the order in which the chips are built, so a comparison also covers their sequence.
QStringList chipLabels(const SearchFilters &f)
{
    QStringList out;
    for (const SearchFilterChipData &chip : buildSearchFilterChips(f))
        out << chip.label;
    return out;
}

} // namespace

class TestListingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and data row. top250Cards() and categoryCards()
    // replace the genres, so the lists must be filled afresh for whatever runs next.
    void init()
    {
        TempDb::resetForTesting();
        fillTempDb();
    }

    // Three outcomes are covered. Ready arguments pass through as they are. A map becomes the
    // taxonomy form if its taxonomy is not empty, otherwise the parameter form with id 0. Anything
    // else in the table falls back to the archive of genre 0 with the default title.
    void taxonomyArgsFromExtra_data()
    {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QVariantList>("expected"); // taxonomy, id, title, postTypes, broadcastStatus,
                                                    // dlboxType, miniSerial, free, dubbed, orderBy
        auto row = [](const char *name, QVariant extra, QVariantList expected) {
            QTest::newRow(name) << extra << expected;
        };
        TaxonomyPostsArgs given;
        given.taxonomy = "actor";
        given.id = 40;
        given.title = "x";
        given.free = "on";
        row("arguments unchanged", QVariant::fromValue(given), {"actor", 40, "x", "", "", "", "", "on", "", ""});
        row("a text: the archive of genre 0", QVariant("genres"), {"genres", 0, "آرشیو", "", "", "", "", "", "", ""});
        row("nothing", QVariant(), {"genres", 0, "آرشیو", "", "", "", "", "", "", ""});
        row("a list", QVariant(QVariantList{1, 2}), {"genres", 0, "آرشیو", "", "", "", "", "", "", ""});
        // postTypes and free are given but expected to be empty: the taxonomy form keeps just the
        // taxonomy, the id and the title.
        row("taxonomy with an integer id",
            QVariantMap{{"taxonomy", "genres"}, {"id", 12}, {"title", "درام"}, {"postTypes", "series"}, {"free", true}},
            {"genres", 12, "درام", "", "", "", "", "", "", ""});
        row("taxonomy with the text 12", QVariantMap{{"taxonomy", "director"}, {"id", "12"}},
            {"director", 12, "آرشیو", "", "", "", "", "", "", ""});
        // An id that is not a number becomes 0, but the taxonomy and the title are kept.
        row("taxonomy with the text x", QVariantMap{{"taxonomy", "genres"}, {"id", "x"}, {"title", "t"}},
            {"genres", 0, "t", "", "", "", "", "", "", ""});
        row("taxonomy with a whole JSON number", QVariantMap{{"taxonomy", "actor"}, {"id", 15.0}},
            {"actor", 15, "آرشیو", "", "", "", "", "", "", ""});
        // A fraction is refused and gives 0, not rounded or cut to 15 or 16. The whole number 15.0
        // in the row before is accepted, as JSON numbers arrive as doubles.
        row("taxonomy with a fraction", QVariantMap{{"taxonomy", "actor"}, {"id", 15.5}},
            {"actor", 0, "آرشیو", "", "", "", "", "", "", ""});
        row("empty taxonomy: parameter form",
            QVariantMap{{"taxonomy", ""}, {"id", 5}, {"title", "سریال‌های دوبله"}, {"postTypes", "series,anime"},
                        {"broadcastStatus", "airing"}, {"dlboxType", "dubbed"}, {"orderBy", "imdb_rate"},
                        {"miniSerial", "1"}, {"free", "true"}, {"dubbed", true}},
            {"", 0, "سریال‌های دوبله", "series,anime", "airing", "dubbed", "on", "on", "on", "imdb_rate"});
        // What counts as on is narrow: true and the texts "1" and "true" do, while false, the text
        // "yes" and the integer 1 do not.
        row("flags that are not on",
            QVariantMap{{"miniSerial", false}, {"free", "yes"}, {"dubbed", 1}, {"postTypes", "movies"}},
            {"", 0, "آرشیو", "movies", "", "", "", "", "", ""});
        row("a hash", QVariant(QVariantHash{{"taxonomy", "genres"}, {"id", 4}}), {"genres", 4, "آرشیو", "", "", "", "", "", "", ""});
    }
    void taxonomyArgsFromExtra()
    {
        QFETCH(QVariant, extra);
        QFETCH(QVariantList, expected);
        const TaxonomyPostsArgs a = TaxonomyPostsArgs::fromExtra(extra);
        // The order must match the one noted at the "expected" column, because the two lists are
        // compared by position.
        const QVariantList got{a.taxonomy, a.id,         a.title,  a.postTypes, a.broadcastStatus,
                               a.dlboxType, a.miniSerial, a.free, a.dubbed,    a.orderBy};
        QCOMPARE(got.size(), expected.size());
        // Compared as text, since the table writes ids as int while the arguments may hold another
        // integer type; 40 reads the same either way.
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i).toString(), expected.at(i).toString());
    }

    // The type chips report a kind's name; the service is sent its archive key.
    void postTypeNamesAndKeys()
    {
        // The two lists are paired by index. Series and anime are spelled alike in both, so it is
        // movie and animation that show whether name and key are kept apart.
        const QStringList names{"movie", "series", "animation", "anime"};
        const QStringList keys{"movies", "series", "animations", "anime"};
        for (int i = 0; i < names.size(); ++i) {
            const auto type = postTypeFromName(names.at(i));
            QVERIFY(type);
            QCOMPARE(postTypeName(type), names.at(i));
            QCOMPARE(postTypeArchiveKey(type), keys.at(i));
        }
        QVERIFY(!postTypeFromName(""));
        // An archive key is not accepted as a name, so passing the wrong one of the two gives no
        // type and not a silent match.
        QVERIFY(!postTypeFromName("movies"));
        QCOMPARE(postTypeArchiveKey(std::nullopt), QString());
    }

    void searchLaunchArgsFromExtra()
    {
        SearchLaunchArgs launch;
        launch.title = QStringLiteral("دوبله فارسی");
        launch.filters.isDubbed = true;
        QCOMPARE(SearchLaunchArgs::fromExtra(QVariant::fromValue(launch)), std::optional<SearchLaunchArgs>(launch));
        // A map is not converted here, unlike in TaxonomyPostsArgs::fromExtra(): the search
        // accepts its own argument type and otherwise starts without one.
        QVERIFY(!SearchLaunchArgs::fromExtra(QVariantMap{{"title", "x"}}));
        QVERIFY(!SearchLaunchArgs::fromExtra(QVariant()));
        QCOMPARE(SearchFilters().orderBy, QStringLiteral("date"));
    }

    void chipsBuilt_data()
    {
        QTest::addColumn<SearchFilters>("filters");
        QTest::addColumn<QStringList>("labels");
        SearchFilters none;
        // A sort order other than the default still makes no chip, and an actor made of spaces
        // counts as empty.
        none.orderBy = "popular";
        none.actor = "   ";
        none.network = 3; // not settable, never a chip
        QTest::newRow("sort and blanks only") << none << QStringList{};
        SearchFilters all;
        all.type = "animations";
        all.genreId = 7;
        all.imdb = 8;
        all.country = 5;
        all.language = 1;
        all.ageRate = "R";
        // The spaces round the names are there to be trimmed: the chips read Ali and Nolan.
        all.actor = "  Ali  ";
        all.director = " Nolan";
        all.isDubbed = true;
        all.yearFrom = 1990;
        all.yearTo = 2020;
        QTest::newRow("every filter, in key order")
            << all
            << QStringList{"نوع: انیمیشن", "ژانر: کمدی",     "امتیاز IMDb: بالای 8", "کشور: فرانسه",
                           "زبان: فارسی",  "رده سنی: R",      "بازیگر: Ali",          "کارگردان: Nolan",
                           "فقط دوبله",    "از سال: 1990",    "تا سال: 2020"};
        // The genre, country and language ids are looked up in TempDb, where 99 does not exist, so
        // there is no text to show and the chip is left out. A type carries its own text and can
        // be shown without a match.
        SearchFilters unknown;
        unknown.type = "documentary";
        unknown.genreId = 99;
        unknown.country = 99;
        unknown.language = 99;
        unknown.yearTo = 2001;
        QTest::newRow("ids not in the lists get no chip; a raw type shows as it is")
            << unknown << QStringList{"نوع: documentary", "تا سال: 2001"};
    }
    void chipsBuilt()
    {
        QFETCH(SearchFilters, filters);
        QFETCH(QStringList, labels);
        QCOMPARE(chipLabels(filters), labels);
    }

    void chipsCleared_data()
    {
        QTest::addColumn<SearchFilterChipKey>("key");
        using K = SearchFilterChipKey;
        // The network key is included although it makes no chip, because clearing it has to work
        // too. The list is written by hand, so a new key must be added here and in the switch of
        // chipsCleared().
        for (K key : {K::type, K::genre, K::imdb, K::country, K::language, K::ageRate, K::network, K::actor, K::director,
                      K::dubbed, K::yearFrom, K::yearTo})
            QTest::newRow(qPrintable(searchFilterChipKeyName(key))) << key;
    }
    void chipsCleared()
    {
        QFETCH(SearchFilterChipKey, key);
        // The fields that have a key are set to something other than their default; clearing the
        // wrong one, or one too many, then shows in the comparison.
        SearchFilters f;
        f.type = "series";
        f.genreId = 3;
        f.imdb = 6;
        f.orderBy = "release";
        f.country = 2;
        f.language = 4;
        f.ageRate = "PG-13";
        f.network = 5;
        f.actor = "a";
        f.director = "d";
        f.isDubbed = true;
        f.yearFrom = 2000;
        f.yearTo = 2010;
        const SearchFilters cleared = clearSearchFilterChip(f, key);
        // Exactly the one field is back at its default, the sort order stays.
        const SearchFilters defaults;
        // Starts as a full copy, so the fields the switch leaves alone must come through
        // unchanged. The switch has no default branch, which lets a compiler warn when a key is
        // added to the enum and not handled here.
        SearchFilters expected = f;
        switch (key) {
        // Taken from a fresh object and not written out, so the test does not fix what the default
        // type is.
        case SearchFilterChipKey::type: expected.type = defaults.type; break;
        case SearchFilterChipKey::genre: expected.genreId = 0; break;
        case SearchFilterChipKey::imdb: expected.imdb = 0; break;
        case SearchFilterChipKey::country: expected.country = 0; break;
        case SearchFilterChipKey::language: expected.language = 0; break;
        case SearchFilterChipKey::ageRate: expected.ageRate.clear(); break;
        case SearchFilterChipKey::network: expected.network = 0; break;
        case SearchFilterChipKey::actor: expected.actor.clear(); break;
        case SearchFilterChipKey::director: expected.director.clear(); break;
        case SearchFilterChipKey::dubbed: expected.isDubbed = false; break;
        case SearchFilterChipKey::yearFrom: expected.yearFrom = 0; break;
        case SearchFilterChipKey::yearTo: expected.yearTo = 0; break;
        }
        QCOMPARE(cleared, expected);
        // The name has to lead back to the same key, since a chip can be identified by its name
        // alone.
        QCOMPARE(searchFilterChipKeyFromName(searchFilterChipKeyName(key)), std::optional<SearchFilterChipKey>(key));
        QVERIFY(f.hasChipFilters());
        QVERIFY(!SearchFilters().hasChipFilters());
    }

    void sortLabels()
    {
        QCOMPARE(searchSortLabel("modified"), QStringLiteral("به‌روزترین"));
        QCOMPARE(searchSortLabel("popular"), QStringLiteral("محبوب‌ترین"));
        // A word without a label of its own and an empty text share the label of the default
        // order.
        QCOMPARE(searchSortLabel("newest"), QStringLiteral("جدیدترین ها"));
        QCOMPARE(searchSortLabel(""), QStringLiteral("جدیدترین ها"));
    }

    // Opening maps the filters into the fields; choices apply to the panel; submitting builds
    // the filters back.
    void advancedPanelMapsBothWays()
    {
        SearchFilters f;
        f.type = "documentary"; // outside the list: "همه"
        f.orderBy = "";         // empty: "date"
        f.ageRate = "12";       // an age rating's id written as text
        f.genreId = 99;         // no longer listed: shown as "همه", kept
        f.imdb = 4;             // not a choice: "همه امتیاز ها"
        f.actor = "  Ali ";
        f.yearFrom = 2024;
        // The newest year is passed in, so the list of years does not depend on the date the test
        // runs.
        SearchAdvancedPanel panel(f, 2025, nullptr);
        const QVariantMap labels = panel.labels();
        QCOMPARE(labels.value("type").toString(), QStringLiteral("همه"));
        QCOMPARE(labels.value("orderBy").toString(), QStringLiteral("جدیدترین ها"));
        QCOMPARE(labels.value("ageRate").toString(), QStringLiteral("R"));
        QCOMPARE(labels.value("genre").toString(), QStringLiteral("همه"));
        QCOMPARE(labels.value("imdb").toString(), QStringLiteral("همه امتیاز ها"));
        QCOMPARE(labels.value("yearFrom").toString(), QStringLiteral("2024"));
        QCOMPARE(labels.value("yearTo").toString(), QStringLiteral("همه"));
        const QVariantList years = panel.items().value("yearTo").toList();
        // The leading "همه" entry plus the years from 1950 to 2025, both included: 1 + 76 = 77.
        // Index 1 is therefore the newest year, and the list runs downwards.
        QCOMPARE(years.size(), 1 + (2025 - 1950 + 1));
        QCOMPARE(years.at(1).toMap().value("value").toInt(), 2025);
        QCOMPARE(years.last().toMap().value("value").toInt(), 1950);
        // Genre 9 is counted although its name is empty: three genres and the "همه" entry make
        // four.
        QCOMPARE(panel.items().value("genre").toList().size(), 1 + TempDb::genres.size());

        QSignalSpy changed(&panel, &SearchAdvancedPanel::changed);
        panel.choose("type", "series");
        panel.choose("imdb", 7.0); // QML numbers are doubles
        panel.choose("country", 5.0);
        panel.choose("language", 77); // not a choice: ignored
        panel.choose("orderBy", "imdb_rate");
        panel.setDirector(" Nolan ");
        panel.toggleDubbed();
        // Seven calls were made and the language 77 was refused, so six signals are expected. A
        // refused choice must not announce a change.
        QCOMPARE(changed.count(), 6);
        QCOMPARE(panel.labels().value("country").toString(), QStringLiteral("فرانسه"));

        const SearchFilters out = panel.submitted();
        QCOMPARE(out.type, QStringLiteral("series"));
        QCOMPARE(out.imdb, 7);
        QCOMPARE(out.country, 5);
        // Still 0, as the refused 77 left the field untouched.
        QCOMPARE(out.language, 0);
        QCOMPARE(out.orderBy, QStringLiteral("imdb_rate"));
        QCOMPARE(out.ageRate, QStringLiteral("R")); // the rating's name, not its id
        // The label shows "همه", but the id the panel was opened with is handed back, so
        // submitting without touching the genre does not lose the filter.
        QCOMPARE(out.genreId, 99);
        QCOMPARE(out.actor, QStringLiteral("Ali"));
        QCOMPARE(out.director, QStringLiteral("Nolan"));
        QVERIFY(out.isDubbed);
        QCOMPARE(out.yearFrom, 2024);
        QCOMPARE(out.network, 0);

        // "همه" for the age rating submits an empty one; so does a rating no longer listed.
        panel.choose("ageRate", 0);
        QCOMPARE(panel.submitted().ageRate, QString());
        SearchFilters gone;
        gone.ageRate = "NC-17";
        // An age rating that is no longer listed is treated differently from the genre id 99
        // above: it is dropped on submitting, not kept behind the label.
        SearchAdvancedPanel other(gone, 2025, nullptr);
        QCOMPARE(other.labels().value("ageRate").toString(), QStringLiteral("همه"));
        QCOMPARE(other.submitted().ageRate, QString());
    }

    // The distance left is contentHeight - height - contentY. At 1999 it is 3000 - 600 - 1999 =
    // 401, too far; at 2000 it is 400, which already counts. Content shorter than the view gives a
    // negative distance and asks too, as it could not be scrolled to trigger the next page.
    void gridPagingTrigger_data()
    {
        QTest::addColumn<qreal>("contentY");
        QTest::addColumn<qreal>("contentHeight");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("content shorter than the view") << 0.0 << 300.0 << 600.0 << true;
        QTest::newRow("at the top of a long grid") << 0.0 << 3000.0 << 600.0 << false;
        QTest::newRow("401 from the end") << 1999.0 << 3000.0 << 600.0 << false;
        QTest::newRow("400 from the end") << 2000.0 << 3000.0 << 600.0 << true;
        QTest::newRow("at the end") << 2400.0 << 3000.0 << 600.0 << true;
    }
    void gridPagingTrigger()
    {
        QFETCH(qreal, contentY);
        QFETCH(qreal, contentHeight);
        QFETCH(qreal, height);
        QFETCH(bool, wanted);
        QCOMPARE(gridWantsNextPage(GridScroll{contentY, 0, contentHeight, height}), wanted);
        // Only a success with more to come asks.
        TaxonomyPostsFiltersView view;
        // 100 high in a view of 600 satisfies the scroll condition, so the four results below
        // depend on the state alone. A load already under way must not ask again, or the same page
        // would be requested twice.
        const GridScroll near{0, 0, 100, 600};
        QVERIFY(TaxonomyPostsBloc::wantsMore(TaxonomyPostsState::success(view, {}, true), near));
        QVERIFY(!TaxonomyPostsBloc::wantsMore(TaxonomyPostsState::success(view, {}, false), near));
        QVERIFY(!TaxonomyPostsBloc::wantsMore(TaxonomyPostsState::loadingMore(view, {}), near));
        QVERIFY(!TaxonomyPostsBloc::wantsMore(TaxonomyPostsState::error(view, "x"), near));
    }

    void top250Formulas()
    {
        // The ranks sit on both sides of each step: the badge widens and its font shrinks as the
        // number gains a digit, at 10 and at 100.
        for (auto [rank, width, size] : {std::tuple{1, 32, 20}, {9, 32, 20}, {10, 38, 17}, {99, 38, 17}, {100, 46, 14}, {250, 46, 14}}) {
            QCOMPARE(Top250CardsModel::badgeWidth(rank), width);
            QCOMPARE(Top250CardsModel::badgeFontSize(rank), size);
        }
        // 900 and 1400 are the first widths with one more column. Beyond that the count stays at
        // three, even at 2400.
        for (auto [width, columns] : {std::pair{899.0, 1}, {900.0, 2}, {1399.0, 2}, {1400.0, 3}, {2400.0, 3}})
            QCOMPARE(Top250Bloc::columnCount(width), columns);
        QCOMPARE(Top250Bloc::placeholderCount(1000), 8);
    }

    void top250Cards()
    {
        TempDb::genres = {genre(1, "a"), genre(2, "b"), genre(3, ""), genre(4, "d"), genre(5, "e"), genre(6, "f")};
        auto post = [](QJsonObject o) { return Post::fromJson(o); };
        Top250CardsModel model;
        // The first post names genres 1, 3, 2, 4, 5 and 6. Genre 3 has no name and is passed over
        // without using a place, so the four shown are a, b, d and e, and f is cut off. Its empty
        // bg_thumbnail makes the background fall back to the thumbnail "p".
        model.setPosts({post({{"id", 10}, {"title", "Heat"}, {"fa_title", "مخمصه"}, {"imdb_rate", "8.3"}, {"years", QJsonArray{1995}},
                              {"genres_id", QJsonArray{1, 3, 2, 4, 5, 6}}, {"thumbnail", "p"}, {"bg_thumbnail", ""}}),
                        post({{"id", 0}, {"fa_title", "بیرون از آرشیو"}, {"imdb_rate", "7.1"}}),
                        post({{"id", 12}, {"title", "X"}})});
        auto at = [&](int row, int role) { return model.data(model.index(row), role); };
        // The rank is the row plus one; the posts carry no rank of their own.
        QCOMPARE(at(0, Top250CardsModel::RankRole).toInt(), 1);
        QCOMPARE(at(0, Top250CardsModel::TitleRole).toString(), QStringLiteral("Heat"));
        QCOMPARE(at(0, Top250CardsModel::GenresRole).toStringList(), (QStringList{"a", "b", "d", "e"}));
        QCOMPARE(at(0, Top250CardsModel::YearRole).toString(), QStringLiteral("1995"));
        // The dot separates the year from the rating, so it needs both; the next two posts lack
        // one or both.
        QVERIFY(at(0, Top250CardsModel::ShowDotRole).toBool());
        QCOMPARE(at(0, Top250CardsModel::BackgroundRole).toString(), QStringLiteral("p"));
        QVERIFY(at(0, Top250CardsModel::AvailableRole).toBool());
        // No years: only the rating; the title falls back to the Persian one; id 0 cannot open.
        QCOMPARE(at(1, Top250CardsModel::TitleRole).toString(), QStringLiteral("بیرون از آرشیو"));
        QCOMPARE(at(1, Top250CardsModel::YearRole).toString(), QString());
        QVERIFY(!at(1, Top250CardsModel::ShowDotRole).toBool());
        QCOMPARE(at(1, Top250CardsModel::RatingRole).toString(), QStringLiteral("7.1"));
        QVERIFY(!at(1, Top250CardsModel::AvailableRole).toBool());
        // Neither: an empty meta line.
        QCOMPARE(at(2, Top250CardsModel::YearRole).toString(), QString());
        QCOMPARE(at(2, Top250CardsModel::RatingRole).toString(), QString());
        QVERIFY(!at(2, Top250CardsModel::ShowDotRole).toBool());
    }

    void categoryCards()
    {
        // Set before the model is created, in place of the three genres from init().
        TempDb::genres = {genre(3, "درام", "http://x/3.jpg"), genre(7, "کمدی")};
        CategoriesScreenModel model;
        QVERIFY(!model.isEmpty());
        QCOMPARE(model.genres()->rowCount(), 2);
        // The argument is a row, while the id in the result is the genre's own: row 1 leads to
        // genre 7.
        const TaxonomyPostsArgs args = model.openArgs(1).value<TaxonomyPostsArgs>();
        QCOMPARE(args.taxonomy, QStringLiteral("genres"));
        QCOMPARE(args.id, 7);
        QCOMPARE(args.title, QStringLiteral("کمدی"));
        // Row 2 is just past the end and gives an invalid variant, which a caller can test before
        // opening a page.
        QVERIFY(!model.openArgs(2).isValid());
        // Eight palettes by position modulo 8.
        QCOMPARE(CategoriesScreenModel::cardPalette(9), CategoriesScreenModel::cardPalette(1));
        // Guards the comparison above, which would also hold if the palettes were all the same.
        QVERIFY(CategoriesScreenModel::cardPalette(0) != CategoriesScreenModel::cardPalette(1));
        TempDb::genres.clear();
        // A second model is built for the empty list; the test does not ask the first one to
        // follow the change.
        CategoriesScreenModel empty;
        QVERIFY(empty.isEmpty());
        QCOMPARE(CategoriesScreenModel::emptyText(), QStringLiteral("دسته‌بندی‌ای یافت نشد"));
    }
};

// Runs with a core application and no window system, which is enough because the models and
// formulas are called directly.
QTEST_GUILESS_MAIN(TestListingRules)
#include "tst_listing_rules.moc"
