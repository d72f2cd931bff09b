// Media-link records and their lookups: numeric keys, quality labels, the default quality, film
// and season boxes, episode numbering across quality groups and merging of quality groups.

#include "record_test_support.h"

#include "data/local/playback_quality_prefs.h"
#include "data/remote/model/videos/media_links.h"
#include "data/remote/model/videos/movie_download_box.h"
#include "data/remote/model/videos/series_download_box.h"

#include <stdexcept>

using namespace records_test;

namespace {

// Entries go through the same JSON reader as real data but carry only main_quality. Result
// position equals input position, so the expected indexes in defaultQuality_data can be counted
// straight off the string list.
QList<MovieInfo> entriesWithMainQualities(const QStringList &mainQualities)
{
    QList<MovieInfo> out;
    for (const QString &mq : mainQualities)
        out.append(MovieInfo::fromJson(QJsonObject{{u"main_quality"_qs, mq}}));
    return out;
}

// Names are returned untrimmed on purpose: the merge rows tell "5" from " 5" to see which group an
// entry came from.
QStringList names(const QList<MovieInfo> &episodes)
{
    QStringList out;
    for (const auto &e : episodes)
        out.append(e.name());
    return out;
}

// Runs parallel to names(): position i in both lists describes the same merged episode, so the two
// expected columns must be kept in the same order.
QStringList links(const QList<MovieInfo> &episodes)
{
    QStringList out;
    for (const auto &e : episodes)
        out.append(e.link());
    return out;
}

// Expects a JSON array at the top level, one object per quality group. Inside merge() the fetched
// column of the same name hides this function, which is why it is called there as ::groups.
QList<QualityInfo> groups(const QByteArray &json)
{
    return json::objectListValue<QualityInfo>(parse(json));
}

// The fixture is read again on each call, so no test sees state left by another. Its root object
// is a season; most tests go on to use only items().
Season seriesFixture()
{
    return Season::fromJson(fixture(u"series_box.json"_qs).toObject());
}

} // namespace

// Qt Test runs each slot ending in _data before the slot it is named after, then runs that slot
// once per row. QFETCH and QTEST look columns up by name at run time, so a renamed column or a
// changed type shows up as a failing run, not as a build error.
class TstMediaLinks : public QObject
{
    Q_OBJECT

private slots:
    // The key is the first run of ASCII digits read as a signed 64-bit number, with 0 for no
    // digits or overflow. A result of 0 therefore does not prove that the text held a zero.
    void numericKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("key");
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("no digit") << "abc" << qint64(0);
        QTest::newRow("padded") << "  3 " << qint64(3);
        // The first run is "01", so the key is 1 and the 05 is ignored. Two texts such as S01E05
        // and S01E06 share a key.
        QTest::newRow("first run only") << "S01E05" << qint64(1);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("quality label") << "1080p x264" << qint64(1080);
        QTest::newRow("largest 64-bit") << "E9223372036854775807" << qint64(9223372036854775807LL);
        // This is 2^63, one more than a qint64 can hold. Overflow must give 0, not a wrapped
        // negative number or the clamped maximum.
        QTest::newRow("one past 64 bits") << "9223372036854775808" << qint64(0);
        QTest::newRow("far past 64 bits") << "99999999999999999999999" << qint64(0);
        // QChar::isDigit accepts these characters, so this row would catch a switch from a plain
        // 0-9 test to a Unicode one.
        QTest::newRow("persian digits are not ascii") << "قسمت ۱۲" << qint64(0);
        QTest::newRow("sign is not part of it") << "-5" << qint64(5);
    }

    void numericKeys()
    {
        QFETCH(QString, text);
        QTEST(numericKey(text), "key");
    }

    // The label is main_quality when it holds more than blanks, otherwise quality. Outer blanks
    // are trimmed and inner ones stay: " 1080 x264 " gives "1080 x264", while a blank main_quality
    // falls back to "720p".
    void qualityLabels()
    {
        QCOMPARE(qualityLabel(MovieInfo::fromJson(object(R"({"main_quality": " 1080 x264 ", "quality": "1080p"})"))), u"1080 x264"_qs);
        QCOMPARE(qualityLabel(MovieInfo::fromJson(object(R"({"main_quality": "  ", "quality": " 720p "})"))), u"720p"_qs);
        QCOMPARE(qualityLabel(QualityInfo::fromJson(object(R"({"quality": "480p"})"))), u"480p"_qs);
    }

    // The preferred height comes first and the remaining ones follow as fallbacks, 720 ahead of
    // 1080 and 480 last unless preferred. Values outside 0 to 2 share the height order of 0 but
    // carry the label for "all".
    void priorityHeights_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<QStringList>("heights");
        QTest::addColumn<QString>("label");
        QTest::newRow("720") << 0 << QStringList{u"720"_qs, u"1080"_qs, u"480"_qs} << "720";
        QTest::newRow("1080") << 1 << QStringList{u"1080"_qs, u"720"_qs, u"480"_qs} << "1080";
        QTest::newRow("480") << 2 << QStringList{u"480"_qs, u"720"_qs, u"1080"_qs} << "480";
        QTest::newRow("all") << 3 << QStringList{u"720"_qs, u"1080"_qs, u"480"_qs} << "همه";
        QTest::newRow("unknown value") << 9 << QStringList{u"720"_qs, u"1080"_qs, u"480"_qs} << "همه";
        QTest::newRow("negative value") << -1 << QStringList{u"720"_qs, u"1080"_qs, u"480"_qs} << "همه";
    }

    void priorityHeights()
    {
        QFETCH(int, preference);
        QTEST(PlaybackQualityPrefs::priorityHeights(preference), "heights");
        QTEST(PlaybackQualityPrefs::label(preference), "label");
        // Preferences 0 and 3 have equal height lists, so this optional is what separates a real
        // wish for 720 from "all": it holds a value for 0, 1 and 2 and is empty for 3, 9 and -1.
        QCOMPARE(PlaybackQualityPrefs::preferredHeight(preference).has_value(), preference >= 0 && preference <= 2);
    }

    // The rows fix a two-pass ranking. The first pass walks the heights in priority order looking
    // for x264 entries, the second walks them again accepting any codec, and index 0 is the last
    // resort. Within one height the earlier entry wins.
    void defaultQuality_data()
    {
        QTest::addColumn<QStringList>("mainQualities");
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("index");
        QTest::newRow("x264 at preferred height wins") << QStringList{u"720 x265"_qs, u"1080 x265"_qs, u"1080 x264"_qs} << 1 << 2;
        QTest::newRow("preferred height without x264") << QStringList{u"720 x265"_qs, u"1080 x265"_qs} << 1 << 1;
        QTest::newRow("no known height") << QStringList{u"2160p HDR"_qs} << 1 << 0;
        // An empty list also gives 0, which is not a valid position there, so a caller must check
        // the size before using the index.
        QTest::newRow("empty list") << QStringList{} << 2 << 0;
        // Preference 2 tries 480, 720, 1080. The only 480 entry is x265, so the x264 pass moves on
        // to 720 and stops at index 1; the 480 entry would be reached only in the second pass.
        QTest::newRow("any x264 before preferred height") << QStringList{u"1080 x264"_qs, u"720 x264"_qs, u"480 x265"_qs} << 2 << 1;
        QTest::newRow("preferred x264") << QStringList{u"480 x264"_qs, u"720 x264"_qs} << 2 << 0;
        QTest::newRow("all prefers 720") << QStringList{u"1080 x264"_qs, u"720 x264"_qs} << 3 << 1;
        QTest::newRow("unknown preference like all") << QStringList{u"1080"_qs, u"720"_qs} << 42 << 1;
        // "X264" does not count as x264, so the first pass finds nothing at 720 and takes 1080 at
        // index 1. Ignoring case would give 0.
        QTest::newRow("case-sensitive codec") << QStringList{u"720 X264"_qs, u"1080 x264"_qs} << 0 << 1;
        QTest::newRow("first of equals") << QStringList{u"480"_qs, u"720 a"_qs, u"720 b"_qs} << 3 << 1;
    }

    void defaultQuality()
    {
        QFETCH(QStringList, mainQualities);
        QFETCH(int, preference);
        QTEST(defaultStreamQualityIndex(entriesWithMainQualities(mainQualities), preference), "index");
    }

    // A null list reads the same as an empty one. The separator stays in the display text even
    // when the encoder is empty, hence "720p - ".
    void filmBox()
    {
        const MovieDownloadBox box = MovieDownloadBox::fromJson(object(R"({
            "subtitle": [{"quality": "720p", "encoder": "", "link": "l0", "quality_code": "c0", "main_quality": "720 x265"},
                         {"quality": "1080p", "encoder": "PSA", "link": "l1", "quality_code": "c1", "main_quality": "1080 x264"}],
            "dubbed": null})"));
        QCOMPARE(box.getQualities(MovieType::subtitle), QStringList({u"720p - "_qs, u"1080p - PSA"_qs}));
        QVERIFY(box.getQualities(MovieType::dubbed).isEmpty());
        QCOMPARE(box.getLink(MovieType::subtitle, 1), u"l1"_qs);
        QCOMPARE(box.getItemInfo(MovieType::subtitle, 0), QStringList({u"720p"_qs, u"c0"_qs, QString()}));
        // Preference 0 asks for 720, but that entry is x265, so the 1080 x264 entry at index 1
        // wins.
        QCOMPARE(box.getDefaultQualityIndex(MovieType::subtitle, 0), 1);
        QCOMPARE(box.getDefaultQualityIndex(MovieType::screen, 0), 0);
        // Positions outside the list give empty texts instead of reading past the end.
        QCOMPARE(box.getLink(MovieType::subtitle, 2), QString());
        // Here -1 is simply out of range. In SeriesDownloadBox::getLink the same value as quality
        // position asks for the default entry.
        QCOMPARE(box.getLink(MovieType::subtitle, -1), QString());
        QCOMPARE(box.getLink(MovieType::native_, 0), QString());
        // A miss still returns three elements, so code that indexes the parts by position needs no
        // length check.
        QCOMPARE(box.getItemInfo(MovieType::screen, 0), QStringList({QString(), QString(), QString()}));
    }

    // Each row gives one value the wrong JSON kind at a different depth. Absent keys are
    // tolerated, but a wrong kind must raise an error naming the key, with the position added for
    // a list element, as in "screen[0]".
    void boxWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("season");
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("items as list") << QByteArray(R"({"items": []})") << "items";
        QTest::newRow("name as number") << QByteArray(R"({"name": 1})") << "name";
        QTest::newRow("type list as object") << QByteArray(R"({"items": {"native": {}}})") << "native";
        QTest::newRow("group as text") << QByteArray(R"({"items": {"screen": ["720"]}})") << "screen[0]";
        QTest::newRow("episodes as object") << QByteArray(R"({"items": {"dubbed": [{"episodes": {}}]}})") << "episodes";
        QTest::newRow("encoders as number") << QByteArray(R"({"items": {"dubbed": [{"encoders": 2}]}})") << "encoders";
        QTest::newRow("episode size as number") << QByteArray(R"({"items": {"dubbed": [{"episodes": [{"size": 700}]}]}})") << "size";
    }

    void boxWrongKinds()
    {
        QFETCH(QByteArray, season);
        QFETCH(QString, namedKey);
        // The read sits in a lambda so that it fails inside readError, which hands the message
        // back as text instead of ending the test.
        const QString error = readError([&] { Season::fromJson(object(season)); });
        QVERIFY2(namesKey(error, namedKey), qPrintable(error));
    }

    // Without items the season still has a usable box: each type has no groups, and lookups at
    // index 0 give empty texts.
    void seasonWithoutItemsIsEmpty()
    {
        const Season s = Season::fromJson(object(R"({"name": "2"})"));
        QCOMPARE(s.name(), u"2"_qs);
        for (MovieType t : allMovieTypes)
            QVERIFY(s.items().groups(t).isEmpty());
        QCOMPARE(s.items().getEpisodesCount(), 0);
        QCOMPARE(s.items().getLink(MovieType::dubbed, 0, -1), QString());
        QCOMPARE(s.items().getName(MovieType::dubbed, 0), QString());
    }

    // Canonical names are trimmed, deduplicated across the groups of a type, then sorted by
    // numeric key and, for equal keys, by text. Their positions are the episode indexes used by
    // the lookups.
    void canonicalNames()
    {
        const SeriesDownloadBox box = seriesFixture().items();
        // " 10 " and "10", "2 " and "2" are the same episodes; 2 sorts before 10.
        QCOMPARE(box.canonicalEpisodeNames(MovieType::dubbed), QStringList({u"1"_qs, u"2"_qs, u"10"_qs}));
        // The fixture's subtitle episodes have no names, so there is nothing canonical to list and
        // they are addressed by position instead.
        QVERIFY(box.canonicalEpisodeNames(MovieType::subtitle).isEmpty());

        // Plain text order would put "E2" before "Finale". It comes last because its key is 2
        // while the other three have key 0.
        const SeriesDownloadBox texts = SeriesDownloadBox::fromJson(object(R"({"native": [{"episodes": [{"name": "پایان"}, {"name": "Finale"}, {"name": "آغاز"}, {"name": "E2"}]}]})"));
        // Names without digits share key 0 and sort by text, before the one holding 2.
        QCOMPARE(texts.canonicalEpisodeNames(MovieType::native_),
                 QStringList({u"Finale"_qs, u"آغاز"_qs, u"پایان"_qs, u"E2"_qs}));
    }

    // An episode index means a place in the canonical names when the type has names, otherwise a
    // position within the group. Dubbed index 1 is thus "2", found in two groups, and subtitle
    // index 2 is the third entry.
    void episodeLookups_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("episode");
        QTest::addColumn<QStringList>("qualities");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("defaultLink");
        QTest::addColumn<QString>("name");

        // The type column holds int because a row value must match its column's type exactly. The
        // test casts it back to MovieType.
        const auto dubbed = movieTypeIndex(MovieType::dubbed);
        const auto subtitle = movieTypeIndex(MovieType::subtitle);
        // Qualities and codes keep group order, 1080p before 720p, while the default link comes
        // from the 720p group. The name is the stored text with its trailing blank, not the
        // trimmed canonical form.
        QTest::newRow("named across groups") << dubbed << 1 << QStringList{u"1080p - PSA"_qs, u"720p - "_qs}
                                             << QStringList{u"d1080"_qs, u"d720"_qs}
                                             << "https://cdn.example/d720/2.mkv" << "2 ";
        QTest::newRow("named in one group") << dubbed << 2 << QStringList{u"1080p - PSA"_qs} << QStringList{u"d1080"_qs}
                                            << "https://cdn.example/d1080/10.mkv" << " 10 ";
        QTest::newRow("unnamed by position") << subtitle << 2 << QStringList{u" - "_qs} << QStringList{QString()}
                                             << "https://cdn.example/s480/c.mkv" << "";
        // The longest subtitle group has 4 entries, so valid positions are 0 to 3 and 4 is the
        // first one outside.
        QTest::newRow("past the last") << subtitle << 4 << QStringList{} << QStringList{} << "" << "";
        QTest::newRow("negative index") << dubbed << -1 << QStringList{} << QStringList{} << "" << "";
        QTest::newRow("empty type") << movieTypeIndex(MovieType::native_) << 0 << QStringList{} << QStringList{} << "" << "";
    }

    void episodeLookups()
    {
        QFETCH(int, type);
        QFETCH(int, episode);
        const auto t = static_cast<MovieType>(type);
        const SeriesDownloadBox box = seriesFixture().items();
        QTEST(box.getAllQualities(t, episode), "qualities");
        QTEST(box.getAllQualityCodes(t, episode), "codes");
        QTEST(box.getLink(t, episode, -1), "defaultLink");
        QTEST(box.getName(t, episode), "name");
    }

    // The last argument of getEpisodeInfo and getLink is a position in that episode's own quality
    // list, as returned by getAllQualities, not a group number. For dubbed episode 0, position 0
    // is 1080p and 1 is 720p.
    void chosenEntries()
    {
        const SeriesDownloadBox box = seriesFixture().items();
        QCOMPARE(box.getEpisodeInfo(MovieType::dubbed, 0, 1), QStringList({u"720p"_qs, u"d720"_qs}));
        QCOMPARE(box.getLink(MovieType::dubbed, 0, 0), u"https://cdn.example/d1080/1.mkv"_qs);
        // A quality position the episode does not have gives empty texts.
        QCOMPARE(box.getEpisodeInfo(MovieType::dubbed, 2, 1), QStringList({QString(), QString()}));
        QCOMPARE(box.getLink(MovieType::dubbed, 2, 5), QString());
        // Only -1 asks for the default entry; other negative positions are treated as out of
        // range.
        QCOMPARE(box.getLink(MovieType::dubbed, 2, -2), QString());
        // The user's preference ranks here, not in getLink(-1).
        QCOMPARE(box.getDefaultQualityIndex(MovieType::dubbed, 1, PlaybackQualityPrefs::p1080), 1);
        // This episode exists in one quality only, so the index is 0 even though 480 was
        // preferred.
        QCOMPARE(box.getDefaultQualityIndex(MovieType::dubbed, 2, PlaybackQualityPrefs::p480), 0);
    }

    // Both entries are x265, so codec plays no part and height alone decides. Preference 1080
    // gives index 0, "hd", while the order for "all" starts at 720 and reaches "sd".
    void getLinkDefaultIgnoresPreference()
    {
        // Preference 1080 would pick the first entry; -1 always ranks with "all" (720 first).
        const SeriesDownloadBox box = SeriesDownloadBox::fromJson(object(R"({"dubbed": [
            {"episodes": [{"name": "1", "link": "hd", "main_quality": "1080 x265"}]},
            {"episodes": [{"name": "1", "link": "sd", "main_quality": "720 x265"}]}]})"));
        QCOMPARE(box.getDefaultQualityIndex(MovieType::dubbed, 0, PlaybackQualityPrefs::p1080), 0);
        QCOMPARE(box.getLink(MovieType::dubbed, 0, -1), u"sd"_qs);
    }

    // The given name is trimmed and looked up among the canonical names, so " 10 " is found at 2
    // in 1, 2, 10. Unknown and blank names give -1, which the lookups answer with empty results.
    void indexOfEpisode()
    {
        const SeriesDownloadBox box = seriesFixture().items();
        QCOMPARE(box.indexOfEpisode(MovieType::dubbed, MovieInfo::fromJson(object(R"({"name": " 10 "})"))), 2);
        QCOMPARE(box.indexOfEpisode(MovieType::dubbed, MovieInfo::fromJson(object(R"({"name": "1"})"))), 0);
        QCOMPARE(box.indexOfEpisode(MovieType::dubbed, MovieInfo::fromJson(object(R"({"name": "11"})"))), -1);
        QCOMPARE(box.indexOfEpisode(MovieType::subtitle, MovieInfo::fromJson(object(R"({"name": "  "})"))), -1);
    }

    // A type with names counts its distinct names, and a type without them counts its longest
    // group. The box reports the largest count over the types, not their sum.
    void episodeCount_data()
    {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<int>("count");
        QTest::newRow("fixture: unnamed subtitle group is longest") << fixtureBytes(u"series_box.json"_qs) << 4;
        // Builds a JSON array of n episodes: episodes(2, true) gives [{"name": "1"},{"name": "2"}]
        // and episodes(2, false) gives [{},{}].
        auto episodes = [](int n, bool named) {
            QByteArray out;
            for (int i = 1; i <= n; ++i)
                out += (i > 1 ? "," : "") + (named ? "{\"name\": \"" + QByteArray::number(i) + "\"}" : QByteArray("{}"));
            return "[" + out + "]";
        };
        QTest::newRow("8 named dubbed, 10 unnamed subtitle")
            << "{\"items\": {\"dubbed\": [{\"episodes\": " + episodes(8, true) + "}], \"subtitle\": [{\"episodes\": " + episodes(10, false) + "}]}}" << 10;
        // Once a type has one name, its unnamed entries no longer count: four entries, one name,
        // count 1.
        QTest::newRow("names count, not group length")
            << QByteArray(R"({"items": {"screen": [{"episodes": [{"name": "1"}, {}, {}, {}]}]}})") << 1;
        QTest::newRow("names spread over groups")
            << QByteArray(R"({"items": {"native": [{"episodes": [{"name": "1"}]}, {"episodes": [{"name": "2"}, {"name": "3"}]}]}})") << 3;
    }

    void episodeCount()
    {
        QFETCH(QByteArray, box);
        QTEST(Season::fromJson(object(box)).items().getEpisodesCount(), "count");
    }

    void mergeRejectsEmptyInput()
    {
        // Only std::invalid_argument is caught, so an exception of another type also fails the
        // test. The exact message is part of what is checked.
        try {
            SeriesDownloadBox::mergeEpisodesAcrossQualities({});
            QFAIL("no error for an empty list");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("qualities must not be empty"));
        }
    }

    // Groups are ranked by quality, highest first. Each episode comes from the best group that has
    // a link for it. Named episodes come first, sorted like canonical names, then unnamed ones by
    // position, and the quality code is that of the top group.
    void merge_data()
    {
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("qualityCode");

        // With one group nothing is sorted: "2" stays ahead of "1".
        QTest::newRow("single group unchanged")
            << QByteArray(R"([{"quality_code": "a", "episodes": [{"name": "2", "link": "x"}, {"name": "1", "link": "y"}]}])")
            << QStringList{u"2"_qs, u"1"_qs} << QStringList{u"x"_qs, u"y"_qs} << "a";
        // 1080 ranks first although it is second in the input. Its " 5" matches "5" after trimming
        // but has no link, so the whole lower entry replaces it. That is why the expected name has
        // no leading blank.
        QTest::newRow("empty link taken from lower quality")
            << QByteArray(R"([{"main_quality": "720 x264", "quality_code": "sd", "episodes": [{"name": "5", "link": "sd5"}, {"name": "4", "link": "sd4"}]},
                              {"main_quality": "1080 x264", "quality_code": "hd", "episodes": [{"name": "4", "link": "hd4"}, {"name": " 5", "link": ""}]}])")
            << QStringList{u"4"_qs, u"5"_qs} << QStringList{u"hd4"_qs, u"sd5"_qs} << "hd";
        // The second group is empty but still makes this a real merge, so sorting applies. The
        // keys are 0, 2 and 10.
        QTest::newRow("names ordered by number then text")
            << QByteArray(R"([{"quality": "480p", "episodes": [{"name": "10", "link": "a"}, {"name": "ویژه", "link": "b"}, {"name": "2", "link": "c"}]}, {"quality": "720p", "episodes": []}])")
            << QStringList{u"ویژه"_qs, u"2"_qs, u"10"_qs} << QStringList{u"b"_qs, u"c"_qs, u"a"_qs} << "";
        // At position 0 the high entry has no link, so low0 is used. At position 1 high1 beats
        // low1, and its blank name counts as unnamed yet is kept as stored.
        QTest::newRow("unnamed by position after named, linked one wins")
            << QByteArray(R"([{"quality": "480", "quality_code": "low", "episodes": [{"link": "low0"}, {"link": "low1"}, {"name": "x", "link": "lowx"}]},
                              {"quality": "1080", "quality_code": "high", "episodes": [{"link": ""}, {"name": " ", "link": "high1"}]}])")
            << QStringList{u"x"_qs, QString(), u" "_qs} << QStringList{u"lowx"_qs, u"low0"_qs, u"high1"_qs} << "high";
        QTest::newRow("unnamed without any link still kept")
            << QByteArray(R"([{"quality": "720", "episodes": [{"size": "a"}]}, {"quality": "1080", "episodes": [{"size": "b"}]}])")
            << QStringList{QString()} << QStringList{QString()} << "";
        // Both labels have key 720, so the sort must be stable for "first" to supply the link and
        // the code.
        QTest::newRow("equal rank keeps input order")
            << QByteArray(R"([{"quality": "720a", "quality_code": "first", "episodes": [{"name": "1", "link": "f"}]},
                              {"quality": "720b", "quality_code": "second", "episodes": [{"name": "1", "link": "s"}]}])")
            << QStringList{u"1"_qs} << QStringList{u"f"_qs} << "first";
        // The named entry and the unnamed one at position 0 must come out as two episodes. Keying
        // both by plain text built from the position could fold them into one.
        QTest::newRow("a name never collides with a position")
            << QByteArray(R"([{"quality": "720", "episodes": [{"link": "p0"}, {"name": "__idx_0", "link": "n"}]}, {"quality": "480", "episodes": []}])")
            << QStringList{u"__idx_0"_qs, QString()} << QStringList{u"n"_qs, u"p0"_qs} << "";
    }

    void merge()
    {
        QFETCH(QByteArray, groups);
        const QualityInfo merged = SeriesDownloadBox::mergeEpisodesAcrossQualities(::groups(groups));
        QTEST(names(merged.episodes()), "names");
        QTEST(links(merged.episodes()), "links");
        QTEST(merged.qualityCode(), "qualityCode");
    }

    // A name with visible text is trimmed and beats the number passed in: " 7 " with number 4
    // gives 7. The number is used only for a blank name.
    void episodeLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("label");
        QTest::newRow("blank name") << "  " << 4 << "قسمت 4";
        QTest::newRow("named") << " 7 " << 4 << "قسمت 7";
        QTest::newRow("text name") << "ویژه" << 1 << "قسمت ویژه";
    }

    void episodeLabels()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QTEST(MovieInfo::fromJson(QJsonObject{{u"name"_qs, name}}).episodeLabel(number), "label");
    }

    // native_ has two spellings that are not interchangeable: movieTypeName writes "native_",
    // while the JSON key is "native". Passing the JSON key to movieTypeFromName yields subtitle,
    // the fallback for unknown names, without any error.
    void movieTypeNames()
    {
        for (MovieType t : allMovieTypes)
            QCOMPARE(movieTypeFromName(movieTypeName(t)), t);
        QCOMPARE(movieTypeName(MovieType::native_), u"native_"_qs);
        QCOMPARE(movieTypeJsonKey(MovieType::native_), u"native"_qs);
        QCOMPARE(movieTypeFromName(u"native"), MovieType::subtitle);
        QCOMPARE(movieTypeFromName(u""), MovieType::subtitle);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstMediaLinks)
#include "tst_media_links.moc"
