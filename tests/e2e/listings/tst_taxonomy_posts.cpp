// TaxonomyPostsBloc against the demo service: both forms and what each filter sends, paging to
// the empty page with rows inserted (never reset), loads overtaken by a filter change (the older
// answer, a first page or a late further page, is dropped), a failed first or further page, an
// unknown genre, and pages that repeat earlier titles or are short (the demo's page switches).

#include "listing_test_support.h"
#include "state/filter_choices.h"
#include "taxonomy_posts/taxonomy_posts_bloc.h"

#include <QSignalSpy>

using Kind = TaxonomyPostsState::Kind;
using Record = StateRecord<TaxonomyPostsBloc, TaxonomyPostsState>;

namespace {

TaxonomyPostsArgs genreArgs(qint64 id, const QString &title = QStringLiteral("درام"))
{
    return TaxonomyPostsArgs::forTaxonomy(QStringLiteral("genres"), id, title);
}

bool settled(const TaxonomyPostsBloc &bloc)
{
    const Kind k = bloc.state().kind();
    return k == Kind::TaxonomyPostsSuccess || k == Kind::TaxonomyPostsError;
}

} // namespace

class TestTaxonomyPosts : public QObject
{
    Q_OBJECT

    ListingPeer m_peer;

    QList<Post> directPage(const QString &type, int page)
    {
        const auto r = QCoro::waitFor(m_peer.repo.getPostWithTaxonomy(QStringLiteral("genres"), 3, 0, type, QString(), 0, page));
        return r.data().value_or(QList<Post>{});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.service.log())); }
    void init() { QVERIFY(m_peer.freshCase()); }
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // What the first load and a filter change ask for, and the filters view they show.
    void requestsOfEachForm_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("change"); // "kind:value" of one control, or "" for none
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<qint64>("shownGenre");
        QTest::addColumn<bool>("locked");

        const QVariant genre3 = QVariant::fromValue(genreArgs(3));
        QTest::newRow("genre: first page")
            << genre3 << "" << "/api/archive/genres/3"
            << QVariantMap{{"genre", "0"}, {"type", ""}, {"order_by", ""}, {"imdb", "0"}, {"page", "1"}} << qint64(3) << true;
        QTest::newRow("genre: a genre change is ignored")
            << genre3 << "genre:5" << "/api/archive/genres/3" << QVariantMap{{"genre", "0"}, {"page", "1"}} << qint64(3) << true;
        QTest::newRow("genre: a type")
            << genre3 << "type:series" << "/api/archive/genres/3" << QVariantMap{{"type", "series"}} << qint64(3) << true;
        QTest::newRow("genre: sort and score")
            << genre3 << "order:imdb_rate" << "/api/archive/genres/3" << QVariantMap{{"order_by", "imdb_rate"}} << qint64(3) << true;
        QTest::newRow("genre: the sort entry with no key sends none")
            << QVariant(QVariantMap{{"taxonomy", "genres"}, {"id", "3"}}) << "order:" << "/api/archive/genres/3"
            << QVariantMap{{"order_by", ""}} << qint64(3) << true;
        QTest::newRow("actor: a genre is sent")
            << QVariant(QVariantMap{{"taxonomy", "actor"}, {"id", 1}}) << "genre:5" << "/api/archive/actor/1"
            << QVariantMap{{"genre", "5"}} << qint64(5) << false;
        QTest::newRow("actor: a score")
            << QVariant(QVariantMap{{"taxonomy", "actor"}, {"id", 1}}) << "imdb:7" << "/api/archive/actor/1"
            << QVariantMap{{"imdb", "7"}, {"genre", "0"}} << qint64(0) << false;
        QTest::newRow("parameters without types: movies")
            << QVariant(QVariantMap{{"title", "x"}, {"broadcastStatus", "airing"}, {"free", true}, {"orderBy", "popular"}})
            << "" << "/api/archive/movies"
            << QVariantMap{{"genre", "0"}, {"imdb", "0"}, {"order_by", "popular"}, {"broadcast_status", "airing"},
                           {"dlbox_type", ""}, {"mini_serial", ""}, {"free", "on"}, {"is_dubbed", ""}, {"page", "1"}}
            << qint64(0) << false;
        QTest::newRow("parameters: the route's types")
            << QVariant(QVariantMap{{"postTypes", "series,anime"}, {"dubbed", "1"}}) << "" << "/api/archive/series,anime"
            << QVariantMap{{"is_dubbed", "on"}} << qint64(0) << false;
        QTest::newRow("parameters: a chosen type wins, a genre is sent")
            << QVariant(QVariantMap{{"postTypes", "series,anime"}}) << "type:anime" << "/api/archive/anime"
            << QVariantMap{} << qint64(0) << false;
        QTest::newRow("parameters: the animations chip")
            << QVariant(QVariantMap{{"postTypes", "series"}}) << "type:animation" << "/api/archive/animations"
            << QVariantMap{} << qint64(0) << false;
        QTest::newRow("parameters: a genre")
            << QVariant(QVariantMap{{"postTypes", "series"}}) << "genre:4" << "/api/archive/series"
            << QVariantMap{{"genre", "4"}} << qint64(4) << false;
    }
    void requestsOfEachForm()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, change);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(qint64, shownGenre);
        QFETCH(bool, locked);

        TaxonomyPostsBloc bloc(&m_peer.repo, TaxonomyPostsArgs::fromExtra(argument));
        Record record(bloc);
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        if (!change.isEmpty()) {
            m_peer.log->mark();
            const QString kind = change.section(':', 0, 0);
            const QString value = change.section(':', 1);
            if (kind == "genre")
                bloc.changeGenre(value.toLongLong());
            else if (kind == "type")
                bloc.changeType(value);
            else if (kind == "order")
                bloc.changeOrder(value);
            else
                bloc.changeImdb(value.toInt());
            QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsLoading);
            QVERIFY(waitUntil([&] { return settled(bloc); }));
        }
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsSuccess);
        const auto requests = m_peer.requests("/api/archive");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, path);
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            QCOMPARE(queryValue(requests.first(), it.key()), it.value().toString());
        QCOMPARE(bloc.state().filters().id, shownGenre);
        QCOMPARE(bloc.state().filters().lockGenre, locked);
        // Every load passes through the loading state.
        QCOMPARE(record.kinds().first(), Kind::TaxonomyPostsLoading);
    }

    // A genre's listing pages on past its last partial page until an empty page; each page
    // comes once, and rows are inserted into the grid's model, never reset after the first.
    void pagesUntilAnEmptyPage()
    {
        // A genre whose last page is a short one.
        const auto found = std::find_if(TempDb::genres.cbegin(), TempDb::genres.cend(),
                                        [](const Genre &x) { return x.count() > 20 && x.count() % 20 != 0; });
        QVERIFY(found != TempDb::genres.cend());
        const Genre &g = *found;
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(g.id(), g.name()));
        QSignalSpy resets(bloc.posts(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(bloc.posts(), &QAbstractItemModel::rowsInserted);
        bloc.load();
        pageToTheEnd(bloc, [&] { return settled(bloc); });

        const int pages = int((g.count() + 19) / 20) + 1;
        QCOMPARE(bloc.pagesLoaded(), pages);
        QCOMPARE(bloc.posts()->rowCount(), int(g.count()));
        QCOMPARE(bloc.state().postCount(), int(g.count()));
        QList<int> asked;
        for (const LoggedRequest &r : m_peer.requests("/api/archive"))
            asked.append(queryValue(r, "page").toInt());
        QList<int> expected;
        for (int p = 1; p <= pages; ++p)
            expected.append(p);
        QCOMPARE(asked, expected);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), pages - 1); // the empty page inserts nothing
        // After the end nothing more is asked for.
        m_peer.log->mark();
        bloc.loadMore();
        bloc.gridMoved(0, 0, 100, 600);
        QTest::qWait(300);
        QVERIFY(m_peer.requests("/api/archive").isEmpty());
    }

    // The fault of the listings: a filter change while a page is slow. The older load's answer
    // arrives last; it must neither replace the titles nor count as a page.
    void olderLoadsAnswerIsDropped()
    {
        const QList<qint64> series = idsOf(directPage("series", 1));
        QVERIFY(!series.isEmpty());
        m_peer.log->mark();
        m_peer.addFault("/api/archive/genres/3=latency:1500,times=1");
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        Record record(bloc);
        bloc.load();                // slow: every kind
        bloc.changeType("series");  // fast
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(idsOf(bloc.postItems()), series);
        // Let the slow answer arrive.
        QTest::qWait(1800);
        QCOMPARE(m_peer.requests("/api/archive").size(), 2);
        QCOMPARE(idsOf(bloc.postItems()), series);
        QCOMPARE(idsOf(bloc.state().posts()), series);
        QCOMPARE(bloc.pagesLoaded(), 1);
        QCOMPARE(record.kinds(), (QList<Kind>{Kind::TaxonomyPostsLoading, Kind::TaxonomyPostsLoading, Kind::TaxonomyPostsSuccess}));
        QCOMPARE(bloc.state().filters().postType, QStringLiteral("series"));
    }

    // A further page of the old filter arriving after the new filter's first page is not
    // appended, and the new load can page on at once.
    void lateFurtherPageOfTheOldFilterIsDropped()
    {
        const QList<qint64> series = idsOf(directPage("series", 1));
        const QList<qint64> seriesPage2 = idsOf(directPage("series", 2));
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        m_peer.addFault("/api/archive/genres/3=latency:1500,times=1");
        bloc.loadMore();            // page 2 of every kind: slow
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsLoadingMore);
        bloc.changeType("series");  // page 1 of series: fast
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::TaxonomyPostsSuccess; }));
        QCOMPARE(idsOf(bloc.postItems()), series);
        // The new load owns the running mark: its next page goes out before the old one lands.
        bloc.gridMoved(0, 0, 100, 600);
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsLoadingMore);
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::TaxonomyPostsSuccess; }));
        QTest::qWait(1800);
        QCOMPARE(idsOf(bloc.postItems()), series + seriesPage2);
        QCOMPARE(bloc.pagesLoaded(), 2);
    }

    void failedFirstPageShowsTheMessageAndRetries()
    {
        m_peer.addFault("/api/archive/genres/3=status-false,times=1");
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsError);
        QVERIFY(bloc.state().showError());
        QVERIFY(!bloc.state().message().isEmpty());
        // More is never asked for from the error view.
        bloc.loadMore();
        bloc.gridMoved(0, 0, 100, 600);
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsError);
        // "تلاش مجدد" loads anew.
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsSuccess);
        QCOMPARE(bloc.posts()->rowCount(), 20);
    }

    void failedFurtherPageKeepsTheTitlesAndIsAskedAgain()
    {
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        const QList<qint64> first = idsOf(bloc.postItems());
        m_peer.addFault("/api/archive/genres/3=http-5xx:502,times=1");
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.state().kind(), Kind::TaxonomyPostsSuccess);
        QVERIFY(bloc.state().hasMore());
        QCOMPARE(idsOf(bloc.postItems()), first);
        QCOMPARE(bloc.pagesLoaded(), 1);
        // The next scroll asks for the same page again.
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.posts()->rowCount(), 40);
        QList<int> asked;
        for (const LoggedRequest &r : m_peer.requests("/api/archive"))
            asked.append(queryValue(r, "page").toInt());
        QCOMPARE(asked, (QList<int>{1, 2, 2}));
    }

    // A genre the catalogue does not know: the empty state, and the genre drop-down's fallback.
    void unknownGenre()
    {
        TaxonomyPostsBloc bloc(&m_peer.repo, TaxonomyPostsArgs::fromExtra(QVariantMap{{"taxonomy", "genres"}, {"id", 98765}}));
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.state().showEmpty());
        QVERIFY(!bloc.state().hasMore());
        QCOMPARE(bloc.title(), QStringLiteral("آرشیو"));
        QCOMPARE(bloc.state().filters().id, 98765);
        QCOMPARE(filters::genreChoice(bloc.state().filters().id, TempDb::genres), QStringLiteral("ژانر"));
        QCOMPARE(TaxonomyPostsBloc::emptyText(), QStringLiteral("محتوایی در این دسته پیدا نشد"));
    }

    // Nothing is emitted after close, not even the answer in flight.
    void nothingAfterClose()
    {
        m_peer.addFault("/api/archive/genres/3=latency:800,times=1");
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        Record record(bloc);
        bloc.load();
        bloc.close();
        QTest::qWait(1500);
        QCOMPARE(record.kinds(), QList<Kind>{Kind::TaxonomyPostsLoading});
    }

    // Page shapes from the demo's switches: a page repeating some earlier titles keeps paging
    // (all its titles appended), a page repeating all of them is appended and ends paging; a
    // page of 3 titles does not end it.
    void repeatedAndShortPages_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("pages");     // pages asked for
        QTest::addColumn<int>("titles");    // titles shown after them
        QTest::addColumn<int>("distinct");  // of which distinct
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("5 of 20 repeated") << "overlap:5" << 2 << 40 << 35 << true;
        QTest::newRow("a whole page repeated") << "overlap" << 2 << 40 << 20 << false;
        QTest::newRow("pages of 3") << "page-size:3" << 2 << 6 << 6 << true;
    }
    void repeatedAndShortPages()
    {
        QFETCH(QString, fault);
        QFETCH(int, pages);
        QFETCH(int, titles);
        QFETCH(int, distinct);
        QFETCH(bool, hasMore);
        m_peer.addFault(QStringLiteral("/api/archive/genres/3=") + fault);
        TaxonomyPostsBloc bloc(&m_peer.repo, genreArgs(3));
        bloc.load();
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        for (int page = 2; page <= pages; ++page) {
            bloc.gridMoved(0, 0, 100, 600);
            QVERIFY(waitUntil([&] { return settled(bloc); }));
        }
        QCOMPARE(bloc.pagesLoaded(), pages);
        QCOMPARE(bloc.posts()->rowCount(), titles);
        const QList<qint64> ids = idsOf(bloc.postItems());
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), distinct);
        QCOMPARE(bloc.state().hasMore(), hasMore);
    }
};

QTEST_GUILESS_MAIN(TestTaxonomyPosts)
#include "tst_taxonomy_posts.moc"
