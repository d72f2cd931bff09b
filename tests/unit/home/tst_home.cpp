// The home page's state: which sections make rows (empty sliders and strips, genres, notices and
// unknown kinds take none) and the rebuild when TempDb.homeSections is replaced; the slide summary and
// the banner's texts; the listing of "view all" in both forms; the slide panel and poster
// formulas; and the slider's moves: positions that loop, arrows, dots, drags and the automatic
// play held by a press or a manual move.

#include "data/local/temp_db.h"
#include "home/home_screen_controller.h"
#include "home/home_slider.h"
#include "home/home_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Malformed text gives an empty object, not an error, so a typo in a literal shows up later as
// default values in the test that used it.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QList<HomeSection> sections(const QByteArray &json)
{
    return HomeSection::createFromJson(QJsonDocument::fromJson(json).array());
}

// Keeps the model's order, so comparing the result checks both which sections got a row and where
// they stand.
QStringList kinds(const HomeSectionsModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.kindAt(i);
    return out;
}

// Makes posts with ids 1 to n and titles T0 to T(n-1), and takes them through the section parser
// so they are built as parsed slides are. first() needs a section to be there, so n should be at
// least 1.
QList<SliderPost> slides(int n)
{
    QJsonArray posts;
    for (int i = 0; i < n; ++i)
        posts.append(QJsonObject{{"id", i + 1}, {"title", QStringLiteral("T%1").arg(i)}, {"time", ""}, {"summary", ""}});
    const auto list = HomeSection::createFromJson(QJsonArray{QJsonObject{{"type", "slider"}, {"posts", posts}}});
    return list.first().slider()->posts();
}

// The argument is a fragment of object members without braces, pasted behind a trailing comma. It
// must not be empty, or the comma would be left before the brace and the text would no longer
// parse. The one post keeps the strip from being an empty one. The section is returned by value
// because the parsed list is gone when the function returns.
ListSection listSection(const char *json)
{
    const QByteArray text = QByteArray(R"([{"type": "list", "name": "فهرست", "posts": [{"id": 1}], )") + json + "}]";
    return *sections(text).first().list();
}

// Seven sections of which three should make rows: the strip with two posts, the single post and
// the slider. The slider stands last here and is still expected in row 0, so a test that reads
// rows by number must not count positions in this text.
const QByteArray kHome = R"([
  {"type": "list", "name": "جدیدترین فیلم‌ها", "posts": [{"id": 1}, {"id": 2}], "post_type": ["movies"]},
  {"type": "list", "name": "خالی", "posts": []},
  {"type": "genres", "name": "ژانرها"},
  {"type": "single", "post": {"id": 9, "title": "Heat"}},
  {"type": "banner_ad", "image": "x.jpg"},
  {"type": "app_notices", "app_notices": [{"content": "c", "special_text": "s"}]},
  {"type": "slider", "posts": [{"id": 5, "title": "Dune", "time": "", "summary": ""}]}
])";

} // namespace

// The slider tests play the part of the view. moveRequested gives them a target position and a
// duration, setPosition() reports the progress of that move and moveFinished() its arrival. No
// animation runs, so a test decides how far a move has come when it looks at the state.
class TestHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // TempDb is static and outlives a test. Qt Test calls this after each test function and each
    // data row, so a home list set by one does not become the starting state of the next.
    void cleanup() { TempDb::resetForTesting(); }

    void rowsOfTheHomeList()
    {
        // The list is in place before the controller exists, so these rows come from its
        // construction. rebuiltWhenTheHomeListIsReplaced() covers the other order.
        TempDb::homeSections().setValue(sections(kHome));
        HomeScreenController home;
        // Slider first (the list's own order), then the banner and the strip with posts.
        QCOMPARE(kinds(*home.sections()), (QStringList{"slider", "list", "single"}));
        // Row 1 is the strip that opens kHome: the slider went ahead of it and the empty strip
        // took no row.
        const QModelIndex strip = home.sections()->index(1);
        QCOMPARE(strip.data(HomeSectionsModel::NameRole).toString(), QStringLiteral("جدیدترین فیلم‌ها"));
        // The role hands the posts over as a plain QObject pointer. The cast gives null for
        // another type, and the check after it stops the test before the pointer is used.
        auto *posts = qobject_cast<QAbstractItemModel *>(strip.data(HomeSectionsModel::PostsRole).value<QObject *>());
        QVERIFY(posts);
        QCOMPARE(posts->rowCount(), 2);
        auto *slider = qobject_cast<HomeSliderController *>(home.sections()->index(0).data(HomeSectionsModel::SliderRole).value<QObject *>());
        QVERIFY(slider);
        QCOMPARE(slider->count(), 1);
        const QVariantMap banner = home.sections()->index(2).data(HomeSectionsModel::BannerRole).toMap();
        QCOMPARE(banner.value("title").toString(), QStringLiteral("Heat"));
        QCOMPARE(banner.value("post").value<Post>().id(), 9);
    }

    void emptyAndUnknownSectionsTakeNoRow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("nothing") << QByteArray("[]");
        QTest::newRow("genres and notices only")
            << QByteArray(R"([{"type": "genres"}, {"type": "app_notices", "app_notices": []}])");
        // The strip has no "posts" member at all, which must count the same as an empty array.
        QTest::newRow("empty slider and strips") << QByteArray(R"([{"type": "slider", "posts": []}, {"type": "list", "name": "x"}])");
        // The "ad" section does carry a post, so it is the unknown kind that keeps it out and not
        // a lack of content.
        QTest::newRow("unknown kinds") << QByteArray(R"([{"type": "countdown"}, {"type": "ad", "posts": [{"id": 1}]}])");
    }
    void emptyAndUnknownSectionsTakeNoRow()
    {
        QFETCH(QByteArray, json);
        TempDb::homeSections().setValue(sections(json));
        HomeScreenController home;
        QCOMPARE(home.sections()->rowCount(), 0);
    }

    // A new home list rebuilds the page; the old rows' objects go once the view let go of them.
    void rebuiltWhenTheHomeListIsReplaced()
    {
        // Created while the list is still empty, so the rows seen later can come just from the
        // controller reacting to the change in TempDb.
        HomeScreenController home;
        QCOMPARE(home.sections()->rowCount(), 0);
        QSignalSpy reset(home.sections(), &QAbstractItemModel::modelReset);
        TempDb::homeSections().setValue(sections(kHome));
        // The replacement arrives as a single model reset, not as one signal per row.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(home.sections()->rowCount(), 3);
        // QPointer turns null when its object is destroyed, which lets the test watch the old
        // slider without owning it.
        QPointer<QObject> oldSlider = home.sections()->index(0).data(HomeSectionsModel::SliderRole).value<QObject *>();
        TempDb::homeSections().setValue(sections(R"([{"type": "single", "post": {"id": 1}}])"));
        QCOMPARE(kinds(*home.sections()), QStringList{"single"});
        // The old slider may outlive the replacement for a while, so this keeps the event loop
        // running until it is deleted or the wait times out. A plain QVERIFY could look too early.
        QTRY_VERIFY(oldSlider.isNull());
    }

    // Titles open the title page; "view all" opens the strip's listing; nothing else pushes.
    void taps()
    {
        TempDb::homeSections().setValue(sections(kHome));
        HomeScreenController home;
        QSignalSpy push(&home, &HomeScreenController::pushRequested);
        const Post post = Post::fromJson(object(R"({"id": 5})"));
        home.openPost(QVariant::fromValue(post));
        // The argument is a row of the model: 1 is the strip, 0 the slider.
        home.openViewAll(1);
        home.openViewAll(0); // the slider has no listing
        // A variant holding the number 5 is not a Post, even though 5 is the id of the post opened
        // above, so it must push nothing. Two of the four calls are left to count.
        home.openPost(QVariant(5));
        QCOMPARE(push.size(), 2);
        QCOMPARE(push.at(0).at(0).toString(), QStringLiteral("/post-details"));
        QCOMPARE(push.at(0).at(1).value<Post>(), post);
        QCOMPARE(push.at(1).at(0).toString(), QStringLiteral("/taxonomy-posts"));
        // The listing travels inside the signal's variant and is unpacked with fromExtra(), so
        // this covers the round trip and not just what openViewAll() put in.
        const auto args = TaxonomyPostsArgs::fromExtra(push.at(1).at(1));
        QCOMPARE(args.title, QStringLiteral("جدیدترین فیلم‌ها"));
        QCOMPARE(args.postTypes, QStringLiteral("movies"));
    }

    // The taxonomy form needs both a taxonomy and an id above 0, given as a number or as numeric
    // text. If either is missing, the result falls back to the parameter form, with an empty
    // taxonomy and id 0.
    void viewAll_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("taxonomy");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("postTypes");
        // The taxonomy form wins here and drops the post type: "movies" is in the section, yet
        // postTypes is expected to be empty.
        QTest::newRow("taxonomy and id") << QByteArray(R"("taxonomy": "genres", "taxonomy_id": "12", "post_type": ["movies"])") << "genres" << qint64(12) << "";
        QTest::newRow("numeric id") << QByteArray(R"("taxonomy": "actor", "taxonomy_id": 7)") << "actor" << qint64(7) << "";
        QTest::newRow("taxonomy without id") << QByteArray(R"("taxonomy": "genres", "post_type": ["animations"])") << "" << qint64(0) << "animations";
        QTest::newRow("id 0") << QByteArray(R"("taxonomy": "genres", "taxonomy_id": "0", "post_type": ["animations"])") << "" << qint64(0) << "animations";
        QTest::newRow("id not a number") << QByteArray(R"("taxonomy": "genres", "taxonomy_id": "x", "post_type": ["series"])") << "" << qint64(0) << "series";
        QTest::newRow("negative id") << QByteArray(R"("taxonomy": "genres", "taxonomy_id": "-3")") << "" << qint64(0) << "";
        // Several post types become one text joined by commas, without a space.
        QTest::newRow("id without taxonomy") << QByteArray(R"("taxonomy_id": "4", "post_type": ["movies", "series"])") << "" << qint64(0) << "movies,series";
    }
    void viewAll()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, taxonomy);
        QFETCH(qint64, id);
        QFETCH(QString, postTypes);
        const TaxonomyPostsArgs args = home::viewAllArgs(listSection(json.constData()));
        QCOMPARE(args.title, QStringLiteral("فهرست"));
        QCOMPARE(args.taxonomy, taxonomy);
        QCOMPARE(args.id, id);
        QCOMPARE(args.postTypes, postTypes);
        // The sections of the taxonomy rows name neither a status nor an order, so these checks
        // see to it that no default value slips in.
        if (!taxonomy.isEmpty()) {
            QCOMPARE(args.broadcastStatus, QString());
            QCOMPARE(args.orderBy, QString());
        }
    }

    void viewAllParameterForm()
    {
        const TaxonomyPostsArgs args = home::viewAllArgs(listSection(
            R"("post_type": ["movies", "series"], "broadcast_status": ["ongoing", "ended"], "dlbox_type": "dubbed",
               "mini_serial": true, "free": true, "should_dubbed": false, "order_by": "imdb_rate")"));
        // Comparing the whole structure also covers the fields not set here. Flags that are true
        // become "on", while "should_dubbed": false has to leave dubbed as it is in a fresh
        // object.
        TaxonomyPostsArgs expected;
        expected.title = QStringLiteral("فهرست");
        expected.postTypes = QStringLiteral("movies,series");
        expected.broadcastStatus = QStringLiteral("ongoing,ended");
        expected.dlboxType = QStringLiteral("dubbed");
        expected.miniSerial = QStringLiteral("on");
        expected.free = QStringLiteral("on");
        expected.orderBy = QStringLiteral("imdb_rate");
        QVERIFY(args == expected);
    }

    // The Latin title leads and the Persian one comes second. Without a Latin title the Persian
    // one moves up and the second line stays empty, so it is not shown twice. The meta items keep
    // a fixed order of rating, year, time and tags, and a blank value adds no item. The dubbed tag
    // needs has_dubbed, while the subtitle tag is expected in all three rows.
    void slideTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mainTitle");
        QTest::addColumn<QString>("secondTitle");
        QTest::addColumn<QStringList>("meta");
        QTest::newRow("everything")
            << QByteArray(R"({"title": "Dune", "fa_title": "تلماسه", "imdb_rate": "8.1", "years": [2021], "has_dubbed": true, "time": "155 دقیقه", "summary": "s"})")
            << "Dune" << "تلماسه" << QStringList{"rating:8.1 /10", "text:2021", "text:155 دقیقه", "tag:زیرنویس فارسی", "tag:دوبله فارسی"};
        QTest::newRow("Persian title only")
            << QByteArray(R"({"title": "", "fa_title": "تلماسه", "time": "", "summary": ""})")
            << "تلماسه" << "" << QStringList{"tag:زیرنویس فارسی"};
        QTest::newRow("Latin title only, no year")
            << QByteArray(R"({"title": "Dune", "years": [], "imdb_rate": "", "time": "", "summary": ""})")
            << "Dune" << "" << QStringList{"tag:زیرنویس فارسی"};
    }
    void slideTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mainTitle);
        QFETCH(QString, secondTitle);
        QFETCH(QStringList, meta);
        const auto list = HomeSection::createFromJson(QJsonArray{QJsonObject{{"type", "slider"}, {"posts", QJsonArray{object(json.constData())}}}});
        const home::SlideTexts t = home::slideTexts(list.first().slider()->posts().first(), {});
        QCOMPARE(t.mainTitle, mainTitle);
        QCOMPARE(t.secondTitle, secondTitle);
        QStringList shown;
        // Each item is flattened to "kind:text", for example "rating:8.1 /10", so one list
        // comparison covers the kinds, the texts and their order.
        for (const auto &item : t.meta) {
            const char *kind = item.kind == home::MetaItem::Kind::rating ? "rating" : item.kind == home::MetaItem::Kind::tag ? "tag" : "text";
            shown << QString::fromLatin1(kind) + u':' + item.text;
        }
        QCOMPARE(shown, meta);
    }

    void slideGenresPicturesAndSummary()
    {
        // Five genres are known, with ids 1 to 5. The slide asks for 9, 1, 2, 3 and 4: 9 has no
        // match and must not use up one of the three places, so g1, g2 and g3 remain and 4 is cut
        // off.
        QList<Genre> genres;
        for (int i = 1; i <= 5; ++i)
            genres.append(Genre::fromJson(QJsonObject{{"id", i}, {"name", QStringLiteral("g%1").arg(i)}}));
        const auto list = HomeSection::createFromJson(QJsonArray{QJsonObject{
            {"type", "slider"},
            {"posts", QJsonArray{object(R"({"genres_id": [9, 1, 2, 3, 4], "thumbnail": "p.jpg", "bg_thumbnail": "", "summary": "the slide summary", "fa_plot_movie": "x", "time": ""})")}}}});
        const home::SlideTexts t = home::slideTexts(list.first().slider()->posts().first(), genres);
        QCOMPARE(t.genres, (QStringList{"g1", "g2", "g3"}));
        // bg_thumbnail is empty, so the picture falls back to the thumbnail and equals the poster.
        QCOMPARE(t.picture, QStringLiteral("p.jpg"));
        QCOMPARE(t.poster, QStringLiteral("p.jpg"));
        // A slide prefers its own summary to fa_plot_movie. The banner does the reverse, as the
        // first row of bannerTexts_data() shows.
        QCOMPARE(t.summary, QStringLiteral("the slide summary"));
    }

    // The title is the first non-empty one of title, title_movie and fa_title, in that order. The
    // summary is fa_plot_movie if there is one, otherwise summary. With nothing given both stay
    // empty.
    void bannerTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::newRow("post title, Persian plot")
            << QByteArray(R"({"post": {"title": "Heat", "fa_title": "مخمصه", "summary": "s", "title_movie": "Heat 1995", "fa_plot_movie": "p"}})")
            << "Heat" << "p";
        QTest::newRow("title of the banner")
            << QByteArray(R"({"post": {"title": "", "fa_title": "مخمصه", "summary": "s", "title_movie": "Heat 1995"}})")
            << "Heat 1995" << "s";
        QTest::newRow("Persian title last") << QByteArray(R"({"post": {"fa_title": "مخمصه"}})") << "مخمصه" << "";
        QTest::newRow("no title") << QByteArray(R"({"post": {}})") << "" << "";
    }
    void bannerTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        // The rows hold just the post. The type is added here because the parser needs it to make
        // a single section, which single() is then read from.
        QJsonObject single = object(json.constData());
        single.insert("type", "single");
        const auto list = HomeSection::createFromJson(QJsonArray{single});
        const home::BannerTexts t = home::bannerTexts(list.first().single()->post(), {});
        QCOMPARE(t.title, title);
        QCOMPARE(t.summary, summary);
    }

    // Expected poster sizes are written as formulas so the binding limit stays visible. In the
    // first row 92 % of 460 gives a height of 423.2, and 44/67 of that is a width of about 277.9,
    // under the 308 limit. The radius shrinks with the width: 32 * 277.9 / 308 is about 28.9.
    void slideLayout_data()
    {
        QTest::addColumn<double>("slideWidth");
        QTest::addColumn<double>("panelHeight");
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("summaryLines");
        QTest::addColumn<bool>("poster");
        QTest::addColumn<double>("posterWidth");
        QTest::addColumn<double>("posterHeight");
        QTest::addColumn<double>("radius");
        // 55 % reaches 628: the panel is 55 % wide; the poster's height binds (92 % of 460).
        QTest::newRow("wide") << 1200.0 << 460.0 << 660.0 << false << 3 << true << 423.2 * 44 / 67 << 423.2 << 32 * (423.2 * 44 / 67) / 308;
        // 55 % short of 628: the width less 160, wider than the panel above.
        QTest::newRow("just under 55 %") << 1000.0 << 460.0 << 840.0 << false << 3 << true << 423.2 * 44 / 67 << 423.2 << 32 * (423.2 * 44 / 67) / 308;
        // The width binds: 308 wide, 469 high fits under 92 % of 600.
        QTest::newRow("tall panel") << 1200.0 << 600.0 << 660.0 << false << 3 << true << 308.0 << 469.0 << 32.0;
        // 55 % of 700 is 385, short of 628, so the panel is 700 - 160 = 540 wide. That is still
        // not compact, whereas 480 in the next row is. The low height alone brings the summary
        // down to two lines.
        QTest::newRow("low panel, two lines") << 700.0 << 300.0 << 540.0 << false << 2 << true << 276.0 * 44 / 67 << 276.0 << 32 * (276.0 * 44 / 67) / 308;
        // Compact: 42 % of 480, then the height bound 460 − 196.
        QTest::newRow("compact") << 640.0 << 460.0 << 480.0 << true << 2 << true << 264.0 * 44 / 67 << 264.0 << 32 * (264.0 * 44 / 67) / 308;
        // Compact with a height bound under 80: no poster.
        QTest::newRow("compact, no room") << 640.0 << 270.0 << 480.0 << true << 2 << false << 0.0 << 0.0 << 0.0;
        // Compact and narrow: 100 wide (the lower clamp), radius at its lower clamp 16.
        QTest::newRow("compact, narrow") << 400.0 << 460.0 << 240.0 << true << 2 << true << 100.8 << 100.8 * 67 / 44 << 16.0;
        // Beside the text, a height bound that leaves it under 100 wide: no poster.
        QTest::newRow("too low for a poster") << 800.0 << 100.0 << 640.0 << false << 2 << false << 0.0 << 0.0 << 0.0;
    }
    void slideLayout()
    {
        QFETCH(double, slideWidth);
        QFETCH(double, panelHeight);
        QFETCH(double, panelWidth);
        QFETCH(bool, compact);
        QFETCH(int, summaryLines);
        QFETCH(bool, poster);
        QFETCH(double, posterWidth);
        QFETCH(double, posterHeight);
        QFETCH(double, radius);
        const home::SlideLayout l = home::slideLayout(slideWidth, panelHeight);
        QCOMPARE(l.panelWidth, panelWidth);
        QCOMPARE(l.compact, compact);
        // Has no column of its own, since the title's scale follows from compact alone.
        QCOMPARE(l.titleScale, compact ? 0.82 : 1.0);
        QCOMPARE(l.summaryLines, summaryLines);
        QCOMPARE(l.posterVisible, poster);
        // The sizes are products of fractions, so they are compared within a hundredth; on failure
        // the message prints the value that was computed.
        QVERIFY2(qAbs(l.posterWidth - posterWidth) < 0.01, qPrintable(QString::number(l.posterWidth)));
        QVERIFY2(qAbs(l.posterHeight - posterHeight) < 0.01, qPrintable(QString::number(l.posterHeight)));
        QVERIFY2(qAbs(l.posterRadius - radius) < 0.01, qPrintable(QString::number(l.posterRadius)));
        // A hidden poster has width and height 0, and dividing them would give NaN, so the 44:67
        // shape is checked just for a visible one.
        if (poster)
            QVERIFY(qAbs(l.posterWidth / l.posterHeight - 44.0 / 67.0) < 1e-9);
    }

    void fitScale()
    {
        // The result is the second argument over the first, capped at 1: 200 / 100 stays at 1 and
        // does not enlarge, 200 / 400 gives 0.5. A first argument of 0 gives 1 where a plain
        // division would have no usable result.
        QCOMPARE(home::fitScale(100, 200), 1.0);
        QCOMPARE(home::fitScale(400, 200), 0.5);
        QCOMPARE(home::fitScale(0, 10), 1.0);
    }

    // The offset is the position minus the slide, wrapped round the count to the nearest side; a
    // negative one lies to the left. For 12.2 and slide 2 of 5 that is 10.2, less two rounds, so
    // 0.2. The current index is the rounded position, wrapped the same way: -0.6 rounds to -1,
    // which is slide 4.
    void positions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("slide");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("current");
        QTest::newRow("on the slide") << 5 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("next waits on the left") << 5 << 0.0 << 1 << -1.0 << 0;
        QTest::newRow("last is the previous, on the right") << 5 << 0.0 << 4 << 1.0 << 0;
        // Position 4.5 lies midway between slides 4 and 0, which stand half a width to either
        // side. The tie rounds up to 5, so slide 0 already counts as current.
        QTest::newRow("half way from last to first") << 5 << 4.5 << 0 << -0.5 << 0;
        QTest::newRow("half way, the last") << 5 << 4.5 << 4 << 0.5 << 0;
        QTest::newRow("looped forward") << 5 << 12.2 << 2 << 0.2 << 2;
        QTest::newRow("looped backward") << 5 << -0.6 << 4 << 0.4 << 4;
        QTest::newRow("two slides, moving back") << 2 << -0.3 << 1 << 0.7 << 0;
        // With two slides the other one is both next and previous, at a distance of 1 either way.
        // The tie goes to -1, so it waits where the next slide is expected.
        QTest::newRow("two slides, the other waits left") << 2 << 0.0 << 1 << -1.0 << 0;
    }
    void positions()
    {
        QFETCH(int, count);
        QFETCH(double, position);
        QFETCH(int, slide);
        QFETCH(double, offset);
        QFETCH(int, current);
        // The wrapped difference is not exact in floating point (12.2 - 10 is not quite 0.2),
        // hence the tolerance.
        QVERIFY(qAbs(HomeSliderController::offsetOf(slide, position, count) - offset) < 1e-9);
        QCOMPARE(HomeSliderController::indexAt(position, count), current);
    }

    // One slide: no loop, no automatic play, no moves.
    void singleSlideStands()
    {
        HomeSliderController slider(slides(1), {});
        QSignalSpy moves(&slider, &HomeSliderController::moveRequested);
        QVERIFY(!slider.loops());
        QVERIFY(!slider.autoPlaying());
        slider.next();
        slider.previous();
        // The same drag of 300 over 1000 moves on by one slide in drags(), so it is the single
        // slide that stops it here and not a short distance.
        slider.dragBy(300, 1000);
        slider.dragEnded();
        // Even a position reported from outside is ignored: it has to stay at 0.
        slider.setPosition(0.5);
        QCOMPARE(moves.size(), 0);
        QCOMPARE(slider.position(), 0.0);
        QVERIFY(!slider.autoPlaying());
    }

    void automaticPlay()
    {
        HomeSliderController slider(slides(3), {});
        QSignalSpy moves(&slider, &HomeSliderController::moveRequested);
        QSignalSpy index(&slider, &HomeSliderController::currentIndexChanged);
        QVERIFY(slider.autoPlaying());
        // The timer's settings are checked on their own, because the test emits timeout by hand
        // further down and does not wait five seconds for it.
        QCOMPARE(slider.autoPlayTimer().interval(), 5000);
        QVERIFY(!slider.autoPlayTimer().isSingleShot());

        // Every period: the next slide in 700 ms; the period goes on through the move.
        Q_EMIT const_cast<QTimer &>(slider.autoPlayTimer()).timeout({});
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).at(0).toDouble(), 1.0);
        QCOMPARE(moves.at(0).at(1).toInt(), 700);
        // The view reports a move in progress. The index follows the rounded position, so it
        // changes past the middle, before the slide arrives, and signals once for the whole move.
        slider.setPosition(0.7);
        QCOMPARE(slider.currentIndex(), 1);
        QCOMPARE(index.size(), 1);
        slider.setPosition(1.0);
        slider.moveFinished();
        QVERIFY(slider.autoPlaying());

        // A press holds it until the release.
        slider.pressed();
        QVERIFY(!slider.autoPlaying());
        slider.released();
        QVERIFY(slider.autoPlaying());
    }

    // Hidden (its page covered, or scrolled away), the slider does not play; a move under way
    // arrives at once, so nothing waits for a view that is gone.
    void hiddenSliderStands()
    {
        HomeSliderController slider(slides(3), {});
        QSignalSpy moves(&slider, &HomeSliderController::moveRequested);
        slider.next();
        // No position was reported after next(), so the slider is still at 0 with a move to 1
        // pending. Hiding it must finish that move by itself, since no moveFinished() will come.
        slider.setShown(false);
        QVERIFY(!slider.autoPlaying());
        QCOMPARE(slider.position(), 1.0);
        QCOMPARE(slider.currentIndex(), 1);
        slider.setShown(true);
        QVERIFY(slider.autoPlaying());
        slider.next();
        QCOMPARE(moves.last().at(0).toDouble(), 2.0);
    }

    void manualMoves()
    {
        HomeSliderController slider(slides(4), {});
        QSignalSpy moves(&slider, &HomeSliderController::moveRequested);
        // The left arrow: the next slide in 400 ms; automatic play waits for the arrival.
        slider.next();
        QCOMPARE(moves.last().at(0).toDouble(), 1.0);
        QCOMPARE(moves.last().at(1).toInt(), 400);
        QVERIFY(!slider.autoPlaying());
        // A second click before the first arrives goes one further.
        slider.next();
        // The position is still 0 here, as no progress was reported. The second click therefore
        // counts on from the pending target 1, not from the position, which would give 1 again.
        QCOMPARE(moves.last().at(0).toDouble(), 2.0);
        slider.setPosition(2.0);
        // A release meanwhile does not restart it.
        slider.pressed();
        slider.released();
        // A press and a manual move hold the automatic play separately: the release lifts the
        // first hold, and moveFinished() is needed to lift the second.
        QVERIFY(!slider.autoPlaying());
        slider.moveFinished();
        QVERIFY(slider.autoPlaying());
        QCOMPARE(slider.currentIndex(), 2);

        // The right arrow from slide 0 loops back to the last.
        slider.setPosition(4.0);
        // Position 4 of four slides is slide 0 after one full round. Positions are not reduced to
        // the range of the slides, so previous() asks for 3, one step back, and the view does not
        // run through the whole strip.
        QCOMPARE(slider.currentIndex(), 0);
        slider.previous();
        QCOMPARE(moves.last().at(0).toDouble(), 3.0);
        slider.setPosition(3.0);
        slider.moveFinished();
        QCOMPARE(slider.currentIndex(), 3);

        // A dot: straight to that slide; the current slide's dot moves nothing.
        slider.goTo(1);
        // The target is the slide's own number, 1, and not 5, which would show the same slide one
        // round later.
        QCOMPARE(moves.last().at(0).toDouble(), 1.0);
        slider.setPosition(1.0);
        slider.moveFinished();
        const int before = int(moves.size());
        slider.goTo(1);
        // There are four slides, so 7 names none of them and must be ignored like the current one.
        slider.goTo(7);
        QCOMPARE(moves.size(), before);
    }

    // The release decides by the share of the width that was dragged: 0.15 springs back, while 0.3
    // is enough for the neighbour although it is nearer to where it began. Further drags pass
    // several slides: 1.8 ends at 2. A drag to the right raises the position, because the next
    // slide waits on the left.
    void drags_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("target");
        QTest::newRow("short: back") << 150.0 << 0.0;
        QTest::newRow("to the right: next") << 300.0 << 1.0;
        QTest::newRow("to the left: previous") << -300.0 << -1.0;
        QTest::newRow("two slides") << 1800.0 << 2.0;
    }
    void drags()
    {
        QFETCH(double, dx);
        QFETCH(double, target);
        HomeSliderController slider(slides(4), {});
        QSignalSpy moves(&slider, &HomeSliderController::moveRequested);
        slider.pressed();
        slider.dragBy(dx / 2, 1000);
        // The distance counts from the press and not from the previous call. With dx at 300 the
        // position goes to 0.15 and then 0.3; adding the two would give 0.45.
        slider.dragBy(dx, 1000);
        QCOMPARE(slider.position(), dx / 1000);
        QVERIFY(!slider.autoPlaying());
        slider.dragEnded();
        // The release follows the end of the drag and must neither ask for a second move nor
        // restart the play, which waits for moveFinished().
        slider.released();
        // A short drag asks for a move as well, back to 0, since the view has to return from where
        // it was dragged.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).at(0).toDouble(), target);
        QCOMPARE(moves.at(0).at(1).toInt(), 400);
        QVERIFY(!slider.autoPlaying());
        slider.setPosition(target);
        slider.moveFinished();
        QVERIFY(slider.autoPlaying());
    }
};

QTEST_GUILESS_MAIN(TestHome)
#include "tst_home.moc"
