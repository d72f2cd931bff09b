// The download chooser: the requests it hands to the download manager (title, quality, size),
// episodes completed from their group, which file of an episode each quality offers, the groups
// of the bulk actions, the texts; and the chooser's state holder acting on a film and a series,
// through the real access gate (the account state in memory) and the real clipboard.

#include "data/local/temp_db.h"
#include "data/remote/model/app/vip_info.h"
#include "data/remote/model/videos/media_links.h"
#include "post_download/post_download_controller.h"
#include "post_download/post_download_rules.h"
#include "stream_choice/stream_choice_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace post_download;

namespace {

// Text that fails to parse yields a null document and so an empty object. A typo in a literal
// therefore shows up as missing keys in a later comparison, not as a parse error here.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Named episodes "1".."count" linked as prefix-N; a name in `unlinked` has no link; extra keys per
// name go into that episode.
QJsonArray namedEpisodes(int count, const QString &prefix, const QList<int> &unlinked = {},
                         const QHash<int, QJsonObject> &extra = {})
{
    QJsonArray episodes;
    for (int i = 1; i <= count; ++i) {
        // A name absent from `extra` gives an empty object. "name" and "link" are inserted
        // afterwards, so they replace any such keys the extra object carries.
        QJsonObject e = extra.value(i);
        e.insert(QStringLiteral("name"), QString::number(i));
        // An unlinked episode keeps its place and its name and only gets an empty link, so the
        // positions of the episodes after it don't shift. With count 5 and {3}, the links are
        // prefix1, prefix2, empty, prefix4, prefix5.
        e.insert(QStringLiteral("link"), unlinked.contains(i) ? QString() : prefix + QString::number(i));
        episodes.append(e);
    }
    return episodes;
}

// One bare number feeds three keys: "1080" becomes quality "1080p", main_quality "1080" and
// quality_code "q1080". Expected values elsewhere depend on which of the three a text is built
// from: request qualities show "1080p", menu labels show "1080".
QJsonObject group(const QString &quality, const QString &encoders, const QString &size, const QJsonArray &episodes)
{
    return {{QStringLiteral("quality"), quality + QStringLiteral("p")},
            {QStringLiteral("main_quality"), quality},
            {QStringLiteral("quality_code"), QStringLiteral("q") + quality},
            {QStringLiteral("encoders"), encoders},
            {QStringLiteral("size"), size},
            {QStringLiteral("episodes"), episodes}};
}

QualityInfo qualityInfo(const QJsonObject &g)
{
    return QualityInfo::fromJson(g);
}

// Season "1": subtitled 720 (listed first; episodes 1-7) and 1080 by PSA (episodes 1-7, episode 3
// without a link, episode 7 with its own size); dubbed 480 with five unnamed episodes, the third
// without a link. Season "" (no name): native 720, episodes 1-2.
QList<Season> seasons()
{
    // Only the 1080 group receives this extra size, so its episode 7 shows 320 MB while its other
    // episodes fall back to the group's 300 MB.
    QHash<int, QJsonObject> seventh{{7, QJsonObject{{QStringLiteral("size"), QStringLiteral("320 MB")}}}};
    QJsonArray unnamed;
    // The links count from zero, so the third entry (i == 2) is the empty one and the usable links
    // are d-0, d-1, d-3 and d-4. There is no "name" key, which forces lookups to go by position.
    for (int i = 0; i < 5; ++i)
        unnamed.append(QJsonObject{{QStringLiteral("link"), i == 2 ? QString() : QStringLiteral("d-%1").arg(i)}});
    const QJsonObject first{
        {QStringLiteral("name"), QStringLiteral("1")},
        {QStringLiteral("items"),
         QJsonObject{{QStringLiteral("subtitle"),
                      QJsonArray{group(QStringLiteral("720"), QString(), QStringLiteral("150 MB"),
                                       namedEpisodes(7, QStringLiteral("s720-"))),
                                 group(QStringLiteral("1080"), QStringLiteral("PSA"), QStringLiteral("300 MB"),
                                       namedEpisodes(7, QStringLiteral("s1080-"), {3}, seventh))}},
                     {QStringLiteral("dubbed"),
                      QJsonArray{group(QStringLiteral("480"), QString(), QStringLiteral("90 MB"), unnamed)}}}}};
    const QJsonObject second{
        {QStringLiteral("name"), QString()},
        {QStringLiteral("items"),
         QJsonObject{{QStringLiteral("native"), QJsonArray{group(QStringLiteral("720"), QStringLiteral("RMT"), QString(),
                                                                 namedEpisodes(2, QStringLiteral("n-")))}}}}};
    return {Season::fromJson(first), Season::fromJson(second)};
}

// A film: subtitled 1080 by PSA and 720 without an encoder; a dubbed file without a link.
MovieDownloadBox filmBox()
{
    return MovieDownloadBox::fromJson(object(QStringLiteral(R"({
        "subtitle": [{"name": "Lost Mirror 1080p", "quality": "1080p", "main_quality": "1080", "encoder": "PSA",
                      "size": "2.1 GB", "link": "f1080"},
                     {"quality": "720p", "main_quality": "720", "size": "1.1 GB", "link": "f720"}],
        "dubbed": [{"quality": "720p", "main_quality": "720", "size": "1.2 GB", "link": ""}]})")));
}

const MovieType sub = MovieType::subtitle;

// Writes the two account values the access gate reads. Call it before the action under test;
// init() sets both to true, and a test about refusal overrides them.
void grantAccess(bool loggedIn, bool vip)
{
    TempDb::isLoggedIn().setValue(loggedIn);
    TempDb::vipInfo().setValue(VipInfo::fromJson(QJsonObject{{QStringLiteral("have_vip"), vip}}));
}

// Collects one argument from each recorded emission as text, in the order of emission, so a single
// comparison checks both the count and the order. The argument index must exist in the signal.
QStringList column(const QSignalSpy &spy, int argument)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(argument).toString());
    return out;
}

// "کیفیت " and the parts joined by " · ", each between first-strong isolate marks.
QString menuText(const QStringList &parts)
{
    QStringList shown;
    // The isolates keep a Latin or numeric part such as "320 MB" from being reordered by the
    // right-to-left text around it. They are part of the expected string, so a label without them
    // doesn't compare equal.
    for (const QString &part : parts)
        shown.append(QChar(0x2068) + part + QChar(0x2069));
    return QStringLiteral("کیفیت ") + shown.join(QStringLiteral(" · "));
}

// Reads the menu of the latest emission only: its first argument is a list of maps, each with a
// "text". The spy must hold at least one emission, because last() on an empty list is invalid.
QStringList rowTexts(const QSignalSpy &asked)
{
    QStringList out;
    for (const QVariant &row : asked.last().at(0).toList())
        out.append(row.toMap().value(QStringLiteral("text")).toString());
    return out;
}

} // namespace

// Each test builds its own controller through film() or series(), so choices, open cards and
// pending questions don't leak between tests. What does outlive a controller, the account state
// and the clipboard, is reset in init().
class TestPostDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostDownloadController> film()
    {
        // The film form takes a box and an empty season list; the series form below passes no box
        // and fills the seasons. The ids 41 and 42 and the two poster addresses differ, so a
        // queued request shows which controller it came from.
        return std::make_unique<PostDownloadController>(false, filmBox(), 41, QStringLiteral("http://img/p.jpg"),
                                                        QList<Season>(), QStringLiteral("The Lost Mirror"));
    }
    std::unique_ptr<PostDownloadController> series()
    {
        return std::make_unique<PostDownloadController>(true, std::nullopt, 42, QStringLiteral("http://img/s.jpg"),
                                                        seasons(), QStringLiteral("Hidden Signal"));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The reset comes
    // before the grant, since the other order could wipe the access just given. The clipboard is
    // shared by the whole process, so text left by an earlier test would break the checks that
    // expect it to be empty.
    void init()
    {
        TempDb::resetForTesting();
        grantAccess(true, true);
        QGuiApplication::clipboard()->clear();
    }

    // The rows pair a file's JSON with the place it was requested from. An absent season and an
    // empty one are separate inputs, which is why "-" is needed as a marker: a plain string column
    // can't hold "no value".
    void requestTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("season");
        QTest::addColumn<int>("episode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("size");
        // season "-" and episode 0: not given.
        QTest::newRow("film: the title alone, its free-text name left out")
            << R"({"name": "Mirror 1080p", "quality": "1080p", "encoder": "PSA", "size": "2 GB"})" << "-" << 0
            << "T" << "1080p - PSA" << "2 GB";
        QTest::newRow("episode named by its trimmed name, no encoder")
            << R"({"name": " 7 ", "quality": "720p", "size": "150 MB"})" << "1" << 7 << "T - فصل 1 - قسمت 7"
            << "720p" << "150 MB";
        QTest::newRow("unnamed episode: its number")
            << R"({"name": "  ", "quality": "480p", "encoder": "X"})" << "2" << 4 << "T - فصل 2 - قسمت 4"
            << "480p - X" << "";
        QTest::newRow("empty season name left out")
            << R"({"name": "Pilot", "quality": "1080p"})" << "" << 1 << "T - قسمت Pilot" << "1080p" << "";
    }

    void requestTexts()
    {
        QFETCH(QString, file);
        QFETCH(QString, season);
        QFETCH(int, episode);
        const MovieInfo info = MovieInfo::fromJson(object(file));
        // Both optionals start unset and are filled only when the row gives a value. The empty
        // season name is therefore passed on as a set but empty string, and its expected title
        // goes straight from "T" to the episode part.
        RequestOrigin origin{QStringLiteral("T"), 9, QStringLiteral("poster"), std::nullopt, std::nullopt};
        if (season != QLatin1String("-"))
            origin.seasonName = season;
        if (episode > 0)
            origin.episodeNumber = episode;
        const DownloadRequest r = downloadRequest(info, origin);
        // QTEST compares with the named column of the current row, so the title, quality and size
        // columns need no QFETCH.
        QTEST(r.title, "title");
        QTEST(r.quality, "quality");
        QTEST(r.sizeLabel, "size");
        // The id and the poster come from the origin, not from the file, so they are the same for
        // each row.
        QCOMPARE(r.postId, 9);
        QCOMPARE(r.posterUrl, QStringLiteral("poster"));
    }

    // The first half gives an episode that has only a name and a link, so the rest has to come
    // from the group. The second half gives one with its own quality, encoder and size, which the
    // group must not replace.
    void enrichment()
    {
        const QualityInfo g = qualityInfo(group(QStringLiteral("1080"), QStringLiteral("PSA"), QStringLiteral("300 MB"), {}));
        const MovieInfo bare = MovieInfo::fromJson(object(QStringLiteral(R"({"name": "3", "link": "l3"})")));
        const MovieInfo e = enrichedFromGroup(bare, g);
        QCOMPARE(e.name(), QStringLiteral("3"));
        QCOMPARE(e.link(), QStringLiteral("l3"));
        QCOMPARE(e.quality(), QStringLiteral("1080p"));
        QCOMPARE(e.mainQuality(), QStringLiteral("1080"));
        QCOMPARE(e.qualityCode(), QStringLiteral("q1080"));
        QCOMPARE(e.encoder(), QStringLiteral("PSA"));
        QCOMPARE(e.size(), QStringLiteral("300 MB"));

        // The episode's own values stay.
        const MovieInfo own = MovieInfo::fromJson(object(QStringLiteral(
            R"({"name": "3", "link": "l3", "quality": "1080p HDR", "encoder": "Own", "size": "1 GB", "subtitle_types": "soft"})")));
        const MovieInfo kept = enrichedFromGroup(own, g);
        QCOMPARE(kept.quality(), QStringLiteral("1080p HDR"));
        QCOMPARE(kept.encoder(), QStringLiteral("Own"));
        QCOMPARE(kept.size(), QStringLiteral("1 GB"));
        QCOMPARE(kept.subtitleTypes(), QStringLiteral("soft"));
        // Filling works field by field: this episode brought its own quality "1080p HDR" but no
        // main quality, and still receives "1080" from the group.
        QCOMPARE(kept.mainQuality(), QStringLiteral("1080"));
    }

    // The input is deliberately out of order. The group with only "quality" still gets a label and
    // a rank from it, and "1080 x265" is expected beside plain 1080 and ahead of 720 although it
    // isn't a pure number.
    void typeGroupsOrder()
    {
        const SeriesDownloadBox box = SeriesDownloadBox::fromJson(object(QStringLiteral(R"({"subtitle": [
            {"main_quality": "720"}, {"main_quality": "1080", "encoders": "A"}, {"quality": "480"},
            {"main_quality": "1080 x265", "encoders": "B"}]})")));
        QStringList labels;
        for (const QualityInfo &g : typeGroups(box, sub, std::nullopt))
            labels.append(qualityLabel(g));
        QCOMPARE(labels, (QStringList{"1080", "1080 x265", "720", "480"}));
        // A chosen quality narrows the list to its matching group, and a type that has no groups
        // gives an empty list.
        QCOMPARE(typeGroups(box, sub, QStringLiteral("720")).size(), 1);
        QVERIFY(typeGroups(box, MovieType::dubbed, std::nullopt).isEmpty());
    }

    // The calls below spell out post_download:: because this test has the same name as the
    // function it checks, and inside the class the unqualified name would find the member instead.
    void episodeFileOptions()
    {
        const SeriesDownloadBox box = seasons().at(0).items();
        const QList<QualityInfo> groups = typeGroups(box, sub, std::nullopt);
        // Builds the tile's episode from a name alone. The files offered must come from the
        // groups, since this object has no link, quality or size of its own.
        const auto named = [](const char *name) {
            return MovieInfo::fromJson(QJsonObject{{QStringLiteral("name"), QLatin1String(name)}});
        };

        // Episode 7 in 1080 and 720: one option each, highest first, encoder and size from the
        // file or its group.
        QList<FileOption> options = post_download::episodeFileOptions(groups, named(" 7"), 99);
        // The lookup used the name " 7" with position 99, which is beyond both groups. Two results
        // show that the name, with its spaces trimmed, decides and the position is ignored for a
        // named episode.
        QCOMPARE(options.size(), 2);
        QCOMPARE(options.at(0).label, menuText({"1080", "PSA", "320 MB"}));
        // The same label written out character by character, so that a mistake shared by
        // menuText() and the code under test can't go unnoticed.
        QCOMPARE(options.at(0).label, u"کیفیت \u20681080\u2069 · \u2068PSA\u2069 · \u2068320 MB\u2069"_qs);
        // The file in the option is the group's own entry completed from the group: the link
        // belongs to the episode, the encoder PSA to the group.
        QCOMPARE(options.at(0).file.link(), QStringLiteral("s1080-7"));
        QCOMPARE(options.at(0).file.encoder(), QStringLiteral("PSA"));
        QCOMPARE(options.at(1).label, menuText({"720", "150 MB"}));
        QCOMPARE(options.at(1).file.quality(), QStringLiteral("720p"));

        // Episode 3 has no link in 1080: only 720 is offered. An unknown name: nothing.
        options = post_download::episodeFileOptions(groups, named("3"), 0);
        // Position 0 was passed along with the name "3". Getting s720-3 and not s720-1 confirms
        // again that the name wins, and the unknown "12" doesn't fall back to position 0 either.
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.at(0).file.link(), QStringLiteral("s720-3"));
        QVERIFY(post_download::episodeFileOptions(groups, named("12"), 0).isEmpty());

        // Unnamed entries by position; a position without a link or out of range offers nothing.
        const QList<QualityInfo> dubbed = typeGroups(box, MovieType::dubbed, std::nullopt);
        // An empty name switches the lookup to the position, counted from zero, so 1 gives d-1.
        options = post_download::episodeFileOptions(dubbed, named(""), 1);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.at(0).file.link(), QStringLiteral("d-1"));
        QCOMPARE(options.at(0).label, menuText({"480", "90 MB"}));
        // Position 2 is the entry with the empty link, and position 5 is one past the last of the
        // five entries.
        QVERIFY(post_download::episodeFileOptions(dubbed, named(""), 2).isEmpty());
        QVERIFY(post_download::episodeFileOptions(dubbed, named(""), 5).isEmpty());
    }

    // A merged group lists its named episodes first; an unnamed tile stands for the position it
    // had in its own group, not for its place in the merged list.
    void tileSourcePositions()
    {
        // The first group holds named "1" and "2" at positions 0 and 1, then unnamed a-x and a-y
        // at 2 and 3. The second holds five unnamed files, b-0 to b-4, at positions 0 to 4.
        QJsonArray mixed = namedEpisodes(2, QStringLiteral("a-"));
        mixed.append(QJsonObject{{QStringLiteral("link"), QStringLiteral("a-x")}});
        mixed.append(QJsonObject{{QStringLiteral("link"), QStringLiteral("a-y")}});
        QJsonArray plain;
        for (int i = 0; i < 5; ++i)
            plain.append(QJsonObject{{QStringLiteral("link"), QStringLiteral("b-%1").arg(i)}});
        const QList<QualityInfo> groups{qualityInfo(group(QStringLiteral("1080"), {}, {}, mixed)),
                                        qualityInfo(group(QStringLiteral("720"), {}, {}, plain))};
        const QualityInfo merged = SeriesDownloadBox::mergeEpisodesAcrossQualities(groups);
        // The two groups hold nine files, but the unnamed ones at positions 2 and 3 occur in both
        // and share a tile. That leaves two named tiles and five unnamed ones.
        QCOMPARE(merged.episodes().size(), 7);
        const QList<int> sources = post_download::tileSourcePositions(merged, groups);
        // The two leading entries are the named tiles. The unnamed tiles then restart at 0, so the
        // tile at index 2 stands for position 0 and the one at index 6 for position 4.
        QCOMPARE(sources, (QList<int>{0, 1, 0, 1, 2, 3, 4}));
        // The merged list's third tile is position 0's unnamed file; the 1080 group's episode "1" at that
        // position is another episode.
        QCOMPARE(merged.episodes().at(2).link(), QStringLiteral("b-0"));
        const QList<FileOption> options = post_download::episodeFileOptions(groups, merged.episodes().at(2), sources.at(2));
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.at(0).file.link(), QStringLiteral("b-0"));
        // The tile at index 4 stands for position 2, where both groups have an unnamed file (a-x
        // and b-2), so it offers two options. Passing the index 4 itself would look up a different
        // episode.
        QCOMPARE(post_download::episodeFileOptions(groups, merged.episodes().at(4), sources.at(4)).size(), 2);

        // One group (or a chosen quality): positions as they are.
        QCOMPARE(post_download::tileSourcePositions(groups.at(1), {groups.at(1)}), (QList<int>{0, 1, 2, 3, 4}));
        // An empty group list also leaves the positions as they are, even for a group that mixes
        // named and unnamed episodes.
        QCOMPARE(post_download::tileSourcePositions(groups.at(0), {}), (QList<int>{0, 1, 2, 3}));
    }

    void bulkChoicesAndTexts()
    {
        const QList<QualityInfo> groups{
            qualityInfo(group(QStringLiteral("1080"), QStringLiteral("PSA"), QStringLiteral("3 GB"),
                              namedEpisodes(2, QStringLiteral("h-")))),
            qualityInfo(group(QStringLiteral("720"), QString(), QString(), namedEpisodes(2, QString(), {1, 2}))),
            qualityInfo(group(QStringLiteral("480"), QString(), QStringLiteral("1 GB"), namedEpisodes(1, QStringLiteral("l-"))))};
        // The 720 group has two episodes but no link, so it is left out. The 480 group keeps index
        // 2, its place in the full list, and isn't renumbered to 1; a pick can then address the
        // original groups directly.
        QCOMPARE(bulkGroupOptions(groups),
                 (QList<GroupOption>{{0, menuText({"1080", "PSA", "3 GB"})}, {2, menuText({"480", "1 GB"})}}));
        // One link per line with no trailing line break. A group without links gives an empty
        // text.
        QCOMPARE(groupLinksText(groups.at(0)), QStringLiteral("h-1\nh-2"));
        QCOMPARE(groupLinksText(groups.at(1)), QString());

        // Episode 3 without a link: the others keep their position as their number.
        const QualityInfo g = qualityInfo(group(QStringLiteral("1080"), QStringLiteral("PSA"), QStringLiteral("300 MB"),
                                                namedEpisodes(5, QStringLiteral("e-"), {3})));
        // The episode number is left unset in the origin because groupRequests() works out each
        // episode's part of the title itself; only the season and the post's data are shared by
        // all requests.
        const QList<DownloadRequest> requests =
            groupRequests(g, RequestOrigin{QStringLiteral("T"), 5, QStringLiteral("p"), QStringLiteral("2"), std::nullopt});
        QStringList titles;
        // Joining four fields into one string lets a single list comparison check the count, the
        // order and the contents of the requests.
        for (const DownloadRequest &r : requests)
            titles.append(r.title + QLatin1Char('|') + r.url + QLatin1Char('|') + r.quality + QLatin1Char('|') + r.sizeLabel);
        QCOMPARE(titles, (QStringList{"T - فصل 2 - قسمت 1|e-1|1080p - PSA|300 MB", "T - فصل 2 - قسمت 2|e-2|1080p - PSA|300 MB",
                                      "T - فصل 2 - قسمت 4|e-4|1080p - PSA|300 MB", "T - فصل 2 - قسمت 5|e-5|1080p - PSA|300 MB"}));
        // The count passed is that of the requests made, 4, not the group's 5 episodes.
        QCOMPARE(episodesQueuedText(int(requests.size())), QStringLiteral("4 قسمت به دانلود اضافه شد"));
    }

    void texts()
    {
        QCOMPARE(chooserTitle(), QStringLiteral("باکس دانلود"));
        // The zero-width non-joiner is written as an escape because it is invisible in source
        // text; dropping it would make the comparison fail with no visible difference.
        QCOMPARE(downloadOrCopyQuestion(), QStringLiteral("می\u200Cخواهید این مورد را دانلود کنید یا لینک آن را کپی کنید؟"));
        QCOMPARE(allLinksCopiedText(), QStringLiteral("همه لینک\u200Cها کپی شدند"));
        QCOMPARE(linkCopiedText(), QStringLiteral("لینک کپی شد"));
        QCOMPARE(emptyText(), QStringLiteral("لینک دانلودی موجود نیست"));
        QCOMPARE(seasonEmptyText(), QStringLiteral("موردی برای دانلود موجود نیست"));
    }

    // Everything starts closed and unfiltered (no stored preference is read); the film's cards
    // and the series' seasons; the empty texts.
    void views()
    {
        auto f = film();
        QVariantMap v = f->view();
        QCOMPARE(v.value("title").toString(), QStringLiteral("باکس دانلود"));
        QCOMPARE(v.value("qualityPill").toString(), QStringLiteral("همه کیفیت\u200Cها"));
        QCOMPARE(v.value("fileAction").toString(), QStringLiteral("دانلود"));
        QVariantList cards = v.value("sections").toList();
        // The dubbed film file has no link, yet its card is still shown. Links matter when a file
        // is downloaded or copied, not for whether the card appears.
        QCOMPARE(cards.size(), 2);
        QVERIFY(!cards.at(0).toMap().value("expanded").toBool());
        // Choosing 1080 removes the dubbed card, whose only file is 720, and the 720 entry of the
        // subtitled card. That leaves one card with one entry.
        f->chooseQuality(QStringLiteral("1080"));
        // `cards` is a copy taken before the choice, so the view has to be read again to see the
        // change.
        cards = f->view().value("sections").toList();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.at(0).toMap().value("entries").toList().size(), 1);

        // Neither controller gets a box or seasons. Both the film and the series form must then
        // give the same empty text.
        const PostDownloadController noBox(false, std::nullopt, 1, {}, {}, QStringLiteral("T"));
        QCOMPARE(noBox.view().value("emptyText").toString(), QStringLiteral("لینک دانلودی موجود نیست"));
        const PostDownloadController noSeasons(true, std::nullopt, 1, {}, {}, QStringLiteral("T"));
        QCOMPARE(noSeasons.view().value("emptyText").toString(), QStringLiteral("لینک دانلودی موجود نیست"));

        auto s = series();
        v = s->view();
        QCOMPARE(v.value("seasonPill").toString(), QStringLiteral("همه\u200Cی فصل\u200Cها"));
        QVariantList shownSeasons = v.value("seasons").toList();
        QCOMPARE(shownSeasons.size(), 2);
        QVERIFY(!shownSeasons.at(0).toMap().value("expanded").toBool());
        // The season and the card inside it open separately, and both have to be open before tiles
        // can be read. The toggle with 1 opens the subtitled card, read below at position 1, and
        // leaves the dubbed card at position 0 closed.
        s->toggleSeason(0);
        s->toggleSection(QStringLiteral("s0"), 1);
        const QVariantMap season = s->view().value("seasons").toList().at(0).toMap();
        QVERIFY(season.value("expanded").toBool());
        const QVariantMap subtitled = season.value("sections").toList().at(1).toMap();
        QCOMPARE(subtitled.value("type").toInt(), movieTypeIndex(sub));
        const QVariantList tiles = subtitled.value("tiles").toList();
        // The 720 and 1080 groups each list episodes 1 to 7. With no quality chosen they are
        // merged by name, so 14 files make 7 tiles.
        QCOMPARE(tiles.size(), 7);
        QCOMPARE(tiles.at(6).toMap().value("label").toString(), QStringLiteral("قسمت 7"));
        // The dubbed card is closed: no tiles built.
        QVERIFY(!season.value("sections").toList().at(0).toMap().contains("tiles"));

        // Only the dubbed toggle: the second season (native only) is not shown.
        s->setDubbedToggle(true);
        QCOMPARE(s->view().value("seasons").toList().size(), 1);
    }

    void filmDownloadOrCopy()
    {
        auto f = film();
        // A spy records only what is emitted after it is built, so all four are set up before the
        // first action.
        QSignalSpy asked(f.get(), &PostDownloadController::downloadOrCopyAsked);
        QSignalSpy queued(f.get(), &PostDownloadController::enqueueRequested);
        QSignalSpy messages(f.get(), &PostDownloadController::message);
        QSignalSpy refused(f.get(), &PostDownloadController::accessRefused);

        // The first argument is the type's index and the second the file's place within that type;
        // 0 is the 1080 file and 1 the 720 file. The call only asks the question: nothing is
        // queued until answerDownload().
        f->downloadFilm(movieTypeIndex(sub), 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), downloadOrCopyQuestion());
        QCOMPARE(queued.size(), 0);
        f->answerDownload();
        QCOMPARE(queued.size(), 1);
        // The order of the signal's arguments is link, title, post id, poster, quality text, size.
        // The title is the film's own, not the file's name "Lost Mirror 1080p".
        QCOMPARE(queued.at(0), (QList<QVariant>{"f1080", "The Lost Mirror", qint64(41), "http://img/p.jpg", "1080p - PSA", "2.1 GB"}));
        // An answer with no question pending does nothing.
        f->answerDownload();
        QCOMPARE(queued.size(), 1);

        // Copy: the link on the clipboard and the snackbar.
        f->downloadFilm(movieTypeIndex(sub), 1);
        f->answerCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("f720"));
        // One message in total, although a download came before the copy: queuing a film file
        // sends no message of its own.
        QCOMPARE(column(messages, 0), QStringList{linkCopiedText()});

        // A file without a link passes the gate and queues nothing.
        f->downloadFilm(movieTypeIndex(MovieType::dubbed), 0);
        f->answerDownload();
        QCOMPARE(queued.size(), 1);
        // Access was granted, so the missing request comes from the empty link and not from a
        // refusal.
        QCOMPARE(refused.size(), 0);

        // Dismissed, or the chooser closed before the answer: nothing.
        f->downloadFilm(movieTypeIndex(sub), 0);
        // Both dismiss() and close() must drop the pending question. Otherwise the answer that
        // follows would queue f1080 and the count would go from 1 to 2.
        f->dismiss();
        f->answerDownload();
        f->downloadFilm(movieTypeIndex(sub), 0);
        f->close();
        f->answerDownload();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(messages.size(), 1);
    }

    // Neither row has a subscription. The guest is still told to log in, so the login check has to
    // take precedence over the subscription check.
    void gateRefuses_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("route");
        QTest::newRow("guest") << false << "برای دانلود ابتدا وارد حساب کاربری شوید" << "/auth";
        QTest::newRow("no subscription") << true << "برای دانلود نیاز به اشتراک فعال دارید" << "/subscription";
    }

    void gateRefuses()
    {
        QFETCH(bool, loggedIn);
        grantAccess(loggedIn, false);
        auto f = film();
        QSignalSpy queued(f.get(), &PostDownloadController::enqueueRequested);
        QSignalSpy refused(f.get(), &PostDownloadController::accessRefused);
        // Asking and answering together count as one attempt. The two attempts, one download and
        // one copy, must give two refusals, not one for each call.
        f->downloadFilm(movieTypeIndex(sub), 0);
        f->answerDownload();
        f->downloadFilm(movieTypeIndex(sub), 0);
        f->answerCopy();
        auto s = series();
        QSignalSpy seriesQueued(s.get(), &PostDownloadController::enqueueRequested);
        QSignalSpy seriesRefused(s.get(), &PostDownloadController::accessRefused);
        // With a quality chosen there is no menu to answer, so each of the three calls below runs
        // to its end and is expected to add exactly one refusal.
        s->chooseQuality(QStringLiteral("1080"));
        s->downloadAll(0, movieTypeIndex(sub));
        s->copyAll(0, movieTypeIndex(sub));
        s->downloadEpisode(0, movieTypeIndex(sub), 0);

        QCOMPARE(queued.size() + seriesQueued.size(), 0);
        // init() emptied the clipboard, so an empty text here means neither the film's copy nor
        // the series' copy wrote to it.
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QCOMPARE(refused.size(), 2);
        QCOMPARE(seriesRefused.size(), 3);
        // The refusal is a map holding the text to show and the route to open. The film's refusal
        // is checked for the text and the series' for the route.
        QTEST(refused.at(0).at(0).toMap().value("text").toString(), "text");
        QTEST(seriesRefused.at(0).at(0).toMap().value("route").toString(), "route");
    }

    // Episode 7 exists in 1080 and 720: with no quality chosen the user picks one; with a quality
    // chosen the shown file goes at once.
    void episodeTile()
    {
        auto s = series();
        QSignalSpy picks(s.get(), &PostDownloadController::pickAsked);
        QSignalSpy queued(s.get(), &PostDownloadController::enqueueRequested);
        QSignalSpy messages(s.get(), &PostDownloadController::message);
        const int type = movieTypeIndex(sub);

        // Tiles are addressed from zero, so 6 is the episode named "7".
        s->downloadEpisode(0, type, 6);
        QCOMPARE(picks.size(), 1);
        QCOMPARE(rowTexts(picks), (QStringList{menuText({"1080", "PSA", "320 MB"}), menuText({"720", "150 MB"})}));
        QCOMPARE(queued.size(), 0);
        // Rows are picked by their place in the menu, highest quality first, so 1 is the 720 file.
        // The request gets the group's 150 MB because that file has no size of its own.
        s->pick(1);
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.at(0), (QList<QVariant>{"s720-7", "Hidden Signal - فصل 1 - قسمت 7", qint64(42),
                                                "http://img/s.jpg", "720p", "150 MB"}));

        // Episode 3 has a link in 720 only: no question.
        s->downloadEpisode(0, type, 2);
        // A single option is taken without a menu, so the number of menus stays at 1 while the
        // queue grows.
        QCOMPARE(picks.size(), 1);
        QCOMPARE(queued.last().at(0).toString(), QStringLiteral("s720-3"));

        // Dismissing the menu ends the action.
        s->copyEpisode(0, type, 6);
        QCOMPARE(picks.size(), 2);
        s->dismiss();
        // After the dismissal the pick has no menu to refer to. If the pending copy survived, this
        // would put s1080-7 on the clipboard.
        s->pick(0);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        s->chooseQuality(QStringLiteral("1080"));
        s->downloadEpisode(0, type, 6);
        // With 1080 chosen the menu count stays at 2, and the request takes the file's own 320 MB
        // over the group's 300 MB.
        QCOMPARE(picks.size(), 2);
        QCOMPARE(queued.last(), (QList<QVariant>{"s1080-7", "Hidden Signal - فصل 1 - قسمت 7", qint64(42),
                                                 "http://img/s.jpg", "1080p - PSA", "320 MB"}));
        // The 1080 file of episode 3 has no link: nothing queued, nothing asked.
        const qsizetype before = queued.size();
        s->downloadEpisode(0, type, 2);
        // The 720 link of episode 3 isn't used in its place: a chosen quality is kept even when
        // its file can't be downloaded.
        QCOMPARE(queued.size(), before);

        s->copyEpisode(0, type, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s1080-1"));
        // Several episodes were queued before this copy, yet the copy's message is the only one,
        // so downloading a single episode is silent.
        QCOMPARE(column(messages, 0), QStringList{linkCopiedText()});

        // Unnamed episodes of a season without a name: numbered by position.
        s->chooseQuality(QStringLiteral("__all__"));
        s->downloadEpisode(0, movieTypeIndex(MovieType::dubbed), 3);
        // Position 3 counts from zero, giving link d-3 and the number 4 in the title. The unlinked
        // entry before it still counts.
        QCOMPARE(queued.last().at(0).toString(), QStringLiteral("d-3"));
        QCOMPARE(queued.last().at(1).toString(), QStringLiteral("Hidden Signal - فصل 1 - قسمت 4"));
        s->downloadEpisode(1, movieTypeIndex(MovieType::native_), 1);
        // This season's name is empty, so the title has no season part. The encoder in the next
        // check comes from the group, since the episode has none.
        QCOMPARE(queued.last().at(1).toString(), QStringLiteral("Hidden Signal - قسمت 2"));
        QCOMPARE(queued.last().at(4).toString(), QStringLiteral("720p - RMT"));
    }

    void downloadAndCopyAll()
    {
        auto s = series();
        QSignalSpy picks(s.get(), &PostDownloadController::pickAsked);
        QSignalSpy queued(s.get(), &PostDownloadController::enqueueRequested);
        QSignalSpy messages(s.get(), &PostDownloadController::message);
        const int type = movieTypeIndex(sub);

        // No quality: the two subtitled groups, highest first.
        s->downloadAll(0, type);
        QCOMPARE(rowTexts(picks), (QStringList{menuText({"1080", "PSA", "300 MB"}), menuText({"720", "150 MB"})}));
        // Row 0 of the menu is the 1080 group, and picking it queues its linked episodes at once.
        s->pick(0);
        // Episode 3 has no link in 1080: six queued, episode 4 keeps its number.
        QCOMPARE(queued.size(), 6);
        QCOMPARE(column(queued, 0), (QStringList{"s1080-1", "s1080-2", "s1080-4", "s1080-5", "s1080-6", "s1080-7"}));
        // Index 2 in the queue is episode 4, because episode 3 was skipped. It carries the group's
        // 300 MB, while index 5, episode 7, keeps its own 320 MB.
        QCOMPARE(queued.at(2).at(1).toString(), QStringLiteral("Hidden Signal - فصل 1 - قسمت 4"));
        QCOMPARE(queued.at(2).at(5).toString(), QStringLiteral("300 MB"));
        QCOMPARE(queued.at(5).at(5).toString(), QStringLiteral("320 MB"));
        // A bulk download gives one message for the whole group, with the number actually queued:
        // 6 of the 7 episodes.
        QCOMPARE(column(messages, 0), QStringList{"6 قسمت به دانلود اضافه شد"});

        // One group with links (dubbed): taken without asking.
        s->copyAll(0, movieTypeIndex(MovieType::dubbed));
        // The count is still the one from downloadAll() above, so the copy opened no menu. The
        // dubbed entry without a link is left out of the text and leaves no blank line.
        QCOMPARE(picks.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("d-0\nd-1\nd-3\nd-4"));
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("همه لینک\u200Cها کپی شدند"));

        // A chosen quality: its group at once.
        s->chooseQuality(QStringLiteral("720"));
        s->downloadAll(0, type);
        QCOMPARE(picks.size(), 1);
        // The 6 requests from 1080 plus all 7 from 720, where episode 3 does have a link.
        QCOMPARE(queued.size(), 13);
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("7 قسمت به دانلود اضافه شد"));

        // A card that is not shown (native in season 1), a season out of range: nothing.
        s->downloadAll(0, movieTypeIndex(MovieType::native_));
        s->copyAll(5, type);
        // Both calls must be ignored quietly: season 1 has no native card, and 5 is beyond the two
        // seasons.
        QCOMPARE(queued.size(), 13);
        QCOMPARE(picks.size(), 1);
    }
};

// The macro supplies main() and the application object, which must exist before the clipboard is
// used. The .moc include below is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestPostDownload)
#include "tst_post_download.moc"
