// The route table, the redirect rule for links of the application's scheme, go/push/pop/canPop
// on the nested frame navigator and the window routes above it, the sidebar rule, and when the
// memory of closed pages is given back.

#include "navigation/release_after_pages_close.h"
#include "navigation/route_table.h"
#include "navigation/router_model.h"
#include "navigation/sidebar.h"
#include "data/remote/model/videos/post.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

using routes::HolderKind;
using routes::Placement;

// Drives a RouterModel through its moves and compares its location, stacks, page keys and signals,
// next to table checks of the free functions in routes and sidebar. The router keeps a root stack
// whose entries are either window pages or a frame with a stack of its own; page and frame keys
// tell whether something was kept or rebuilt. Most router tests therefore note a key, move, and
// compare it again. The memory test adds a ReleaseAfterPagesClose on top and measures it against
// real time, so it depends on the event loop running.
Q_DECLARE_METATYPE(std::optional<routes::TicketTarget>)

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these by name: a slot ending in _data fills the table for its namesake and is
    // not run as a test itself. Renaming one of a pair means renaming the other.
    void routeTable_data();
    void routeTable();
    void locationsAndHeader();
    void placeholders_data();
    void placeholders();
    void ticketTargets_data();
    void ticketTargets();
    void startLocation_data();
    void startLocation();
    void appSchemeLinksKeepTheRouterWhereItIs_data();
    void appSchemeLinksKeepTheRouterWhereItIs();
    void frameAndWindowStacks();
    void goReplacesTheStackAndClosesItsPages();
    void backButton();
    void rootEntriesKeepCoveredPages();
    void memoryReleaseWaitsForAQuietPage();
    void sidebarEntries();
    void sidebarSelection_data();
    void sidebarSelection();
};

// Lists, for each path, where the page is placed, which screen shows it and what kind of holder it
// has. Only the paths listed here are checked, so a new route needs a row of its own.
void TestRouter::routeTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<HolderKind>("holder");
    // The path doubles as the row's name, so a failure names the route directly.
    const auto row = [](const char *path, Placement p, const char *screen, HolderKind h) {
        QTest::newRow(path) << QString::fromLatin1(path) << p << QString::fromLatin1(screen) << h;
    };
    row("/splash", Placement::Window, "SplashScreen", HolderKind::Shared);
    row("/main", Placement::Frame, "HomeScreen", HolderKind::None);
    row("/search", Placement::Frame, "SearchScreen", HolderKind::Fresh);
    row("/genres-list", Placement::Frame, "CategoriesScreen", HolderKind::None);
    row("/taxonomy-posts", Placement::Frame, "TaxonomyPostsScreen", HolderKind::Fresh);
    // Shares its screen with /taxonomy-posts, as the two top-250 paths share theirs. A screen name
    // therefore does not identify a route.
    row("/post-type-archive", Placement::Frame, "TaxonomyPostsScreen", HolderKind::Fresh);
    row("/subscription", Placement::Frame, "SubscriptionScreen", HolderKind::Fresh);
    row("/profile", Placement::Frame, "ProfileScreen", HolderKind::Fresh);
    row("/watchlist", Placement::Frame, "WatchlistScreen", HolderKind::Fresh);
    row("/recently-viewed", Placement::Frame, "RecentlyViewedScreen", HolderKind::Fresh);
    row("/user-lists", Placement::Frame, "UserListsScreen", HolderKind::Fresh);
    row("/user-list-items", Placement::Frame, "UserListEditorScreen", HolderKind::Fresh);
    row("/user-list-posts", Placement::Frame, "UserListPostsScreen", HolderKind::Fresh);
    row("/watch-status-posts", Placement::Frame, "WatchStatusScreen", HolderKind::Fresh);
    row("/requests", Placement::Frame, "RequestsScreen", HolderKind::Fresh);
    row("/notifications", Placement::Frame, "NotificationsScreen", HolderKind::Fresh);
    row("/download-manager", Placement::Frame, "DownloadManagerScreen", HolderKind::Shared);
    row("/tickets", Placement::Frame, "TicketsScreen", HolderKind::Fresh);
    row("/ticket-details", Placement::Frame, "TicketDetailsScreen", HolderKind::Fresh);
    row("/top-250/movies", Placement::Frame, "Top250Screen", HolderKind::Fresh);
    row("/top-250/series", Placement::Frame, "Top250Screen", HolderKind::Fresh);
    row("/post-details", Placement::Frame, "PostDetailsScreen", HolderKind::Fresh);
    row("/auth", Placement::Window, "AuthScreen", HolderKind::Fresh);
    row("/player", Placement::Window, "PlayerScreen", HolderKind::Fresh);
}

void TestRouter::routeTable()
{
    QFETCH(QString, path);
    QFETCH(Placement, placement);
    QFETCH(QString, screen);
    QFETCH(HolderKind, holder);
    const auto info = routes::findRoute(path);
    // Ends the test for an unknown path before the result is dereferenced below.
    QVERIFY(info);
    QCOMPARE(info->placement, placement);
    QCOMPARE(info->screen, screen);
    QCOMPARE(info->holder, holder);
    // Every path appears once.
    int count = 0;
    // A lookup by path returns one result and would hide a duplicate, so the whole table is
    // counted.
    for (const auto &r : routes::routeTable())
        count += r.path == path ? 1 : 0;
    QCOMPARE(count, 1);
}

void TestRouter::locationsAndHeader()
{
    // Both the query and the fragment are cut off before a path is looked up.
    QCOMPARE(routes::pathOfLocation(QStringLiteral("/post-details?id=3#x")), QStringLiteral("/post-details"));
    QVERIFY(!routes::findRoute(QStringLiteral("/nowhere")));
    // Lookup is exact: a trailing slash makes the path unknown.
    QVERIFY(!routes::findRoute(QStringLiteral("/main/")));
    QVERIFY(routes::showsHeader(QStringLiteral("/main")));
    QVERIFY(routes::showsHeader(QStringLiteral("/download-manager")));
    // This is a frame route like /main, so the placement alone does not decide whether the header
    // shows.
    QVERIFY(!routes::showsHeader(QStringLiteral("/post-details")));
    QVERIFY(!routes::showsHeader(QStringLiteral("/player")));
    QVERIFY(!routes::showsHeader(QStringLiteral("/splash")));
}

void TestRouter::placeholders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("placeholder"); // empty: the screen is shown

    QTest::newRow("post without argument") << "/post-details" << QVariant() << QStringLiteral("جزئیات");
    // A map with an id is not enough for this page, although /user-list-posts accepts one; it
    // needs a real Post.
    QTest::newRow("post with a map") << "/post-details" << QVariant(QVariantMap{{"id", 3}}) << QStringLiteral("جزئیات");
    QTest::newRow("post with a Post") << "/post-details" << QVariant::fromValue(Post()) << QString();
    // Bare text is refused even when it spells a number. The same "17" is accepted as the id
    // inside a map, as the ticket targets show.
    QTest::newRow("ticket with text") << "/ticket-details" << QVariant(QStringLiteral("17"))
                                      << QStringLiteral("جزئیات تیکت");
    QTest::newRow("ticket without argument") << "/ticket-details" << QVariant() << QStringLiteral("جزئیات تیکت");
    QTest::newRow("ticket with integer") << "/ticket-details" << QVariant(17) << QString();
    QTest::newRow("player without argument") << "/player" << QVariant() << QStringLiteral("پخش\u200cکننده");
    // A Post does not satisfy the player, so it gets the placeholder with or without one.
    QTest::newRow("player with a Post") << "/player" << QVariant::fromValue(Post()) << QStringLiteral("پخش\u200cکننده");
    QTest::newRow("list posts without argument") << "/user-list-posts" << QVariant() << QStringLiteral("لیست");
    QTest::newRow("list posts with a map") << "/user-list-posts" << QVariant(QVariantMap{{"id", 4}}) << QString();
    // An argument the route has no rule for does not bring up a placeholder.
    QTest::newRow("route without placeholder") << "/search" << QVariant(42) << QString();
}

void TestRouter::placeholders()
{
    QFETCH(QString, path);
    QFETCH(QVariant, argument);
    QFETCH(QString, placeholder);
    // A missing placeholder and an empty one compare alike, which is how the table writes "the
    // screen is shown".
    QCOMPARE(routes::placeholderFor(path, argument).value_or(QString()), placeholder);
}

void TestRouter::ticketTargets_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<std::optional<routes::TicketTarget>>("expected");
    using T = routes::TicketTarget;
    const std::optional<T> none;
    // A bare integer carries no kind, so the target gets the default "ticket".
    QTest::newRow("integer") << QVariant(17) << std::optional(T{17, "ticket"});
    // 5000000000 does not fit in 32 bits, so this row fails if the id passes through an int.
    QTest::newRow("64-bit integer") << QVariant(qint64(5000000000)) << std::optional(T{5000000000, "ticket"});
    QTest::newRow("map with text id") << QVariant(QVariantMap{{"id", "17"}}) << std::optional(T{17, "ticket"});
    QTest::newRow("map with kind") << QVariant(QVariantMap{{"id", 17}, {"type", "request"}})
                                   << std::optional(T{17, "request"});
    // An empty kind counts as none and gives the default too.
    QTest::newRow("map with empty kind") << QVariant(QVariantMap{{"id", 17}, {"type", ""}})
                                         << std::optional(T{17, "ticket"});
    QTest::newRow("map with a whole JSON number") << QVariant(QVariantMap{{"id", 17.0}}) << std::optional(T{17, "ticket"});
    // A fraction is rejected, not rounded: 17.0 gives 17, 17.5 gives no target.
    QTest::newRow("map with a fraction") << QVariant(QVariantMap{{"id", 17.5}}) << none;
    // Numbers beyond 64 bits are clamped, never converted out of range.
    QTest::newRow("JSON number beyond 64 bits") << QVariant(QVariantMap{{"id", 1e300}})
                                                << std::optional(T{std::numeric_limits<qint64>::max(), "ticket"});
    QTest::newRow("negative JSON number beyond 64 bits") << QVariant(QVariantMap{{"id", -1e300}})
                                                         << std::optional(T{std::numeric_limits<qint64>::min(), "ticket"});
    // The largest qint64 is 2^63 - 1, so this double is the smallest one above the range. A bound
    // check that lets 2^63 itself through would convert it out of range.
    QTest::newRow("exactly 2^63") << QVariant(0x1p63) << std::optional(T{std::numeric_limits<qint64>::max(), "ticket"});
    QTest::newRow("not a number") << QVariant(std::nan("")) << none;
    // Infinity is not clamped like 1e300 but gives no target.
    QTest::newRow("infinity") << QVariant(QVariantMap{{"id", std::numeric_limits<double>::infinity()}}) << none;
    // 2^64 - 1 must end at the signed maximum; a plain conversion would wrap it to -1.
    QTest::newRow("unsigned beyond 63 bits") << QVariant(std::numeric_limits<quint64>::max())
                                             << std::optional(T{std::numeric_limits<qint64>::max(), "ticket"});
    // The whole text has to be a number; the leading 17 is not picked out.
    QTest::newRow("map with text that is no number") << QVariant(QVariantMap{{"id", "17a"}}) << none;
    QTest::newRow("map without id") << QVariant(QVariantMap{{"type", "request"}}) << none;
    QTest::newRow("text") << QVariant(QStringLiteral("17")) << none;
    QTest::newRow("nothing") << QVariant() << none;
    // A QVariant holding true can convert to the integer 1, so the kind of the value has to be
    // looked at before any conversion.
    QTest::newRow("boolean") << QVariant(true) << none;
}

void TestRouter::ticketTargets()
{
    QFETCH(QVariant, argument);
    QFETCH(std::optional<routes::TicketTarget>, expected);
    QCOMPARE(routes::ticketTargetFromArgument(argument), expected);
}

// Only a known route is taken as the start; empty, "/", unknown and application links all lead to
// the splash page.
void TestRouter::startLocation_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << "/splash";
    QTest::newRow("root") << "/" << "/splash";
    QTest::newRow("a route") << "/download-manager" << "/download-manager";
    QTest::newRow("unknown path") << "/unknown" << "/splash";
    // A router that is just starting has no page to stay on, so here the link gives the splash
    // page.
    QTest::newRow("payment link") << "velmora://payment.verify?token=t&status=success" << "/splash";
}

void TestRouter::startLocation()
{
    QFETCH(QString, initial);
    QFETCH(QString, expected);
    RouterModel router;
    router.start(initial);
    QCOMPARE(router.location(), expected);
    QCOMPARE(router.lastAppLocation(), expected);
    // Starting puts a single page on the stack, so there is nothing to go back to.
    QVERIFY(!router.canPop());
}

void TestRouter::appSchemeLinksKeepTheRouterWhereItIs_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("payment") << "velmora://payment.verify?token=abc";
    // The scheme is recognised regardless of case.
    QTest::newRow("upper-case scheme") << "VELMORA://open/post/12";
    QTest::newRow("scheme without authority") << "Velmora:/profile";
    // This link resembles the route /main but must not open it.
    QTest::newRow("path-like link") << "velmora://main";
}

void TestRouter::appSchemeLinksKeepTheRouterWhereItIs()
{
    QFETCH(QString, link);
    RouterModel router;
    router.start();
    // Two pages are opened first, so that a link handled as a route would show in the location,
    // the page keys or the signals.
    QVERIFY(router.go(QStringLiteral("/main")));
    QVERIFY(router.push(QStringLiteral("/profile")));
    const int key = router.pageKey();
    const QList<int> live = router.livePageKeys();
    // The spies are attached after the set-up moves, so their counts start at zero and cover only
    // the links.
    QSignalSpy changes(&router, &RouterModel::locationChanged);
    QSignalSpy removed(&router, &RouterModel::pageRemoved);

    QVERIFY(!router.go(link));
    QVERIFY(!router.push(link, QVariant(1)));
    // On a router that is already running, start with such a link must change nothing either,
    // unlike on a fresh one.
    router.start(link);

    QCOMPARE(router.location(), QStringLiteral("/profile"));
    QCOMPARE(router.lastAppLocation(), QStringLiteral("/profile"));
    QCOMPARE(router.pageKey(), key);
    QCOMPARE(router.livePageKeys(), live);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changes.count(), 0);
}

void TestRouter::frameAndWindowStacks()
{
    RouterModel router;
    router.start();
    // The splash page is a window route and sits in the root stack without a frame.
    QVERIFY(!router.inFrame());
    QVERIFY(router.go(QStringLiteral("/main")));
    QVERIFY(router.inFrame());
    QVERIFY(router.showsHeader());
    // go replaced the splash page, so the home page is the only one left.
    QVERIFY(!router.canPop());
    const int frameKey = router.rootStack().last().frameKey;

    // A title opened from the home page stays in the same frame, without the header.
    QVERIFY(router.push(QStringLiteral("/post-details"), QVariant::fromValue(Post())));
    QVERIFY(router.inFrame());
    QVERIFY(!router.showsHeader());
    QVERIFY(router.canPop());
    // The new page went into the frame's own stack and the root stack did not grow; canPop still
    // sees it.
    QCOMPARE(router.rootStack().size(), 1);
    QCOMPARE(router.rootStack().last().frameKey, frameKey);
    const int detailsKey = router.pageKey();

    // The player covers the frame in the root stack.
    QVERIFY(router.push(QStringLiteral("/player")));
    QVERIFY(!router.inFrame());
    QCOMPARE(router.rootStack().size(), 2);
    QCOMPARE(router.location(), QStringLiteral("/player"));

    // Popping it returns to the same title page, with its state (same page key).
    QSignalSpy popped(&router, &RouterModel::poppedWith);
    QSignalSpy removed(&router, &RouterModel::pageRemoved);
    QVERIFY(router.pop(QVariant(QStringLiteral("done"))));
    QCOMPARE(router.location(), QStringLiteral("/post-details"));
    QCOMPARE(router.pageKey(), detailsKey);
    QCOMPARE(router.lastAppLocation(), QStringLiteral("/post-details"));
    QCOMPARE(popped.count(), 1);
    // The signal carries the path of the page that was closed, then the value given to pop.
    QCOMPARE(popped.at(0).at(0).toString(), QStringLiteral("/player"));
    QCOMPARE(popped.at(0).at(1).toString(), QStringLiteral("done"));
    QCOMPARE(removed.count(), 1);

    QVERIFY(router.pop());
    QCOMPARE(router.location(), QStringLiteral("/main"));
    QVERIFY(router.showsHeader());
    QVERIFY(!router.canPop());
    // The last page cannot be popped: the call returns false and the location stays.
    QVERIFY(!router.pop());
    QCOMPARE(router.location(), QStringLiteral("/main"));

    // A frame route pushed over a window page opens a frame of its own above it.
    QVERIFY(router.go(QStringLiteral("/auth")));
    QVERIFY(router.push(QStringLiteral("/subscription")));
    // Two root entries: the /auth window page and a new frame holding /subscription.
    QCOMPARE(router.rootStack().size(), 2);
    QVERIFY(router.inFrame());
    // The popped page was the only one in its frame, so the frame leaves with it and /auth shows
    // again.
    QVERIFY(router.pop());
    QCOMPARE(router.location(), QStringLiteral("/auth"));

    // Unknown paths do not navigate.
    QVERIFY(!router.push(QStringLiteral("/nowhere")));
    QVERIFY(!router.go(QString()));
    QCOMPARE(router.location(), QStringLiteral("/auth"));
}

// The view's list of root entries: covering the frame with the player and popping it neither
// removes nor re-inserts the frame's row, so its page keeps its state; go replaces everything.
void TestRouter::rootEntriesKeepCoveredPages()
{
    RouterModel router;
    RootEntriesModel *entries = router.rootEntries();
    router.start();
    QCOMPARE(entries->rowCount(), 1);
    QCOMPARE(entries->data(entries->index(0), RootEntriesModel::PathRole).toString(), QStringLiteral("/splash"));
    QVERIFY(!entries->data(entries->index(0), RootEntriesModel::IsFrameRole).toBool());

    QVERIFY(router.go(QStringLiteral("/main")));
    QCOMPARE(entries->rowCount(), 1);
    QVERIFY(entries->data(entries->index(0), RootEntriesModel::IsFrameRole).toBool());
    // The key identifies the frame behind the row. A rebuilt frame would have another key even in
    // the same row.
    const int frameKey = entries->data(entries->index(0), RootEntriesModel::EntryKeyRole).toInt();

    // Attached once the frame is in place, so the row changes caused by go are not counted.
    QSignalSpy removed(entries, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(entries, &QAbstractItemModel::rowsInserted);
    QVERIFY(router.push(QStringLiteral("/post-details"))); // a frame page: the frame's row stays
    QCOMPARE(removed.count() + inserted.count(), 0);
    // The page was pushed without an argument, so its placeholder title applies.
    QCOMPARE(router.placeholderTitle(), QStringLiteral("جزئیات"));
    QVERIFY(router.push(QStringLiteral("/player")));
    QCOMPARE(entries->rowCount(), 2);
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row: the player goes in at row 1, above the
    // frame in row 0. The rowsRemoved check below reads the same position.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(router.placeholderTitle(), QStringLiteral("پخش‌کننده"));
    QVERIFY(router.pop());
    QCOMPARE(entries->rowCount(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(entries->data(entries->index(0), RootEntriesModel::EntryKeyRole).toInt(), frameKey);
    QCOMPARE(router.location(), QStringLiteral("/post-details"));

    // go to another frame route keeps the frame; through a window page it builds a new one.
    QVERIFY(router.go(QStringLiteral("/search")));
    QCOMPARE(entries->data(entries->index(0), RootEntriesModel::EntryKeyRole).toInt(), frameKey);
    // The title of the earlier page's placeholder does not linger after the move.
    QCOMPARE(router.placeholderTitle(), QString());
    QVERIFY(router.go(QStringLiteral("/auth")));
    QCOMPARE(entries->rowCount(), 1);
    QCOMPARE(entries->data(entries->index(0), RootEntriesModel::PathRole).toString(), QStringLiteral("/auth"));
    QVERIFY(router.go(QStringLiteral("/main")));
    QVERIFY(entries->data(entries->index(0), RootEntriesModel::IsFrameRole).toBool());
    // /auth in between removed the old frame, so the new one has a new key.
    QVERIFY(entries->data(entries->index(0), RootEntriesModel::EntryKeyRole).toInt() != frameKey);
}

void TestRouter::goReplacesTheStackAndClosesItsPages()
{
    RouterModel router;
    router.start();
    QVERIFY(router.go(QStringLiteral("/top-250/movies")));
    // Both keys are noted because they must fare differently: the frame is to survive the go
    // below, the page is not.
    const int frameKey = router.rootStack().last().frameKey;
    const int moviesKey = router.pageKey();
    QVERIFY(router.push(QStringLiteral("/ticket-details"), QVariant(17)));
    QVERIFY(router.push(QStringLiteral("/player")));

    QSignalSpy removed(&router, &RouterModel::pageRemoved);
    QVERIFY(router.go(QStringLiteral("/top-250/series")));
    // All three pages went away, top first; the frame stayed only because a frame was at the bottom.
    QCOMPARE(removed.count(), 3);
    // pageRemoved carries the path and then the page key. The player, on top of the root stack,
    // goes first, and the bottom page of the frame goes last.
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("/player"));
    QCOMPARE(removed.at(2).at(0).toString(), QStringLiteral("/top-250/movies"));
    QCOMPARE(removed.at(2).at(1).toInt(), moviesKey);
    QCOMPARE(router.rootStack().size(), 1);
    // The kept frame holds only the new page; none of the old ones stays beneath it.
    QCOMPARE(router.rootStack().last().frame.size(), 1);
    QVERIFY(!router.canPop());
    QCOMPARE(router.rootStack().last().frameKey, frameKey);

    // Each visit of a top-250 page is a new page (a new holder), each with its own kind.
    const int seriesKey = router.pageKey();
    QVERIFY(seriesKey != moviesKey);
    QVERIFY(router.go(QStringLiteral("/top-250/movies")));
    // Returning to a path visited before gives a third key, so keys are not derived from the path
    // or reused here.
    QVERIFY(router.pageKey() != moviesKey && router.pageKey() != seriesKey);
    // The list of live pages shrinks along with the stack; a closed page left in it would fail
    // here.
    QCOMPARE(router.livePageKeys(), QList<int>{router.pageKey()});

    // A window route leaves the frame.
    QVERIFY(router.go(QStringLiteral("/splash")));
    QVERIFY(!router.inFrame());
    QVERIFY(router.go(QStringLiteral("/main")));
    QVERIFY(router.rootStack().last().frameKey != frameKey);
}

void TestRouter::backButton()
{
    RouterModel router;
    // A start at a frame route puts that page alone in the frame, with no home page beneath it.
    router.start(QStringLiteral("/tickets"));
    QVERIFY(router.push(QStringLiteral("/ticket-details"), QVariantMap{{"id", "17"}}));
    router.back();
    QCOMPARE(router.location(), QStringLiteral("/tickets"));
    // With nothing left to pop, back goes to /main, where pop alone would have been refused.
    router.back();
    QCOMPARE(router.location(), QStringLiteral("/main"));
    QVERIFY(!router.canPop());
}

// The memory of closed pages goes back once the person has stayed on a page for the quiet time
// after pages closed and the window has drawn nothing for a moment: each move postpones it, frames
// that keep coming hold it, pushes alone never arm it, the player never gets it, and one release
// follows each arming.
void TestRouter::memoryReleaseWaitsForAQuietPage()
{
    // Times in milliseconds. They are short to keep the test quick, yet long enough for the
    // half-time waits below to stay clear of the limit.
    constexpr int quiet = 400;
    RouterModel router;
    router.start();
    int releases = 0;
    constexpr int still = 150;
    // The callback counts into releases by reference, so the counter has to be declared before
    // this object and outlive it.
    ReleaseAfterPagesClose release(&router, [&] { ++releases; }, quiet, still);

    // Pushes close nothing.
    QVERIFY(router.go(QStringLiteral("/main"))); // the splash closes
    QVERIFY(release.pending());
    // Keeps the event loop running until the release comes, for up to five seconds, so a slow
    // machine delays the test without failing it.
    QTRY_COMPARE_WITH_TIMEOUT(releases, 1, 5000);
    QVERIFY(!release.pending());
    QVERIFY(router.push(QStringLiteral("/genres-list")));
    // Twice the quiet time: a release armed by the push would have arrived by now.
    QTest::qWait(quiet * 2);
    QCOMPARE(releases, 1);

    // A page closes, then the person moves on twice, each move before the quiet time is over:
    // nothing until the quiet time after the last move.
    QElapsedTimer clock;
    clock.start();
    // Closing the page arms the release. The moves come at about 0, 200 and 400 ms, so a timer
    // that was not restarted would fire around 400 instead of 800.
    QVERIFY(router.pop());
    QTest::qWait(quiet / 2);
    QVERIFY(router.push(QStringLiteral("/search")));
    QTest::qWait(quiet / 2);
    QVERIFY(router.push(QStringLiteral("/top-250/movies")));
    const qint64 lastMove = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(releases, 2, 5000);
    // The count alone would not show a release that came too early after the last move, so the
    // elapsed time is checked too, with 20 ms of tolerance for the timers.
    QVERIFY2(clock.elapsed() - lastMove >= quiet - 20, qPrintable(QString::number(clock.elapsed() - lastMove)));

    // Closed pages, then the player: nothing while it shows; leaving it releases.
    QVERIFY(router.go(QStringLiteral("/main")));
    // The go has closed pages and armed the release; the player now has to hold it back.
    QVERIFY(router.push(QStringLiteral("/player")));
    QTest::qWait(quiet * 2);
    QCOMPARE(releases, 2);
    QVERIFY(router.pop());
    QTRY_COMPARE_WITH_TIMEOUT(releases, 3, 5000);
    QTest::qWait(quiet * 2);
    // The release held back by the player and the closing of the player itself together give one
    // release, not two.
    QCOMPARE(releases, 3);

    // Frames drawn every 50 ms (a page scrolling) well past the quiet time: the release waits
    // until they have stopped for the still time.
    QTimer frames;
    frames.setInterval(50);
    QObject::connect(&frames, &QTimer::timeout, &release, &ReleaseAfterPagesClose::noteFrame);
    // Marks a frame at once, because the timer's first tick comes only after 50 ms.
    release.noteFrame();
    frames.start();
    QVERIFY(router.go(QStringLiteral("/search")));
    // For 1200 ms the gaps between frames stay near 50 ms, well below the 150 ms of stillness that
    // is required.
    QTest::qWait(quiet * 3);
    QCOMPARE(releases, 3);
    frames.stop();
    clock.restart();
    QTRY_COMPARE_WITH_TIMEOUT(releases, 4, 5000);
    // The last frame may have come up to 50 ms before the timer was stopped, so the wait measured
    // from here can be about 100 ms; the remaining 10 ms are slack.
    QVERIFY2(clock.elapsed() >= still - 60, qPrintable(QString::number(clock.elapsed())));
}

void TestRouter::sidebarEntries()
{
    // Reduces the items to their paths, so the comparisons below check the order as well as the
    // selection.
    const auto paths = [](const QList<sidebar::SidebarItem> &items) {
        QStringList out;
        for (const auto &i : items)
            out << i.path;
        return out;
    };
    const QStringList signedOut = {"/main", "/search", "/top-250/movies", "/top-250/series", "/download-manager"};
    // The flag tells whether the person is signed in; without it the personal entries and the
    // tickets drop out.
    QCOMPARE(paths(sidebar::visibleItems(sidebar::mainItems(), false)), signedOut);
    QVERIFY(sidebar::visibleItems(sidebar::bottomItems(), false).isEmpty());
    const QStringList signedIn = {"/main", "/search", "/watchlist", "/recently-viewed", "/watch-status-posts",
                                  "/user-lists", "/top-250/movies", "/top-250/series", "/download-manager", "/tickets"};
    QCOMPARE(paths(sidebar::visibleItems(sidebar::mainItems(), true)), signedIn);
    QCOMPARE(paths(sidebar::visibleItems(sidebar::bottomItems(), true)), QStringList({"/subscription", "/profile"}));

    // Every entry goes to a route that exists and that the sidebar may go to; labels carry their
    // zero-width non-joiners.
    for (const auto &item : sidebar::mainItems() + sidebar::bottomItems()) {
        QVERIFY2(routes::findRoute(item.path), qPrintable(item.path));
        QVERIFY2(sidebar::canNavigateTo(item.path), qPrintable(item.path));
        QVERIFY(item.icon.startsWith(QLatin1String("assets/img/sidebar/ic_")));
    }
    // These positions index the unfiltered list, so reordering the entries breaks the two checks.
    // The joiners are written as escapes because they cannot be seen in the text.
    QCOMPARE(sidebar::mainItems().at(2).label, QStringLiteral("علاقه\u200cمندی\u200cها"));
    QCOMPARE(sidebar::mainItems().at(5).label, QStringLiteral("لیست\u200cهای من"));
    // This page has no entry in the signed-in lists above, yet the sidebar may go to it.
    QVERIFY(sidebar::canNavigateTo(QStringLiteral("/notifications")));
    QVERIFY(!sidebar::canNavigateTo(QStringLiteral("/post-details")));
    QVERIFY(!sidebar::canNavigateTo(QStringLiteral("/auth")));
}

void TestRouter::sidebarSelection_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("selected"); // every entry path selected for `current`
    QTest::newRow("home") << "/main" << QStringList{"/main"};
    // The bare root counts as the home page.
    QTest::newRow("root") << "/" << QStringList{"/main"};
    // /ticket-details is not a path below /tickets, so this selection needs a rule beyond
    // comparing prefixes.
    QTest::newRow("ticket details") << "/ticket-details" << QStringList{"/tickets"};
    QTest::newRow("tickets") << "/tickets" << QStringList{"/tickets"};
    QTest::newRow("series top list") << "/top-250/series" << QStringList{"/top-250/series"};
    QTest::newRow("movies top list") << "/top-250/movies" << QStringList{"/top-250/movies"};
    // A longer path selects an entry only where the match ends at a slash: /profile/devices does,
    // /searching against /search does not.
    QTest::newRow("below an entry") << "/profile/devices" << QStringList{"/profile"};
    QTest::newRow("prefix that is no segment") << "/searching" << QStringList{};
    QTest::newRow("post details") << "/post-details" << QStringList{};
    QTest::newRow("user list posts") << "/user-list-posts" << QStringList{};
}

void TestRouter::sidebarSelection()
{
    QFETCH(QString, current);
    QFETCH(QStringList, selected);
    // Collects each entry that claims to be selected, so a second highlighted entry fails the test
    // as surely as a missing one.
    QStringList actual;
    for (const auto &item : sidebar::mainItems() + sidebar::bottomItems()) {
        if (sidebar::isSelected(current, item.path))
            actual << item.path;
    }
    QCOMPARE(actual, selected);
}

// The guiless main creates a core application, which gives the timers of the memory test an event
// loop without a display.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
