// The texts of the title cards and of the filter bar: the card title, the genre line (unknown ids
// and empty names skipped, two names at most), the year that never shows "0", when the hover
// details exist, the progress card's bar and remaining time; the drop-downs' items and the label
// of the current choice, with the non-joiners of their Persian texts.

#include "data/local/temp_db.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"
#include "state/filter_choices.h"
#include "state/post_card.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>

namespace {

// Text that does not parse as a JSON object gives an empty object, so a typing error in a row
// behaves like "{}" and does not fail here.
Post post(const char *json)
{
    return Post::fromJson(QJsonDocument::fromJson(json).object());
}

// Order and repeated ids are kept as given; the genreLine() rows rely on both. The names are read
// as UTF-8.
QList<Genre> genres(std::initializer_list<std::pair<int, const char *>> items)
{
    QList<Genre> out;
    for (const auto &[id, name] : items)
        out.append(Genre::fromJson(QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}}));
    return out;
}

QStringList labels(const QList<filters::Choice> &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.label;
    return out;
}

} // namespace

// The card and filter functions mostly take their genres as an argument, but PostCardRules and
// FilterChoices read the shared TempDb::genres, so tests using them must fill it first.
class TestPostCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // genres set by one test do not reach the next.
    void cleanup() { TempDb::resetForTesting(); }

    void cardTitle_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::newRow("Persian title first") << QByteArray(R"({"title": "Dune", "fa_title": "تلماسه"})") << "تلماسه";
        // An empty Persian title counts as missing, the same as an absent one.
        QTest::newRow("Latin title when no Persian") << QByteArray(R"({"title": "Dune", "fa_title": ""})") << "Dune";
        QTest::newRow("neither") << QByteArray("{}") << "";
    }
    void cardTitle()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QCOMPARE(cards::cardTitle(post(json)), title);
    }

    void genreLine_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        // The order is that of the post's ids, not of the genre list: 3 and 1 give the two names,
        // and 2 is cut off by the limit.
        QTest::newRow("first two of three known") << QByteArray(R"({"genres_id": [3, 1, 2]})") << "درام، اکشن";
        // A skipped id does not use up one of the two places: after 99 both 2 and 1 are still
        // shown.
        QTest::newRow("unknown id skipped") << QByteArray(R"({"genres_id": [99, 2, 1]})") << "کمدی، اکشن";
        QTest::newRow("empty name skipped") << QByteArray(R"({"genres_id": [4, 2]})") << "کمدی";
        QTest::newRow("only unknown") << QByteArray(R"({"genres_id": [99, 4]})") << "";
        QTest::newRow("no genres") << QByteArray("{}") << "";
        // The first genre of a repeated id wins.
        QTest::newRow("repeated id in the list") << QByteArray(R"({"genres_id": [5]})") << "علمی تخیلی";
    }
    void genreLine()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        // Id 4 has no name and id 5 appears twice with different names, for the rows about empty
        // names and repeated ids.
        const auto list = genres({{1, "اکشن"}, {2, "کمدی"}, {3, "درام"}, {4, ""}, {5, "علمی تخیلی"}, {5, "دیگر"}});
        QCOMPARE(cards::genreLabel(post(json), list), label);
        // An empty genre list gives no line whatever the post says.
        QCOMPARE(cards::genreLabel(post(json), {}), QString());
    }

    void yearAndHoverDetails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("hoverDetails");
        // Of several years the first is shown, here 2021.
        QTest::newRow("year and summary") << QByteArray(R"({"years": [2021, 2022], "summary": "..."})") << "2021" << true;
        QTest::newRow("year only") << QByteArray(R"({"years": [1999]})") << "1999" << true;
        QTest::newRow("summary only") << QByteArray(R"({"summary": "..."})") << "" << true;
        // The Persian plot field alone is enough to count as a summary.
        QTest::newRow("summary from the Persian plot") << QByteArray(R"({"fa_plot_movie": "..."})") << "" << true;
        // An empty list and an empty text count as nothing, so there is nothing to show on hover.
        QTest::newRow("neither") << QByteArray(R"({"years": [], "summary": ""})") << "" << false;
        // A year 0 sent by the service reads as "0" and is not shown either.
        QTest::newRow("year zero") << QByteArray(R"({"years": [0]})") << "" << false;
    }
    void yearAndHoverDetails()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, year);
        QFETCH(bool, hoverDetails);
        QCOMPARE(cards::shownYear(post(json)), year);
        // The hover details follow the same idea of a year as shownYear(): a lone year 0 must not
        // bring them up.
        QCOMPARE(cards::hasHoverDetails(post(json)), hoverDetails);
    }

    void watchingCard_data()
    {
        QTest::addColumn<double>("percentage");
        QTest::addColumn<double>("progress");
        // The percentage is divided by 100 and kept between 0 and 1, so 42.5 gives 0.425 and 150
        // gives 1.
        QTest::newRow("half") << 50.0 << 0.5;
        QTest::newRow("over 100 fills") << 150.0 << 1.0;
        QTest::newRow("negative is empty") << -5.0 << 0.0;
        QTest::newRow("fraction") << 42.5 << 0.425;
        // NaN fails every ordering comparison, so what a clamp makes of it depends on how the
        // clamp is written. The bar must be empty, not full or undefined.
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }
    void watchingCard()
    {
        QFETCH(double, percentage);
        QFETCH(double, progress);
        QCOMPARE(cards::watchProgress(percentage), progress);
    }

    void watchingCardTexts()
    {
        QCOMPARE(cards::remainingText(QStringLiteral("۲۵ دقیقه")), QStringLiteral("۲۵ دقیقه مانده"));
        // Without a time there is no text at all, not the suffix alone.
        QCOMPARE(cards::remainingText(QString()), QString());

        // Through the view's helper, from a play status read as the service sends it.
        const PlayStatus status = PlayStatus::fromJson(QJsonDocument::fromJson(
            R"({"title": "Dune", "thumbnail": "t.jpg", "remaining_time": 12, "watch_percentage": "150"})").object());
        // The status travels inside a QVariant and comes back as a map with named keys, so a
        // renamed key shows up here as an empty value.
        const QVariantMap view = PostCardRules().watching(QVariant::fromValue(status));
        QCOMPARE(view.value("title").toString(), QStringLiteral("Dune"));
        QCOMPARE(view.value("picture").toString(), QStringLiteral("t.jpg"));
        // The percentage was sent as the text "150": it must be read as a number and then limited
        // to 1.
        QCOMPARE(view.value("progress").toDouble(), 1.0);
        // The remaining time was sent as a number, and its digits stay Latin in the finished text.
        QCOMPARE(view.value("remaining").toString(), QStringLiteral("12 مانده"));
        QCOMPARE(view.value("post").value<Post>(), status.post());
        // When both pictures are present, the background one is preferred.
        QCOMPARE(cards::widePicture(post(R"({"thumbnail": "t.jpg", "bg_thumbnail": "b.jpg"})")), QStringLiteral("b.jpg"));
    }

    // The view's helper reads the genres TempDb holds when asked, and shows nothing for a value
    // that is not a post.
    void cardHelperReadsTheCurrentGenres()
    {
        const QVariant p = QVariant::fromValue(post(R"({"fa_title": "تلماسه", "genres_id": [1, 2, 3], "years": [2021]})"));
        PostCardRules rules;
        // No genres are held yet, so the line is empty although the post has three ids. This
        // depends on the reset in cleanup().
        QCOMPARE(rules.card(p).value("genreLabel").toString(), QString());
        TempDb::genres = genres({{1, "اکشن"}, {2, "کمدی"}, {3, "درام"}});
        // The same helper object must see the new list, so it may not keep a copy of the genres
        // from an earlier call.
        const QVariantMap card = rules.card(p);
        QCOMPARE(card.value("genreLabel").toString(), QStringLiteral("اکشن، کمدی"));
        QCOMPARE(card.value("title").toString(), QStringLiteral("تلماسه"));
        QCOMPARE(card.value("year").toString(), QStringLiteral("2021"));
        QCOMPARE(card.value("hasHoverDetails").toBool(), true);
        // The variant holds a string, so no post can be taken from it. The values read below must
        // be empty and false; a missing key would read the same.
        const QVariantMap none = rules.card(QVariant(QStringLiteral("not a post")));
        QCOMPARE(none.value("title").toString(), QString());
        QCOMPARE(none.value("hasHoverDetails").toBool(), false);
    }

    void typeChips()
    {
        const auto chips = filters::typeChips();
        // The parentheses around the list are needed, because the macro would otherwise split its
        // arguments at the commas inside the braces.
        QCOMPARE(labels(chips), (QStringList{"همه", "فیلم", "سریال", "انیمیشن", "انیمه"}));
        QStringList values;
        for (const auto &chip : chips)
            values << chip.value.toString();
        // The values stand in the same order as the labels above, and the first chip, for all
        // types, has an empty value.
        QCOMPARE(values, (QStringList{"", "movie", "series", "animation", "anime"}));
    }

    void genreDropDown_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("choice");
        // Id 0 stands for all genres and is found without being in the list.
        QTest::newRow("all") << qint64(0) << "همه ژانرها";
        QTest::newRow("known") << qint64(2) << "کمدی";
        QTest::newRow("unknown") << qint64(42) << "ژانر";
        // A genre with an empty name gets the same general label as an unknown id, so the closed
        // drop-down never appears blank.
        QTest::newRow("known without a name") << qint64(4) << "ژانر";
    }
    void genreDropDown()
    {
        QFETCH(qint64, id);
        QFETCH(QString, choice);
        const auto list = genres({{1, "اکشن"}, {2, "کمدی"}, {4, ""}});
        QCOMPARE(filters::genreChoice(id, list), choice);
        const auto items = filters::genreItems(list);
        // The menu itself keeps the nameless genre as an empty item. Only genreChoice() replaces
        // the empty name.
        QCOMPARE(labels(items), (QStringList{"همه ژانرها", "اکشن", "کمدی", ""}));
        QCOMPARE(items.at(0).value.toLongLong(), 0);
        // The item for all genres comes first, so each genre sits one place later than in the
        // list: index 2 is the second genre.
        QCOMPARE(items.at(2).value.toLongLong(), 2);
        QCOMPARE(filters::genreChoice(0, {}), QStringLiteral("همه ژانرها"));
        // With no genres loaded, the item for all genres is still offered.
        QCOMPARE(labels(filters::genreItems({})), QStringList{"همه ژانرها"});
    }

    void sortDropDown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("choice");
        // The non-joiner is written as an escape because it cannot be seen in the source, and a
        // label without it would not compare equal. The empty key shows the title of the
        // drop-down.
        QTest::newRow("service default") << "" << "مرتب\u200cسازی";
        QTest::newRow("date") << "date" << "جدیدترین";
        QTest::newRow("modified") << "modified" << "به\u200cروزترین";
        QTest::newRow("release") << "release" << "سال انتشار";
        QTest::newRow("imdb") << "imdb_rate" << "امتیاز IMDb";
        QTest::newRow("popular") << "popular" << "محبوب\u200cترین";
        // A key outside the offered ones falls back to the title as well, like the empty key.
        QTest::newRow("not offered") << "views" << "مرتب\u200cسازی";
    }
    void sortDropDown()
    {
        QFETCH(QString, key);
        QFETCH(QString, choice);
        QCOMPARE(filters::sortChoice(key), choice);
        QCOMPARE(filters::sortTitle(), QStringLiteral("مرتب\u200cسازی"));
        QStringList keys;
        for (const auto &item : filters::sortItems())
            keys << item.value.toString();
        // The keys and their order are fixed here, so a new sort item needs a change in this list.
        QCOMPARE(keys, (QStringList{"", "date", "modified", "release", "imdb_rate", "popular"}));
    }

    void scoreDropDown_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("choice");
        QTest::newRow("all") << 0 << "همه امتیازها";
        // The score is a plain integer, but its label has Persian digits.
        QTest::newRow("9") << 9 << "بالای ۹";
        QTest::newRow("5") << 5 << "بالای ۵";
        // A score that is not offered shows the general heading, which differs from the label for
        // 0, all scores. Both 4 and 10 lie just outside the offered 5 to 9.
        QTest::newRow("not offered") << 4 << "امتیاز IMDb";
        QTest::newRow("above the list") << 10 << "امتیاز IMDb";
    }
    void scoreDropDown()
    {
        QFETCH(int, score);
        QFETCH(QString, choice);
        QCOMPARE(filters::scoreChoice(score), choice);
        // After the item for all scores they run downwards, from 9 to 5.
        QCOMPARE(labels(filters::scoreItems()), (QStringList{"همه امتیازها", "بالای ۹", "بالای ۸", "بالای ۷", "بالای ۶", "بالای ۵"}));
    }

    // The singleton the views read gives the same lists as [{label, value}] and the genre
    // labels from TempDb.genres.
    void viewHelper()
    {
        TempDb::genres = genres({{7, "وحشت"}});
        FilterChoices menus;
        QCOMPARE(menus.genreChoice(7), QStringLiteral("وحشت"));
        const QVariantList items = menus.genreItems();
        // One item for all genres plus the single genre held in TempDb.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).toMap().value("label").toString(), QStringLiteral("وحشت"));
        QCOMPARE(items.at(1).toMap().value("value").toLongLong(), 7);
        // Index 1 is the first real choice after the item for all scores, so the highest score, 9.
        QCOMPARE(menus.scoreItems().at(1).toMap().value("value").toInt(), 9);
        QCOMPARE(menus.typeChips().at(1).toMap().value("value").toString(), QStringLiteral("movie"));
    }
};

// This main creates only a core application, so the card and filter rules tested here must work
// without a GUI.
QTEST_GUILESS_MAIN(TestPostCards)
#include "tst_post_cards.moc"
