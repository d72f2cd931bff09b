// SearchBloc and the search screen's own state against the demo service: what a search sends,
// the 350 ms debounce, short text resetting, requests overtaken by a newer search (cancelled,
// producing no state, also for a further page), paging to the end (fewer than 10 titles, or no
// new title, ends it; the demo's page switches give the exact page sizes), the sort menu, launch
// arguments, chips removed, the advanced panel, and failed first and further pages.

#include "listing_test_support.h"
#include "search/search_bloc.h"
#include "search/search_screen_controller.h"

using Kind = SearchState::Kind;
using Record = StateRecord<SearchBloc, SearchState>;

namespace {

bool settled(const SearchBloc &bloc)
{
    const SearchState &s = bloc.state();
    return (s.kind() == Kind::SearchSuccess && !s.isLoadingMore()) || s.kind() == Kind::SearchError;
}

QStringList chipKeys(const SearchScreenController &screen)
{
    QStringList out;
    for (const QVariant &chip : screen.chips())
        out << chip.toMap().value("key").toString();
    return out;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

    ListingPeer m_peer;

    QList<LoggedRequest> searches() const { return m_peer.requests("/api/advanced_search"); }

    // Every title of a query, page by page as the service gives them.
    QList<qint64> allResults(const QString &query)
    {
        QList<qint64> ids;
        for (int page = 1;; ++page) {
            const auto r = QCoro::waitFor(m_peer.repo.search(query, nullptr, page, SearchOptions{}));
            const QList<Post> list = r.data().value_or(QList<Post>{});
            ids += idsOf(list);
            if (list.isEmpty())
                return ids;
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.service.log())); }
    void init() { QVERIFY(m_peer.freshCase()); }
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // Typing restarts the 350 ms delay on every keystroke; one search goes out for the last
    // text, with every key of the query.
    void typingSearchesOnceAfterTheDelay()
    {
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant());
        screen.open();
        QCOMPARE(bloc.state().kind(), Kind::SearchInitial);
        QVERIFY(screen.showEmptyHint());
        screen.setText("t");
        QTest::qWait(150);
        screen.setText("th");
        QTest::qWait(150);
        screen.setText(" the ");
        QVERIFY(!screen.showEmptyHint() || bloc.state().kind() == Kind::SearchInitial);
        QTest::qWait(250); // 250 ms after the last keystroke: nothing yet
        QCOMPARE(bloc.state().kind(), Kind::SearchInitial);
        QVERIFY(searches().isEmpty());
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(!screen.showEmptyHint());
        const auto sent = searches();
        QCOMPARE(sent.size(), 1);
        const QStringList keys{"s", "type", "genre_id", "imdb", "orderby", "country", "language", "age_rate",
                               "network", "actor", "director", "is_dubbed", "year_from", "year_to", "page"};
        QStringList sentKeys;
        for (const auto &item : QUrlQuery(sent.first().query).queryItems())
            sentKeys << item.first;
        QCOMPARE(sentKeys, keys);
        QCOMPARE(queryValue(sent.first(), "s"), QStringLiteral("the"));
        QCOMPARE(queryValue(sent.first(), "orderby"), QStringLiteral("date"));
        QCOMPARE(queryValue(sent.first(), "is_dubbed"), QString());
        QCOMPARE(queryValue(sent.first(), "page"), QStringLiteral("1"));
    }

    // One character after trimming resets to the hint.
    void shortTextResets()
    {
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant());
        screen.open();
        screen.setText("the");
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.postItems().size() > 0);
        screen.setText(" t  ");
        QVERIFY(screen.showEmptyHint());
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::SearchInitial; }));
        QCOMPARE(bloc.posts()->rowCount(), 0);
        QCOMPARE(bloc.query(), QString());
    }

    // A request overtaken by a newer query is cancelled and gives no state, even when its answer
    // would have come later.
    void overtakenRequestGivesNoState()
    {
        const QList<qint64> expected = idsOf(QCoro::waitFor(m_peer.repo.search("the", nullptr, 1, SearchOptions{.orderBy = "date"})).data().value_or(QList<Post>{}));
        m_peer.addFault("/api/advanced_search=latency:1500,times=1");
        SearchBloc bloc(&m_peer.repo);
        Record record(bloc);
        bloc.add(SearchQueryEvent{"zzzz"});
        QTest::qWait(200); // the first request is on its way
        bloc.add(SearchQueryEvent{"the"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QTest::qWait(1800);
        QCOMPARE(record.kinds(), (QList<Kind>{Kind::SearchLoading, Kind::SearchLoading, Kind::SearchSuccess}));
        QCOMPARE(idsOf(bloc.postItems()), expected);
        QCOMPARE(bloc.pagesLoaded(), 1);
        // The overtaken request was really abandoned, not only ignored.
        QByteArray body;
        QCOMPARE(controlRequest(m_peer.service, "GET", "/control/abandoned", &body), 200);
        const QJsonArray abandoned = QJsonDocument::fromJson(body).object().value("abandoned").toArray();
        QVERIFY2(abandoned.size() == 1 && abandoned.first()["path"].toString() == "/api/advanced_search"
                     && abandoned.first()["query"].toString().contains("s=zzzz"),
                 body.constData());
    }

    // The same for paging: a slow further page of the older query is cancelled by the new query;
    // it is neither appended nor counted, and the new query pages on.
    void overtakenFurtherPageIsDropped()
    {
        SearchBloc bloc(&m_peer.repo);
        bloc.add(SearchQueryEvent{"the"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.state().hasMore());
        m_peer.addFault("/api/advanced_search=latency:1500,times=1");
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(bloc.state().isLoadingMore());
        QTest::qWait(200);
        bloc.add(SearchQueryEvent{"he"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        const QList<qint64> first = idsOf(bloc.postItems());
        QTest::qWait(1800);
        QCOMPARE(idsOf(bloc.postItems()), first);
        QCOMPARE(bloc.pagesLoaded(), 1);
        QVERIFY(bloc.state().hasMore());
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(bloc.state().isLoadingMore());
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.pagesLoaded(), 2);
    }

    // Paging a query to its end: every title once; the last page has fewer than 10 titles or none.
    void pagesToTheEnd()
    {
        const QList<qint64> all = allResults("the");
        QVERIFY(all.size() > 100);
        SearchBloc bloc(&m_peer.repo);
        bloc.add(SearchQueryEvent{"the"});
        pageToTheEnd(bloc, [&] { return settled(bloc); });
        QCOMPARE(idsOf(bloc.postItems()), all);
        QCOMPARE(bloc.pagesLoaded(), int(all.size() / 20) + 1);
    }

    // A page of exactly 10 keeps paging open, one of 9 ends it; a further page bringing only
    // titles seen before ends it too.
    void pageSizesAndRepeats_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("titles");
        QTest::newRow("pages of 10") << "page-size:10" << 3 << 30;
        QTest::newRow("a page of 9") << "page-size:9" << 1 << 9;
        QTest::newRow("a page of titles seen before") << "overlap" << 2 << 20;
    }
    void pageSizesAndRepeats()
    {
        QFETCH(QString, fault);
        QFETCH(int, pages);
        QFETCH(int, titles);
        m_peer.addFault(QStringLiteral("/api/advanced_search=") + fault);
        SearchBloc bloc(&m_peer.repo);
        bloc.add(SearchQueryEvent{"the"});
        for (int page = 1; page <= 3 && !(settled(bloc) && !bloc.state().hasMore()); ++page) {
            QVERIFY(waitUntil([&] { return settled(bloc); }));
            if (page < 3)
                bloc.gridMoved(0, 0, 100, 600);
        }
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.pagesLoaded(), pages);
        QCOMPARE(bloc.posts()->rowCount(), titles);
        QCOMPARE(bloc.state().hasMore(), fault == "page-size:10");
    }

    // Choosing a sort order with nothing searched only stores it; the next search uses it.
    void sortWithoutASearchOnlyStores()
    {
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant());
        screen.open();
        screen.chooseSort("imdb_rate");
        QCOMPARE(screen.sortLabel(), QStringLiteral("امتیاز IMDb"));
        QTest::qWait(200);
        QCOMPARE(bloc.state().kind(), Kind::SearchInitial);
        QVERIFY(searches().isEmpty());
        screen.setText("the");
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(queryValue(searches().last(), "orderby"), QStringLiteral("imdb_rate"));
        // With a search, a new order searches again.
        m_peer.log->mark();
        screen.chooseSort("popular");
        QCOMPARE(bloc.state().kind(), Kind::SearchLoading);
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(queryValue(searches().last(), "orderby"), QStringLiteral("popular"));
    }

    // Opened from a title page's dubbed tag: heading, the chip, results at once; removing the
    // last chip with no text goes back to the hint.
    void launchFromTheDubbedTag()
    {
        SearchLaunchArgs launch;
        launch.title = QStringLiteral("دوبله فارسی");
        launch.filters.isDubbed = true;
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant::fromValue(launch));
        screen.open();
        QCOMPARE(screen.launchTitle(), QStringLiteral("دوبله فارسی"));
        QCOMPARE(screen.chips().size(), 1);
        QCOMPARE(screen.chips().first().toMap().value("label").toString(), QStringLiteral("فقط دوبله"));
        QVERIFY(screen.filtersSubmitted());
        QCOMPARE(bloc.state().kind(), Kind::SearchLoading);
        QVERIFY(!screen.showEmptyHint());
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.state().showGrid());
        const auto sent = searches();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(queryValue(sent.first(), "s"), QString());
        QCOMPARE(queryValue(sent.first(), "is_dubbed"), QStringLiteral("on"));

        screen.removeChip("dubbed");
        QVERIFY(screen.chips().isEmpty());
        QVERIFY(!screen.filtersSubmitted());
        QCOMPARE(bloc.state().kind(), Kind::SearchInitial);
        QVERIFY(screen.showEmptyHint());
    }

    // With text typed, removing the last chip searches the text alone.
    void removingTheLastChipWithText()
    {
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant());
        screen.open();
        screen.setText("the");
        screen.togglePanel();
        QVERIFY(screen.panelOpen());
        const qint64 genreId = TempDb::genres.first().id();
        screen.panel()->choose("genre", double(genreId));
        screen.panel()->choose("type", "series");
        screen.submitPanel();
        QVERIFY(!screen.panelOpen());
        QCOMPARE(chipKeys(screen), (QStringList{"type", "genre"}));
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.filterMode());
        QCOMPARE(queryValue(searches().last(), "genre_id"), QString::number(genreId));
        QCOMPARE(queryValue(searches().last(), "type"), QStringLiteral("series"));
        QCOMPARE(queryValue(searches().last(), "s"), QStringLiteral("the"));

        m_peer.log->mark();
        screen.removeChip("type");
        screen.removeChip("genre");
        QVERIFY(screen.chips().isEmpty());
        QVERIFY(waitUntil([&] { return settled(bloc) && searches().size() == 2; }));
        QCOMPARE(queryValue(searches().last(), "genre_id"), QStringLiteral("0"));
        QCOMPARE(queryValue(searches().last(), "type"), QString());
        QCOMPARE(queryValue(searches().last(), "s"), QStringLiteral("the"));
        QVERIFY(bloc.state().showGrid());
    }

    // A click outside the panel closes it without applying anything.
    void closingThePanelAppliesNothing()
    {
        SearchBloc bloc(&m_peer.repo);
        SearchScreenController screen(&bloc, QVariant());
        screen.open();
        screen.togglePanel();
        screen.panel()->toggleDubbed();
        screen.closePanel();
        QVERIFY(!screen.panelOpen());
        QVERIFY(!screen.filters().isDubbed);
        QTest::qWait(200);
        QVERIFY(searches().isEmpty());
        screen.togglePanel();
        QVERIFY(!screen.panel()->dubbed());
    }

    void failedFirstPageShowsTheMessage()
    {
        m_peer.addFault("/api/advanced_search=status-false,times=1");
        SearchBloc bloc(&m_peer.repo);
        bloc.add(SearchQueryEvent{"the"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.state().showError());
        QVERIFY(!bloc.state().message().isEmpty());
        bloc.add(SearchQueryEvent{"the"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QVERIFY(bloc.state().showGrid());
    }

    void failedFurtherPageKeepsTheResults()
    {
        SearchBloc bloc(&m_peer.repo);
        bloc.add(SearchQueryEvent{"the"});
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        const QList<qint64> first = idsOf(bloc.postItems());
        m_peer.addFault("/api/advanced_search=http-5xx:503,times=1");
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.state().kind(), Kind::SearchSuccess);
        QVERIFY(bloc.state().hasMore());
        QCOMPARE(idsOf(bloc.postItems()), first);
        QCOMPARE(bloc.pagesLoaded(), 1);
        bloc.gridMoved(0, 0, 100, 600);
        QVERIFY(waitUntil([&] { return settled(bloc); }));
        QCOMPARE(bloc.pagesLoaded(), 2);
        QList<int> asked;
        for (const LoggedRequest &r : searches())
            asked.append(queryValue(r, "page").toInt());
        QCOMPARE(asked, (QList<int>{1, 2, 2}));
    }

    // Closing cancels the request in flight; nothing is emitted after.
    void nothingAfterClose()
    {
        m_peer.addFault("/api/advanced_search=latency:800,times=1");
        SearchBloc bloc(&m_peer.repo);
        Record record(bloc);
        bloc.add(SearchQueryEvent{"the"});
        bloc.close();
        QTest::qWait(1200);
        QCOMPARE(record.kinds(), QList<Kind>{Kind::SearchLoading});
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
