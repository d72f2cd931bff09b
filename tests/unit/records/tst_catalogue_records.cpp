// Catalogue records: title cards (both readers), home sections and their order, title details,
// comments, play statuses and genre labels.

#include "record_test_support.h"

#include "data/remote/model/comment/comment.h"
#include "data/remote/model/gadget_list_model.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"
#include "data/remote/model/videos/post_details.h"

using namespace records_test;

namespace {

// A home response holding one list section with the given card.
QByteArray homeWithCard(const QByteArray &card)
{
    // The card is pasted in as raw text, so it must be a complete JSON object.
    return "[{\"type\": \"list\", \"posts\": [" + card + "]}]";
}

// Turns an absent value into a visible marker, so that a plain QString column can expect absence
// and tell it apart from text that is present but empty.
QString optionalText(const std::optional<QString> &v)
{
    return v.value_or(QStringLiteral("<none>"));
}

} // namespace

// Checks the catalogue readers from two sides: which odd input they accept and convert, and which
// they reject with an error naming the key. Most slots are table-driven, with a `_data` slot
// supplying the rows. Strict cases run through `throughEnvelope` or `readError`, lenient ones call
// `fromJson` directly. A recurring theme is that the same key can be lenient in one reader and
// strict in another, as with `imdb_rate`.
class TstCatalogueRecords : public QObject
{
    Q_OBJECT

private slots:
    // Every card is read twice, once as a plain Post and once inside a home list section.
    // `homeFails` tells whether the second reading must be rejected; the other columns describe
    // the plain one.
    void postReaders_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("imdbRate");
        QTest::addColumn<bool>("homeFails");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("releaseYear");

        // The only row on which the readers disagree: the plain reader turns 7.5 into "7.5", while
        // the home reader demands text and fails.
        QTest::newRow("imdb rate as number") << QByteArray(R"({"imdb_rate": 7.5})") << "7.5" << true << "" << "0";
        // The release year is the first entry of the list, so [2019, 2020] gives "2019".
        QTest::newRow("imdb rate as text") << QByteArray(R"({"imdb_rate": "8.1", "years": [2019, 2020]})")
                                           << "8.1" << false << "" << "2019";
        QTest::newRow("imdb rate null") << QByteArray(R"({"imdb_rate": null})") << "" << false << "" << "0";
        QTest::newRow("summary from plot") << QByteArray(R"({"fa_plot_movie": "خلاصه"})") << "" << false << "خلاصه" << "0";
        // The plot is only a fallback: once `summary` has text, `fa_plot_movie` is not used.
        QTest::newRow("summary over plot") << QByteArray(R"({"summary": "a", "fa_plot_movie": "b"})") << "" << false << "a" << "0";
        // A numeric summary is converted to text by the plain reader and is no error for the home
        // reader either, unlike a numeric score.
        QTest::newRow("summary as number") << QByteArray(R"({"summary": 12})") << "" << false << "12" << "0";
        QTest::newRow("plot as number") << QByteArray(R"({"fa_plot_movie": 3.25})") << "" << false << "3.25" << "0";
        // An empty list gives "0", the same as no list at all in the rows above.
        QTest::newRow("empty years") << QByteArray(R"({"years": []})") << "" << false << "" << "0";
    }

    void postReaders()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, imdbRate);
        QFETCH(bool, homeFails);
        QFETCH(QString, summary);
        QFETCH(QString, releaseYear);

        const Post p = Post::fromJson(object(card));
        QCOMPARE(p.imdbRate(), imdbRate);
        QCOMPARE(p.summary(), summary);
        QCOMPARE(p.releaseYear(), releaseYear);

        // Only success or failure of the home reader is checked here; the section it builds is
        // dropped.
        const QString homeError = readError([&] { HomeSection::createFromJson(parse(homeWithCard(card))); });
        // `readError` gives a null text on success, so being non-null is what marks a failure.
        QCOMPARE(!homeError.isNull(), homeFails);
        if (homeFails)
            QVERIFY2(homeError.contains(u"imdb_rate"), qPrintable(homeError));
    }

    // These are the limits of the plain card reader: it converts a numeric score or summary, but
    // ids, titles, flags, years and thumbnails must have the right kind.
    void postWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("namedKey");

        QTest::newRow("id as text") << QByteArray(R"({"id": "5"})") << "id";
        QTest::newRow("id with fraction") << QByteArray(R"({"id": 1.5})") << "id";
        QTest::newRow("title as number") << QByteArray(R"({"title": 3})") << "title";
        QTest::newRow("dubbed as text") << QByteArray(R"({"has_dubbed": "true"})") << "has_dubbed";
        // For a bad list element the message carries the key with a zero-based index: in [1, "2"]
        // the second element is at fault, hence `genres_id[1]`.
        QTest::newRow("genre id as text") << QByteArray(R"({"genres_id": [1, "2"]})") << "genres_id[1]";
        QTest::newRow("years as object") << QByteArray(R"({"years": {}})") << "years";
        QTest::newRow("year with fraction") << QByteArray(R"({"years": [2019.5]})") << "years[0]";
        QTest::newRow("thumbnail as list") << QByteArray(R"({"thumbnail": []})") << "thumbnail";
    }

    void postWrongKinds()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, namedKey);
        // The empty card in front is valid by itself because its fields have defaults, so the
        // error must come from the second card, and that one card fails the whole list.
        const auto state = throughEnvelope<QList<Post>>(
            "[{}, " + card + "]", &json::objectListResult<Post>);
        QVERIFY(state.isError());
        QVERIFY2(namesKey(state.message(), namedKey), qPrintable(state.message()));
    }

    // Reads a full home response from the fixture and checks the order of the sections first, then
    // their content by position.
    void homeSectionsOrder()
    {
        const QList<HomeSection> sections = HomeSection::createFromJson(fixture(u"home_sections.json"_qs));
        QList<HomeSection::Kind> kinds;
        for (const auto &s : sections)
            kinds.append(s.kind());
        const QList<HomeSection::Kind> expected{HomeSection::Kind::slider, HomeSection::Kind::notices,
                                                HomeSection::Kind::genres, HomeSection::Kind::list,
                                                HomeSection::Kind::single, HomeSection::Kind::list};
        // The fixed positions used below rely on this comparison: on a mismatch the slot ends
        // here, before `at()` could go past the end or an accessor could meet another kind of
        // section.
        QCOMPARE(kinds, expected);

        // Of two sliders only the second stays.
        const SliderSection *slider = sections.at(0).slider();
        // The accessor for a kind gives a pointer, so it is checked before it is followed.
        QVERIFY(slider);
        QCOMPARE(slider->posts().size(), 2);
        QCOMPARE(slider->posts().at(0).post().title(), u"Second slider"_qs);
        QCOMPARE(slider->posts().at(0).time(), u"1h 50m"_qs);

        QCOMPARE(sections.at(2).genres()->name(), u"ژانرها"_qs);
        // The two list sections sit at 3 and 5 with the single title between them, so lists are
        // not gathered into one block.
        const ListSection *first = sections.at(3).list();
        QCOMPARE(first->name(), u"تازه‌ها"_qs);
        QCOMPARE(first->posts().at(0).releaseYear(), u"1995"_qs);
        // The statuses are compared as text and in order; "1", "on" and "true" stay three
        // different values and are not folded into one flag.
        QCOMPARE(first->broadcastStatus(), QStringList({u"1"_qs, u"on"_qs, u"true"_qs}));
        QCOMPARE(first->postType(), QStringList{u"movie"_qs});
        QCOMPARE(first->dlboxType(), u"dubbed"_qs);
        QVERIFY(first->free());

        // There are two layers here: the section holds a SinglePost, which in turn wraps a Post.
        // The Persian title comes from the inner card, the plot and the combined title from the
        // wrapper.
        const SinglePost &single = sections.at(4).single()->post();
        QCOMPARE(single.post().faTitle(), u"تل‌ماسه"_qs);
        QCOMPARE(single.faPlotMovie(), u"خلاصه"_qs);
        QCOMPARE(single.titleMovie(), u"Dune 2021"_qs);
        QCOMPARE(sections.at(5).list()->name(), u"سریال‌ها"_qs);
    }

    void listSectionRules_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("taxonomy");
        QTest::addColumn<QString>("taxonomyId");
        QTest::addColumn<bool>("miniSerial");

        // An id of 0 means no id, while the taxonomy beside it is kept.
        QTest::newRow("id 0 with taxonomy") << QByteArray(R"({"taxonomy": "genres", "taxonomy_id": 0})") << "genres" << "<none>" << false;
        // The text is trimmed before it is compared with zero, so " 0 " also counts as no id.
        QTest::newRow("id text 0") << QByteArray(R"({"taxonomy_id": " 0 "})") << "<none>" << "<none>" << false;
        // A taxonomy of spaces alone counts as absent and does not drag the id with it, which is
        // trimmed to "12".
        QTest::newRow("blank taxonomy, padded id") << QByteArray(R"({"taxonomy": "  ", "taxonomy_id": " 12 "})") << "<none>" << "12" << false;
        QTest::newRow("numeric id") << QByteArray(R"({"taxonomy": "country", "taxonomy_id": 7})") << "country" << "7" << false;
        QTest::newRow("taxonomy overrides mini serial") << QByteArray(R"({"taxonomy": "genres", "mini_serial": true})") << "genres" << "<none>" << false;
        // The override depends on the key holding a non-null value, not on the taxonomy that
        // results. Here the blank text reads as absent and still switches the flag off, whereas
        // the null in the next row leaves it on.
        QTest::newRow("blank taxonomy still overrides") << QByteArray(R"({"taxonomy": "", "mini_serial": true})") << "<none>" << "<none>" << false;
        QTest::newRow("null taxonomy keeps mini serial") << QByteArray(R"({"taxonomy": null, "mini_serial": true})") << "<none>" << "<none>" << true;
        QTest::newRow("mini serial alone") << QByteArray(R"({"mini_serial": true})") << "<none>" << "<none>" << true;
    }

    void listSectionRules()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, taxonomy);
        QFETCH(QString, taxonomyId);
        QFETCH(bool, miniSerial);

        QJsonObject obj = object(section);
        // The type is added here so that the rows list only the keys under test; without it the
        // reader would reject the section.
        obj.insert(u"type", u"list"_qs);
        const auto sections = HomeSection::createFromJson(QJsonArray{obj});
        QCOMPARE(sections.size(), 1);
        const ListSection *s = sections.first().list();
        QVERIFY(s);
        QCOMPARE(optionalText(s->taxonomy()), taxonomy);
        QCOMPARE(optionalText(s->taxonomyId()), taxonomyId);
        QCOMPARE(s->miniSerial(), miniSerial);
    }

    // Shows how strict each kind of section is about its own keys. A single bad section fails the
    // whole response.
    void homeFailures_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("namedKey");

        // The outermost value has no key of its own, so messages call it `result`, and its
        // elements `result[0]` and so on.
        QTest::newRow("result not a list") << QByteArray(R"({"type": "list"})") << "result";
        QTest::newRow("element not an object") << QByteArray(R"([3])") << "result[0]";
        QTest::newRow("missing type") << QByteArray(R"([{"name": "x"}])") << "type";
        // The first of two slider rows: `time` is required, and a `summary` that is a number is
        // rejected here although the plain card reader accepts one.
        QTest::newRow("slider post without time") << QByteArray(R"([{"type": "slider", "posts": [{"summary": "s"}]}])") << "time";
        QTest::newRow("slider post with numeric summary") << QByteArray(R"([{"type": "slider", "posts": [{"time": "t", "summary": 1}]}])") << "summary";
        QTest::newRow("single without post") << QByteArray(R"([{"type": "single"}])") << "post";
        QTest::newRow("single countries not a list") << QByteArray(R"([{"type": "single", "post": {"countries": "IR"}}])") << "countries";
        QTest::newRow("single film box with wrong list") << QByteArray(R"([{"type": "single", "post": {"movies_dlbox": {"dubbed": {}}}}])") << "dubbed";
        // Both boxes are broken in different ways. The expected key belongs to the season list,
        // which proves that it takes precedence over the film box; otherwise the error would name
        // `dubbed`.
        QTest::newRow("single season list wins over film box") << QByteArray(R"([{"type": "single", "post": {"series_dlbox": [{"name": 1}], "movies_dlbox": {"dubbed": {}}}}])") << "name";
        QTest::newRow("single runtime as number") << QByteArray(R"([{"type": "single", "post": {"runtime_movie": 120}}])") << "runtime_movie";
        QTest::newRow("notice content as number") << QByteArray(R"([{"type": "app_notices", "app_notices": [{"content": 1, "special_text": ""}]}])") << "content";
        // An empty `content` is fine, but `special_text` has to be present even when it is empty,
        // as in the row above.
        QTest::newRow("notice without special text") << QByteArray(R"([{"type": "app_notices", "app_notices": [{"content": ""}]}])") << "special_text";
        QTest::newRow("list mini serial as text") << QByteArray(R"([{"type": "list", "mini_serial": "1"}])") << "mini_serial";
        QTest::newRow("list order as number") << QByteArray(R"([{"type": "list", "order_by": 1}])") << "order_by";
    }

    void homeFailures()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, namedKey);
        const auto state = throughEnvelope<QList<HomeSection>>(result, &HomeSection::createFromJson);
        QVERIFY(state.isError());
        // With `prefix` set the closing mark is not required, so `result` would also match a
        // message about `result[0]`. The check is looser than the exact one used for cards and
        // details.
        QVERIFY2(namesKey(state.message(), namedKey, true), qPrintable(state.message()));
    }

    // A section of unknown type is skipped without reading the rest of it: `posts` is 5 in the
    // banner, which would fail in a list section. A single title whose two download boxes are null
    // is still kept.
    void homeSkipsUnknownAndLeavesOutMissingKinds()
    {
        const auto sections = HomeSection::createFromJson(parse(R"([{"type": "banner", "posts": 5}, {"type": "single", "post": {"series_dlbox": null, "movies_dlbox": null}}])"));
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().kind(), HomeSection::Kind::single);
        QVERIFY(HomeSection::createFromJson(QJsonArray()).isEmpty());
    }

    // Reads one complete film from the fixture. The expected values follow post_details_film.json
    // and have to change with it.
    void postDetailsFilm()
    {
        const PostDetails d = PostDetails::fromJson(fixture(u"post_details_film.json"_qs).toObject());
        QCOMPARE(d.id(), 4021);
        QCOMPARE(d.faTitle(), u"مخمصه"_qs);
        QCOMPARE(d.imdbVotes(), 712000);
        QVERIFY(d.hasDubbed() && d.hasSubtitle() && d.isInWatchlist());
        // `getTime()` gives a finished label with its unit, not the raw number held under `time`.
        QCOMPARE(d.getTime(), u"90 دقیقه"_qs);
        QVERIFY(!d.isSeries());
        QCOMPARE(d.watchSeasonId(), 0);
        QCOMPARE(d.watchEpisodeId(), 3);
        QCOMPARE(d.userRate(), std::optional<QString>(u"like"_qs));
        // The like info is optional, so its presence is checked before it is dereferenced; the
        // same goes for the film box below.
        QVERIFY(d.likeInfo());
        QCOMPARE(d.likeInfo()->likes(), 10);
        // QCOMPARE compares doubles with a small relative tolerance, so 83.3 need not match to the
        // last bit.
        QCOMPARE(d.likeInfo()->likePercent(), 83.3);
        QVERIFY(d.moviesDlbox());
        // Items are kept apart by movie type, so a dubbed entry must not show up under subtitles.
        QCOMPARE(d.moviesDlbox()->items(MovieType::dubbed).size(), 1);
        QVERIFY(d.moviesDlbox()->items(MovieType::subtitle).isEmpty());
        QVERIFY(!d.seriesDlbox());
        QCOMPARE(d.agents().size(), 1);
        QCOMPARE(d.agents().first().type(), u"director"_qs);
        // Related cards are read by the lenient card reader.
        QCOMPARE(d.relatedPosts().first().imdbRate(), u"7.4"_qs);
        QCOMPARE(d.genresId(), QList<qint64>({1, 5}));
    }

    // Separates a box that is absent from one that is present but empty, and shows how leniently
    // the season id is read.
    void postDetailsDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasFilmBox");
        QTest::addColumn<bool>("filmBoxEmpty");
        QTest::addColumn<bool>("hasSeasons");
        QTest::addColumn<qint64>("watchSeasonId");
        QTest::addColumn<bool>("isSeries");

        QTest::newRow("nothing") << QByteArray("{}") << false << false << false << qint64(0) << false;
        QTest::newRow("null film box") << QByteArray(R"({"movies_dlbox": null, "series_dlbox": null})") << false << false << false << qint64(0) << false;
        // A film box object counts as present even if its lists are empty or null: the optional
        // holds a value and `isEmpty()` is true. A null box, as in the row above, gives no value
        // at all.
        QTest::newRow("empty film box") << QByteArray(R"({"movies_dlbox": {"dubbed": [], "subtitle": null}})") << true << true << false << qint64(0) << false;
        QTest::newRow("series") << QByteArray(R"({"type": "series", "series_dlbox": [{}], "watch_season_id": "2"})") << false << false << true << qint64(2) << true;
        // The type is compared with case, so "Series" is not a series. The season id is read
        // regardless of the type.
        QTest::newRow("type Series is not a series") << QByteArray(R"({"type": "Series", "watch_season_id": 4})") << false << false << false << qint64(4) << false;
        // Unreadable text and the fraction 2.5 in the next row both fall back to 0 without an
        // error, while " 5 " is trimmed and gives 5.
        QTest::newRow("season id not a number") << QByteArray(R"({"watch_season_id": "abc"})") << false << false << false << qint64(0) << false;
        QTest::newRow("season id with fraction") << QByteArray(R"({"watch_season_id": 2.5})") << false << false << false << qint64(0) << false;
        QTest::newRow("season id padded text") << QByteArray(R"({"watch_season_id": " 5 "})") << false << false << false << qint64(5) << false;
    }

    void postDetailsDefaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasFilmBox);
        QFETCH(bool, filmBoxEmpty);
        QFETCH(bool, hasSeasons);
        QFETCH(qint64, watchSeasonId);
        QFETCH(bool, isSeries);

        const PostDetails d = PostDetails::fromJson(object(json));
        QCOMPARE(d.moviesDlbox().has_value(), hasFilmBox);
        // The column only has meaning when a box exists, and dereferencing an empty optional is
        // undefined behaviour.
        if (hasFilmBox)
            QCOMPARE(d.moviesDlbox()->isEmpty(), filmBoxEmpty);
        QCOMPARE(d.seriesDlbox().has_value(), hasSeasons);
        QCOMPARE(d.watchSeasonId(), watchSeasonId);
        QCOMPARE(d.isSeries(), isSeries);
    }

    // Lists the fields of a title's details that must have exactly the right kind, at any depth.
    void postDetailsWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("namedKey");

        // The score of the title itself must be text, although the related cards inside the same
        // object may carry a number.
        QTest::newRow("imdb rate as number") << QByteArray(R"({"imdb_rate": 7.5})") << "imdb_rate";
        QTest::newRow("time as text") << QByteArray(R"({"time": "5400"})") << "time";
        QTest::newRow("user rate as number") << QByteArray(R"({"user_rate": 1})") << "user_rate";
        QTest::newRow("film box as list") << QByteArray(R"({"movies_dlbox": []})") << "movies_dlbox";
        QTest::newRow("seasons as object") << QByteArray(R"({"series_dlbox": {}})") << "series_dlbox";
        // The link lies several levels down, below the season, its items and an episode group, yet
        // the message must name `link` itself.
        QTest::newRow("episode link as number") << QByteArray(R"({"series_dlbox": [{"items": {"native": [{"episodes": [{"link": 1}]}]}}]})") << "link";
        QTest::newRow("like info as number") << QByteArray(R"({"like_info": 3})") << "like_info";
        QTest::newRow("agent id as text") << QByteArray(R"({"agents": [{"id": "7"}]})") << "id";
        QTest::newRow("trailer as number") << QByteArray(R"({"trailer": 5})") << "trailer";
        QTest::newRow("message as object") << QByteArray(R"({"message": {}})") << "message";
        QTest::newRow("free flag as text") << QByteArray(R"({"is_free": "yes"})") << "is_free";
        QTest::newRow("country as number") << QByteArray(R"({"countries": [1]})") << "countries[0]";
        QTest::newRow("network name as number") << QByteArray(R"({"networks": [{"name": 2}]})") << "name";
        QTest::newRow("play days as object") << QByteArray(R"({"play_days": {}})") << "play_days";
        // Cards nested in a collection keep the strict id rule of the plain card reader, so one
        // bad card fails the whole title.
        QTest::newRow("collection card id as text") << QByteArray(R"({"collection_posts": [{"id": "x"}]})") << "id";
    }

    void postDetailsWrongKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, namedKey);
        const auto state = throughEnvelope<PostDetails>(json, &json::objectResult<PostDetails>);
        QVERIFY(state.isError());
        QVERIFY2(namesKey(state.message(), namedKey), qPrintable(state.message()));
    }

    // The `with...` methods return a changed copy and leave the object they are called on
    // untouched, so a caller has to keep the result.
    void postDetailsChangedByTheTitlePage()
    {
        const PostDetails d = PostDetails::fromJson(object(R"({"id": 1, "is_in_watchlist": false})"));
        // A vote replaces the like counts and the user's own rating together, so the two cannot
        // drift apart.
        const PostDetails voted = d.withVote(LikeInfo::fromJson(object(R"({"likes": 4})")), u"dislike"_qs);
        QCOMPARE(voted.likeInfo()->likes(), 4);
        QCOMPARE(voted.userRate(), std::optional<QString>(u"dislike"_qs));
        QVERIFY(!d.likeInfo()); // the original is a value of its own
        QVERIFY(d.withInWatchlist(true).isInWatchlist());
        // The two numbers are the season id and then the episode id. They have the same type, so
        // swapping them would compile; the different values 2 and 5 catch that.
        const PostDetails watched = d.withWatchStatus(u"watched"_qs, 2, 5);
        QCOMPARE(watched.watchStatus(), u"watched"_qs);
        QCOMPARE(watched.watchSeasonId(), 2);
        QCOMPARE(watched.watchEpisodeId(), 5);
    }

    // As in the other tables, a null `error` means the page must be read. The remaining columns
    // then describe its first comment.
    void comments_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("parentId");
        QTest::addColumn<bool>("hasSpoil");
        QTest::addColumn<qint64>("likes");

        // Ids arrive as text and come out as numbers: "12" gives 12. The following rows show that
        // a JSON number or unreadable text is an error here, not a 0.
        QTest::newRow("full") << QByteArray(R"([{"id": "12", "parent_id": "3", "hasSpoil": true, "like_info": {"likes": 2}, "avatar": "a.png", "converted_created_at": "۲ روز پیش"}])")
                              << QString() << qint64(12) << qint64(3) << true << qint64(2);
        QTest::newRow("defaults") << QByteArray(R"([{"like_info": null}])") << QString() << qint64(0) << qint64(0) << false << qint64(0);
        // The first comment is valid and the second is not; the page fails as a whole instead of
        // giving the one good comment.
        QTest::newRow("id as number fails the page") << QByteArray(R"([{"id": "1"}, {"id": 12}])") << "id" << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("id not a number fails") << QByteArray(R"([{"id": "x1"}])") << "id" << qint64(0) << qint64(0) << false << qint64(0);
        // Only the camel-case `hasSpoil` is read. The wrong kind under `has_spoil` causes no error
        // because the key is ignored.
        QTest::newRow("snake case spoil flag is not read") << QByteArray(R"([{"has_spoil": "yes"}])") << QString() << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("spoil flag as text fails") << QByteArray(R"([{"hasSpoil": "true"}])") << "hasSpoil" << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("avatar as number fails") << QByteArray(R"([{"avatar": 3}])") << "avatar" << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("like count as text fails") << QByteArray(R"([{"like_info": {"likes": "2"}}])") << "likes" << qint64(0) << qint64(0) << false << qint64(0);
    }

    void comments()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, error);
        const auto state = throughEnvelope<QList<Comment>>(page, &json::objectListResult<Comment>);
        // A failed page has no comment to look at, so the row ends inside this branch.
        if (!error.isNull()) {
            QVERIFY(state.isError());
            QVERIFY2(namesKey(state.message(), error), qPrintable(state.message()));
            return;
        }
        QVERIFY2(state.isSuccess(), qPrintable(state.message()));
        const Comment &c = state.data()->first();
        QTEST(c.id(), "id");
        QTEST(c.parentId(), "parentId");
        QTEST(c.hasSpoil(), "hasSpoil");
        QTEST(c.likeInfo().likes(), "likes");
    }

    // The watch percentage is read leniently: numbers and numeric text are used, and anything else
    // gives 0 without an error.
    void playStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("watchPercentage");
        QTest::addColumn<QString>("remainingTime");

        QTest::newRow("percentage as text") << QByteArray(R"({"watch_percentage": "42.5", "remaining_time": "۲۰ دقیقه"})") << 42.5 << "۲۰ دقیقه";
        QTest::newRow("percentage not a number") << QByteArray(R"({"watch_percentage": "abc"})") << 0.0 << "";
        // A numeric remaining time is converted to text, so 12 gives "12".
        QTest::newRow("percentage integer") << QByteArray(R"({"watch_percentage": 30, "remaining_time": 12})") << 30.0 << "12";
        QTest::newRow("percentage boolean") << QByteArray(R"({"watch_percentage": true})") << 0.0 << "";
        QTest::newRow("percentage list") << QByteArray(R"({"watch_percentage": [5]})") << 0.0 << "";
        // Neither the text in `current_time` nor the object in `duration` makes the reading fail.
        QTest::newRow("percentage absent, times of any kind") << QByteArray(R"({"current_time": "x", "duration": {}})") << 0.0 << "";
    }

    void playStatus()
    {
        QFETCH(QByteArray, json);
        const PlayStatus s = PlayStatus::fromJson(object(json));
        QTEST(s.watchPercentage(), "watchPercentage");
        QTEST(s.remainingTime(), "remainingTime");
    }

    // The leniency for progress values does not extend to the card held in the same object: an id
    // given as text still throws.
    void playStatusCardIsStrict()
    {
        const QString error = readError([] { PlayStatus::fromJson(object(R"({"id": "3"})")); });
        QVERIFY2(error.contains(u"«id»"), qPrintable(error));
        // The card reader of play statuses accepts a numeric score.
        QCOMPARE(PlayStatus::fromJson(object(R"({"id": 3, "imdb_rate": 6})")).post().imdbRate(), u"6"_qs);
    }

    // The limit is an upper bound: with 4 the result has just three labels, because no more of the
    // ids can be resolved, and 0 gives an empty list.
    void genreLabels_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("card") << 2 << QStringList{u"اکشن"_qs, u"درام"_qs};
        QTest::newRow("title page") << 4 << QStringList{u"اکشن"_qs, u"درام"_qs, u"جنایی"_qs};
        QTest::newRow("none") << 0 << QStringList{};
    }

    void genreLabels()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, labels);
        // Id 5 appears twice with different names, and the expected label is that of the first
        // entry.
        const QList<Genre> genres = json::objectListValue<Genre>(
            parse(R"([{"id": 1, "name": "درام"}, {"id": 2, "name": ""}, {"id": 3, "name": "اکشن"}, {"id": 5, "name": "جنایی"}, {"id": 5, "name": "دیگر"}])"));
        // 9 is unknown and 2 has no name: both are skipped without using up a place.
        QCOMPARE(::genreLabels({3, 9, 2, 1, 5}, genres, limit), labels);
    }

    // Checks that the list model exposes record properties as named roles and works on the
    // caller's list without duplicating it.
    void listModelSharesTheRecords()
    {
        const QList<Post> posts = json::objectListValue<Post>(parse(R"([{"id": 1, "fa_title": "الف", "years": [2001]}, {"id": 2}])"));
        GadgetListModel<Post> model(posts);
        QCOMPARE(model.rowCount(), 2);
        const auto roles = model.roleNames();
        // The role table maps numbers to names, so this is a search by value. It gives 0 when the
        // name is not found, which is why both results must be above 0.
        const int faTitle = roles.key("faTitle");
        const int releaseYear = roles.key("releaseYear");
        QVERIFY(faTitle > 0 && releaseYear > 0);
        QCOMPARE(model.data(model.index(0), faTitle).toString(), u"الف"_qs);
        QCOMPARE(model.data(model.index(0), releaseYear).toString(), u"2001"_qs);
        // This role hands out the whole record inside a QVariant, where the named roles give one
        // property each.
        QCOMPARE(model.data(model.index(1), GadgetListModel<Post>::RecordRole).value<Post>().id(), 2);
        // With two rows, `index(2)` is past the end, and the model must answer with an invalid
        // QVariant instead of reaching into the list.
        QVERIFY(!model.data(model.index(2), faTitle).isValid());
        // Equal data pointers prove that the implicitly shared list was not detached.
        // `constData()` matters here, because the non-const access functions could detach it and
        // spoil the comparison.
        QVERIFY(model.items().constData() == posts.constData()); // shared, not copied
    }
};

QTEST_GUILESS_MAIN(TstCatalogueRecords)
#include "tst_catalogue_records.moc"
