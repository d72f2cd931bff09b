// The stream choosers: which version types and qualities they offer, what each card holds after
// filtering, the quality preference at open, season navigation, the watched marks read from a real
// history file, and the PlayerArgs the overlay closes with.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "navigation/router_model.h"
#include "player/player_args.h"
#include "repository/video_repository.h"
#include "stream_choice/stream_choice_controller.h"
#include "stream_choice/stream_choice_rules.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace stream_choice;

namespace {

// Malformed JSON yields an empty object instead of an error, so a typo in a fixture shows up as
// missing data in the test that uses it.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A film whose subtitled files are 1080, 720 and 480, with one dubbed 720 file, a screen copy and
// a native 1080 file.
MovieDownloadBox filmBox()
{
    // The gaps are deliberate. The blank main quality exercises the fallback to the quality text,
    // the empty native link gives a file that cannot be played, and the empty encoder changes the
    // entry lines. Positions in these arrays are what the tests pass to filmArgs.
    return MovieDownloadBox::fromJson(object(R"({
        "subtitle": [{"quality": "1080p", "main_quality": "1080", "encoder": "PSA", "size": "2.1 GB", "link": "s0"},
                     {"quality": "720p", "main_quality": "720", "encoder": "", "size": "1.1 GB", "link": "s1",
                      "subtitle_types": "چسبیده"},
                     {"quality": "480p", "main_quality": "480", "link": "s2"}],
        "dubbed": [{"quality": "720p", "main_quality": "720", "link": "d0", "subtitle_types": "دوبله گلوری"}],
        "screen": [{"quality": "CAM", "main_quality": " ", "link": "c0"}],
        "native": [{"quality": "1080p", "main_quality": "1080", "link": ""}]})"));
}

// Season 1: subtitled 1080 (episodes 1-6) and 720 (episodes 1-7), dubbed 720 (1-2).
// Season 2: native only, 480.
QList<Season> seriesSeasons()
{
    // Episode 7 exists only in the lower quality, which is what makes merged and single groups
    // distinguishable by their count: 7 against 6.
    QString oneToSix, oneToSeven;
    for (int i = 1; i <= 7; ++i) {
        // Both markers carry the same number, so one arg call fills them: 3 gives name "3" and
        // link "l3".
        const QString entry = QStringLiteral(R"({"name": "%1", "link": "l%1"})").arg(i);
        if (i <= 6)
            oneToSix += (oneToSix.isEmpty() ? QString() : QStringLiteral(",")) + entry;
        oneToSeven += (oneToSeven.isEmpty() ? QString() : QStringLiteral(",")) + entry;
    }
    // The two lists go in through a single arg call, which replaces both markers in one pass and
    // does not rescan the inserted text for markers.
    const QString first = QStringLiteral(R"({"name": "1", "items": {
        "subtitle": [{"quality": "1080", "episodes": [%1]}, {"quality": "720", "episodes": [%2]}],
        "dubbed": [{"quality": "720", "episodes": [{"name": "1", "link": "d1"}, {"name": "2", "link": "d2"}]}]}})")
                              .arg(oneToSix, oneToSeven);
    return {Season::fromJson(QJsonDocument::fromJson(first.toUtf8()).object()),
            Season::fromJson(object(R"({"name": "2", "items": {
                "native": [{"quality": "480", "episodes": [{"name": "1", "link": "n1"}]}]}})"))};
}

// Reduces the sections to their types in order, so a test can check which cards appear and in what
// sequence without looking at their entries.
QList<MovieType> typesOf(const QList<FilmSection> &sections)
{
    QList<MovieType> out;
    for (const auto &s : sections)
        out.append(s.type);
    return out;
}

// The id 77 is shared with the history rows in seriesOverlay; changing it here alone would lose
// the watched marks there.
PostDetails details(const char *type)
{
    return PostDetails::fromJson(QJsonObject{{QStringLiteral("id"), 77}, {QStringLiteral("type"), QLatin1String(type)}});
}

// Reads the labels from the same variant maps that view() returns, in tile order.
QStringList tileLabels(const QVariantMap &card)
{
    QStringList out;
    for (const QVariant &t : card.value(QStringLiteral("tiles")).toList())
        out.append(t.toMap().value(QStringLiteral("label")).toString());
    return out;
}

} // namespace

// QTest tables pass their values through the meta-type system, and the "cards" column of
// typeFilter_data holds a list of this enum.
Q_DECLARE_METATYPE(MovieType)
Q_DECLARE_METATYPE(QList<MovieType>)

class TestStreamChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both toggles off means no filtering, not an empty result. As soon as one is on, the screen
    // and native cards disappear, and two toggles add up instead of excluding each other. The
    // dubbed card stays ahead of the subtitled one in every combination.
    void typeFilter_data()
    {
        QTest::addColumn<bool>("subtitle");
        QTest::addColumn<bool>("dubbed");
        QTest::addColumn<QList<MovieType>>("cards");
        using M = MovieType;
        QTest::newRow("no toggle: every card, fixed order")
            << false << false << QList<M>{M::dubbed, M::subtitle, M::screen, M::native_};
        QTest::newRow("dubbed only") << false << true << QList<M>{M::dubbed};
        QTest::newRow("subtitle only") << true << false << QList<M>{M::subtitle};
        QTest::newRow("both: dubbed and subtitle") << true << true << QList<M>{M::dubbed, M::subtitle};
    }

    void typeFilter()
    {
        QFETCH(bool, subtitle);
        QFETCH(bool, dubbed);
        // No quality is passed, so the toggles alone decide the cards. QTEST compares the result
        // with the column named in its second argument.
        QTEST(typesOf(filmSections(filmBox(), {subtitle, dubbed}, std::nullopt)), "cards");
    }

    void filmQualitiesAndSections()
    {
        // The quality 720 occurs in both the subtitled and the dubbed list but must be offered
        // once.
        const MovieDownloadBox box = filmBox();
        // The blank main quality of the screen copy falls back to its quality text.
        QCOMPARE(filmQualityOptions(box, {}), QStringList({u"1080"_qs, u"720"_qs, u"480"_qs, u"CAM"_qs}));
        // Options follow the toggles: with dubbed alone, qualities that exist only in other types
        // are gone.
        QCOMPARE(filmQualityOptions(box, {false, true}), QStringList({u"720"_qs}));

        // Filtered to 720 the subtitled card keeps its second file, at its place in the full list.
        const QList<FilmSection> at720 = filmSections(box, {}, u"720"_qs);
        // Each section carries positions in the unfiltered list, so the subtitled entry is 1 and
        // not 0. Types with no matching file, here screen and native, are left out instead of
        // staying as empty cards.
        QCOMPARE(at720, (QList<FilmSection>{{MovieType::dubbed, {0}}, {MovieType::subtitle, {1}}}));

        // A selection that is not among the options (dubbed only has no 1080) filters nothing.
        QCOMPARE(effectiveQuality(u"1080"_qs, filmQualityOptions(box, {false, true})), std::nullopt);
        QCOMPARE(effectiveQuality(u"720"_qs, filmQualityOptions(box, {false, true})), std::optional(u"720"_qs));
    }

    // The quality, size and encoder lines are present even when their value is empty, whereas the
    // last line depends on subtitle_types and is dropped when that field is missing. An empty
    // encoder also leaves no " - " behind the quality.
    void filmEntryLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("encoder joins the quality, no details line")
            << int(MovieType::subtitle) << 0
            << QStringList{u"کیفیت: 1080p - PSA"_qs, u"حجم: 2.1 GB"_qs, u"انکدر: PSA"_qs};
        QTest::newRow("subtitle type line")
            << int(MovieType::subtitle) << 1
            << QStringList{u"کیفیت: 720p"_qs, u"حجم: 1.1 GB"_qs, u"انکدر: "_qs, u"نوع زیرنویس: چسبیده"_qs};
        // The same subtitle_types field is labelled by card type: as dubbing here, as subtitle
        // type in the row before, and as plain details for a screen copy, which the test body
        // checks.
        QTest::newRow("dubbing line")
            << int(MovieType::dubbed) << 0
            << QStringList{u"کیفیت: 720p"_qs, u"حجم: "_qs, u"انکدر: "_qs, u"دوبله: دوبله گلوری"_qs};
    }

    void filmEntryLines()
    {
        QFETCH(int, type);
        QFETCH(int, position);
        const MovieDownloadBox box = filmBox();
        QStringList shown;
        // Label and value are joined by hand here, which keeps the direction marks out of the
        // expected lines; text() adds U+2068 and U+2069 around the value and is checked separately
        // at the end.
        for (const InfoLine &l : stream_choice::filmEntryLines(MovieType(type), box.items(MovieType(type)).at(position)))
            shown.append(l.label + u": "_qs + l.value);
        QTEST(shown, "lines");
        const MovieInfo other = MovieInfo::fromJson(object(R"({"subtitle_types": "x"})"));
        QCOMPARE(stream_choice::filmEntryLines(MovieType::screen, other).last().label, u"جزئیات"_qs);
        // Shown with the value isolated (first strong direction) inside the right-to-left line.
        QCOMPARE(stream_choice::filmEntryLines(MovieType::subtitle, box.items(MovieType::subtitle).at(0)).at(1).text(),
                 u"حجم: \u20682.1 GB\u2069"_qs);
    }

    // The preference is a stored number: 0 asks for 720, 1 for 1080, 2 for 480, and 3 or an
    // unknown number means no filter.
    void defaultQualityFilter_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("preference");
        QTest::addColumn<QString>("filter"); // empty: none
        QTest::newRow("1080 preferred and offered") << QStringList{u"1080"_qs, u"720"_qs} << 1 << "1080";
        // A preferred height that is not offered does not slide to the nearest one; the chooser
        // opens unfiltered instead.
        QTest::newRow("1080 preferred, only 720 and 480") << QStringList{u"720"_qs, u"480"_qs} << 1 << "";
        // The height is searched for inside the option text, so "720" matches both x265 and x264,
        // and list order decides between them.
        QTest::newRow("first option holding the height") << QStringList{u"1080"_qs, u"720 x265"_qs, u"720 x264"_qs} << 0 << "720 x265";
        QTest::newRow("480 preferred") << QStringList{u"720"_qs, u"480p"_qs} << 2 << "480p";
        QTest::newRow("all") << QStringList{u"720"_qs} << 3 << "";
        QTest::newRow("unknown value is all") << QStringList{u"720"_qs} << 7 << "";
        QTest::newRow("no options") << QStringList{} << 1 << "";
    }

    void defaultQualityFilter()
    {
        QFETCH(QStringList, options);
        QFETCH(int, preference);
        QFETCH(QString, filter);
        // No filter is turned into empty text so that it can be compared with the empty cells of
        // the table.
        QCOMPARE(stream_choice::defaultQualityFilter(options, preference).value_or(QString()), filter);
    }

    void seriesGroupsPerChooser()
    {
        // Season 1 is used because its two subtitled groups differ in length.
        const SeriesDownloadBox box = seriesSeasons().first().items();
        // Overlay without a quality: the 720 group's episode 7 joins the 1080 group's six.
        const QList<SeriesSection> merged = seriesSections(box, {true, false}, std::nullopt, GroupChoice::MergeWhenAll);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged.first().group.episodes().size(), 7);
        // The merged group keeps the quality of the highest group, although its seventh episode
        // comes from the 720 one.
        QCOMPARE(merged.first().group.quality(), u"1080"_qs);
        // With a quality, or in the player's modal, one group only: 1080 has no episode 7.
        const auto at1080 = seriesSections(box, {true, false}, u"1080"_qs, GroupChoice::MergeWhenAll);
        QCOMPARE(at1080.first().group.episodes().size(), 6);
        const auto modal = seriesSections(box, {true, false}, std::nullopt, GroupChoice::Highest);
        QCOMPARE(modal.first().group.episodes().size(), 6);
        // A chosen quality takes precedence over the Highest rule, so the longer 720 group is
        // returned here.
        QCOMPARE(seriesSections(box, {true, false}, u"720"_qs, GroupChoice::Highest).first().group.episodes().size(), 7);
    }

    void seriesQualityOptionsPerSeason()
    {
        const QList<Season> seasons = seriesSeasons();
        // Option 0 stands for all seasons and option n for the nth one. The result here joins 1080
        // and 720 from season 1 with 480 from season 2.
        QCOMPARE(seriesQualityOptions(seasons, 0, {}), QStringList({u"1080"_qs, u"720"_qs, u"480"_qs}));
        QCOMPARE(seriesQualityOptions(seasons, 2, {}), QStringList({u"480"_qs}));
        // The toggles narrow the options within the season too: the dubbed card of season 1 has a
        // 720 group and nothing else.
        QCOMPARE(seriesQualityOptions(seasons, 1, {false, true}), QStringList({u"720"_qs}));
        // An option past the end is clamped, as the pill shows it.
        QCOMPARE(seriesQualityOptions(seasons, 9, {}), seriesQualityOptions(seasons, 2, {}));
    }

    // The count includes the "all" option, so two seasons make three options. Stepping is
    // circular: 0 - 1 gives 2, and 2 + 1 gives 0.
    void seasonSteps_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("result");
        QTest::newRow("left from the first wraps to the last") << 0 << 3 << -1 << 2;
        QTest::newRow("right from the last wraps to all") << 2 << 3 << 1 << 0;
        QTest::newRow("plain step") << 1 << 3 << 1 << 2;
        QTest::newRow("one option stays") << 0 << 1 << 1 << 0;
        // Order matters: 7 is first clamped to 2 and then stepped to 0. Wrapping 7 + 1 directly
        // would give 8 mod 3 = 2.
        QTest::newRow("out of range clamped first") << 7 << 3 << 1 << 0;
    }

    void seasonSteps()
    {
        QFETCH(int, option);
        QFETCH(int, count);
        QFETCH(int, step);
        QTEST(stepSeasonOption(option, count, step), "result");
    }

    void pillsAndMenus()
    {
        // No selected quality is a missing value, never a text, and the pill shows its own wording
        // for it.
        QCOMPARE(qualityPillText(std::nullopt), u"همه کیفیت‌ها"_qs);
        QCOMPARE(qualityPillText(u"720"_qs), u"کیفیت 720"_qs);
        // A menu row pairs the shown text with the value sent back. "__all__" is the value of the
        // first row, and qualityFromMenuValue turns it back into no filter.
        QCOMPARE(qualityMenuRows({u"1080"_qs}),
                 (QList<MenuRow>{{u"همه کیفیت‌ها"_qs, u"__all__"_qs}, {u"کیفیت 1080"_qs, u"1080"_qs}}));
        QCOMPARE(qualityFromMenuValue(u"__all__"_qs), std::nullopt);
        // The "all" text occupies index 0, which is why season options are one higher than season
        // indexes.
        QCOMPARE(seasonOptionTexts(seriesSeasons(), overlayAllSeasonsText()),
                 QStringList({u"همه‌ی فصل‌ها"_qs, u"فصل 1"_qs, u"فصل 2"_qs}));
        QCOMPARE(modalAllSeasonsText(), u"همه لینک ها"_qs);
    }

    void visibleSeasons()
    {
        const QList<Season> seasons = seriesSeasons();
        // The result holds indexes into the season list, counted from 0, while the argument is a
        // pill option counted from 1: option 2 gives index 1.
        QCOMPARE(stream_choice::visibleSeasons(seasons, 0, {}, std::nullopt, GroupChoice::MergeWhenAll), QList<int>({0, 1}));
        // The dubbed toggle hides season 2 (native only).
        QCOMPARE(stream_choice::visibleSeasons(seasons, 0, {false, true}, std::nullopt, GroupChoice::MergeWhenAll), QList<int>({0}));
        // A chosen season that has nothing left after filtering gives an empty list; it does not
        // fall back to the other seasons.
        QCOMPARE(stream_choice::visibleSeasons(seasons, 2, {false, true}, std::nullopt, GroupChoice::MergeWhenAll), QList<int>());
        QCOMPARE(stream_choice::visibleSeasons(seasons, 2, {}, std::nullopt, GroupChoice::MergeWhenAll), QList<int>({1}));
    }

    // The overlay of a film: the preference at open, the filter back to all, and the file a
    // filtered card plays.
    void filmOverlay()
    {
        PostDetails post = details("movie");
        // The flag says this is not a series, so the film box is given and the season list stays
        // empty.
        StreamChoiceController c(post, false, filmBox(), {});
        // Preference 1 selects 1080, which the box offers. A film can be opened without a history.
        c.open(1, nullptr);
        QCOMPARE(c.currentQuality(), std::optional(u"1080"_qs));
        QVariantMap v = c.view();
        QCOMPARE(v.value(u"title"_qs).toString(), u"پخش آنلاین"_qs);
        QCOMPARE(v.value(u"qualityPill"_qs).toString(), u"کیفیت 1080"_qs);
        QCOMPARE(v.value(u"sections"_qs).toList().size(), 2); // subtitle and native

        // The controller takes the menu value, not the text on the row.
        c.chooseQuality(u"__all__"_qs);
        QCOMPARE(c.view().value(u"sections"_qs).toList().size(), 4);

        c.chooseQuality(u"720"_qs);
        // At 720 the cards are dubbed and then subtitled, so the subtitled one is at index 1.
        const QVariantMap subtitled = c.view().value(u"sections"_qs).toList().at(1).toMap();
        // The position comes from the entry and not from its place in the filtered card. The
        // visible entry is the first, yet its position is 1; passing 0 would play the 1080 file.
        const int position = subtitled.value(u"entries"_qs).toList().first().toMap().value(u"position"_qs).toInt();
        const QVariant args = c.filmArgs(subtitled.value(u"type"_qs).toInt(), position);
        QVERIFY(args.canConvert<PlayerArgs>());
        const PlayerArgs played = args.value<PlayerArgs>();
        // For a film the season index carries the file's position, and the episode index of -1
        // marks that there is no episode.
        QCOMPARE(played.seasonIndex, 1);
        QCOMPARE(played.episodeIndex, -1);
        QCOMPARE(played.movieType, MovieType::subtitle);
        QCOMPARE(played.postDetails.id(), 77);
        QVERIFY(!played.autoResume);
        QVERIFY(!played.isLocalPlayback());

        // A file without a link, a position outside the list, or no record: nothing to play.
        QVERIFY(!c.filmArgs(int(MovieType::native_), 0).isValid());
        // The subtitled list has three files, so 3 is the first position outside it.
        QVERIFY(!c.filmArgs(int(MovieType::subtitle), 3).isValid());
        StreamChoiceController noRecord(std::nullopt, false, filmBox(), {});
        QVERIFY(!noRecord.filmArgs(int(MovieType::subtitle), 0).isValid());

        // Expanding one card closes the other; the same card again closes it.
        c.toggleSection(u"movie"_qs, 0);
        c.toggleSection(u"movie"_qs, 1);
        QCOMPARE(c.expandedSection(u"movie"_qs), std::optional(1));
        c.toggleSection(u"movie"_qs, 1);
        QCOMPARE(c.expandedSection(u"movie"_qs), std::nullopt);
    }

    // Two different causes must lead to the same empty text: no download data at all, and a
    // native-only box whose single card is hidden by the subtitle toggle.
    void filmOverlayEmpty_data()
    {
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<bool>("subtitle");
        QTest::newRow("no box") << false << false;
        QTest::newRow("nothing left after filtering") << true << true;
    }

    void filmOverlayEmpty()
    {
        QFETCH(bool, hasBox);
        QFETCH(bool, subtitle);
        std::optional<MovieDownloadBox> box;
        if (hasBox)
            box = MovieDownloadBox::fromJson(object(R"({"native": [{"quality": "720", "link": "x"}]})"));
        StreamChoiceController c(details("movie"), false, box, {});
        // Preference 3 sets no quality filter, so the toggle is the sole reason for the empty
        // result.
        c.open(3, nullptr);
        c.setSubtitleToggle(subtitle);
        QCOMPARE(c.view().value(u"emptyText"_qs).toString(), u"موردی برای پخش موجود نیست"_qs);
    }

    // The overlay of a series: watched marks from a real history file, the season pill opening
    // its season, an empty season chosen, and the episode a tile plays.
    void seriesOverlay()
    {
        // Locals are destroyed in reverse order, so the repository goes before the access objects
        // it was given, those before the database, and the directory with the file last. Keep the
        // declarations in this order.
        QTemporaryDir dir;
        auto db = VelmoraDatabase::open(dir.filePath(u"velmora.db"_qs));
        WatchDao watch(db.get());
        WatchedEpisodeDao watchedEpisodes(db.get());
        WatchedMovieDao watchedMovies(db.get());
        WatchingEpisodeDao watching(db.get());
        VideoRepository history(nullptr, &watch, &watchedEpisodes, &watchedMovies, &watching);
        // Two episodes of post 77 are stored, plus one of post 78 that must not show up among the
        // marks of this series.
        for (const auto &[post, episode] : {std::pair{77, 6}, std::pair{77, 1}, std::pair{78, 0}}) {
            WatchedEpisode row;
            row.id = post;
            row.season = 0;
            row.episode = episode;
            row.type = u"subtitle"_qs;
            // Waits for the asynchronous save to finish, so the row is stored before open() reads
            // the history.
            QVERIFY(QCoro::waitFor(history.saveWatchedEpisode(row)).isSuccess());
        }

        StreamChoiceController c(details("series"), true, std::nullopt, seriesSeasons());
        c.open(3, &history);
        // Marks are keyed as "season:episode", both counted from 0, so "0:6" is the seventh
        // episode of season 1.
        QCOMPARE(c.watched(), QSet<QString>({u"0:6"_qs, u"0:1"_qs}));
        QVariantMap v = c.view();
        QCOMPARE(v.value(u"title"_qs).toString(), u"انتخاب قسمت"_qs);
        QCOMPARE(v.value(u"seasonPill"_qs).toString(), u"همه‌ی فصل‌ها"_qs);
        QCOMPARE(v.value(u"qualityPill"_qs).toString(), u"همه کیفیت‌ها"_qs);

        // Left from "all" wraps to the last season and opens its card.
        c.stepSeason(-1);
        QCOMPARE(c.view().value(u"seasonPill"_qs).toString(), u"فصل 2"_qs);
        QCOMPARE(c.expandedSeason(), std::optional(1));
        // The dubbed toggle empties season 2.
        c.setDubbedToggle(true);
        QCOMPARE(c.view().value(u"emptyText"_qs).toString(), u"موردی برای پخش موجود نیست"_qs);
        // Must be undone before the next part, which expects the subtitled card to be there behind
        // the dubbed one.
        c.setDubbedToggle(false);

        c.chooseSeasonOption(1);
        const QVariantList seasons = c.view().value(u"seasons"_qs).toList();
        QCOMPARE(seasons.size(), 1);
        const QVariantList cards = seasons.first().toMap().value(u"sections"_qs).toList();
        const QVariantMap subtitled = cards.at(1).toMap();
        QCOMPARE(subtitled.value(u"type"_qs).toInt(), int(MovieType::subtitle));
        // No quality is selected, so the overlay merges the groups and the tile from the 720 group
        // completes the seven.
        QCOMPARE(tileLabels(subtitled).size(), 7);
        QCOMPARE(tileLabels(subtitled).last(), u"قسمت 7"_qs);
        // Tile index 6 has episode index 6 and the label 7. It matches the stored mark "0:6",
        // while its neighbour at index 5 has no row and stays unmarked.
        const QVariantMap seventh = subtitled.value(u"tiles"_qs).toList().at(6).toMap();
        QVERIFY(seventh.value(u"watched"_qs).toBool());
        QVERIFY(!subtitled.value(u"tiles"_qs).toList().at(5).toMap().value(u"watched"_qs).toBool());

        // The episode index is taken from the tile, so this checks that what the view hands out is
        // accepted by episodeArgs for a merged group.
        const QVariant args = c.episodeArgs(0, int(MovieType::subtitle), seventh.value(u"episode"_qs).toInt());
        const PlayerArgs played = args.value<PlayerArgs>();
        QCOMPARE(played.seasonIndex, 0);
        QCOMPARE(played.episodeIndex, 6);
        QCOMPARE(played.movieType, MovieType::subtitle);
        QVERIFY(!c.episodeArgs(0, int(MovieType::dubbed), 5).isValid()); // no such dubbed episode
        // Season index 4 is past the two seasons, and the result is an invalid value instead of a
        // crash.
        QVERIFY(!c.episodeArgs(4, int(MovieType::subtitle), 0).isValid());
    }

    // The seasons modal: the current episode's card open and highlighted, the watched predicate,
    // one quality group per card, and the choice announced.
    void seasonsModal()
    {
        // This form takes the season, episode and type being played and a callback for watched
        // marks instead of a history. The cards are ready without a call to open().
        StreamChoiceController m(seriesSeasons(), 0, 2, MovieType::subtitle,
                                 [](int season, int position) { return season == 0 && position == 0; });
        QCOMPARE(m.expandedSeason(), std::optional(0));
        QCOMPARE(m.expandedSection(u"s0"_qs), std::optional(1)); // dubbed is card 0, subtitle card 1
        const QVariantMap v = m.view();
        QCOMPARE(v.value(u"seasonPill"_qs).toString(), u"همه لینک ها"_qs);
        const QVariantMap subtitled =
            v.value(u"seasons"_qs).toList().first().toMap().value(u"sections"_qs).toList().at(1).toMap();
        const QVariantList tiles = subtitled.value(u"tiles"_qs).toList();
        // The modal does not merge groups: the 1080 group is shown alone, so episode 7 is absent.
        QCOMPARE(tiles.size(), 6);
        QVERIFY(tiles.at(0).toMap().value(u"watched"_qs).toBool());
        // The highlight follows the episode index 2 given at construction and is independent of
        // the watched mark, which the callback sets for position 0.
        QVERIFY(tiles.at(2).toMap().value(u"current"_qs).toBool());
        QVERIFY(!tiles.at(1).toMap().value(u"current"_qs).toBool());

        // Choosing season 2 by the pill opens its first card.
        m.chooseSeasonOption(2);
        // The section key is built from the season index, so option 2 opens a card under "s1".
        QCOMPARE(m.expandedSection(u"s1"_qs), std::optional(0));

        // The spy has to exist before the selection, since it records only signals emitted after
        // its creation.
        QSignalSpy chosen(&m, &StreamChoiceController::episodeSelected);
        m.selectEpisode(1, 0, int(MovieType::native_));
        QCOMPARE(chosen.size(), 1);
        // The signal carries season index, position and type in the order they were passed to
        // selectEpisode.
        QCOMPARE(chosen.first(), (QVariantList{1, 0, int(MovieType::native_)}));

        // A current type the season lacks opens its first card; a season without cards none.
        StreamChoiceController other(seriesSeasons(), 1, 0, MovieType::dubbed, {});
        QCOMPARE(other.expandedSection(u"s1"_qs), std::optional(0));
        // A season without items produces no cards, so there is nothing to open, and the modal's
        // empty text differs from the overlay's.
        StreamChoiceController none({Season::fromJson(object(R"({"name": "1"})"))}, 0, 0, MovieType::dubbed, {});
        QCOMPARE(none.expandedSection(u"s0"_qs), std::nullopt);
        QCOMPARE(none.view().value(u"emptyText"_qs).toString(), u"قسمتی برای پخش موجود نیست"_qs);
    }

    // The overlay's answer travels through the view to the router: "/player" must receive it as
    // PlayerArgs (else the router shows its placeholder instead of the player).
    void argsReachThePlayerRouteThroughQml()
    {
        QQmlEngine engine;
        StreamChoiceController chooser(details("movie"), false, filmBox(), {});
        RouterModel router;
        router.start(u"/main"_qs);
        // Both objects live on the stack and have no parent. Without this, newQObject would hand
        // them to the script engine, whose garbage collector could delete them.
        QJSEngine::setObjectOwnership(&chooser, QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(&router, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(u"chooser"_qs, engine.newQObject(&chooser));
        engine.globalObject().setProperty(u"router"_qs, engine.newQObject(&router));
        // The type crosses into script as a plain number. Type 1 here is the subtitled list, the
        // one list in the box with a file at position 1.
        const QJSValue pushed = engine.evaluate(u"router.push('/player', chooser.filmArgs(1, 1))"_qs);
        QVERIFY2(!pushed.isError(), qPrintable(pushed.toString()));
        QCOMPARE(router.location(), u"/player"_qs);
        // An empty placeholder title shows that the route accepted the argument; reaching the
        // location alone would not prove it.
        QCOMPARE(router.placeholderTitle(), QString());
        // The position given in script must still be in the record after the trip through the
        // engine, where a film stores it as the season index.
        QCOMPARE(router.argument().value<PlayerArgs>().seasonIndex, 1);
        // Nothing to play reaches the view as undefined, which the overlay ignores.
        QVERIFY(engine.evaluate(u"chooser.filmArgs(2, 0) === undefined"_qs).toBool());
    }
};

// Runs on a core application without a GUI; the QML engine is used here for script evaluation and
// no window is created.
QTEST_GUILESS_MAIN(TestStreamChoice)
#include "tst_stream_choice.moc"
