// The main window frame's state: sidebar entries by sign-in state and location, the profile
// menu's 180 ms hide rule and its entries, the header's account button, the subscription card,
// sign-out following its result, the cross-fade formulas and Persian digits.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"
#include "main/main_frame.h"
#include "net/dio_helper.h"
#include "platform/secure_store.h"
#include "repository/user_repository.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Keeps one element per entry, an empty string where a label is missing, so a comparison also
// checks the number and order of entries.
QStringList labels(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items)
        out << v.toMap().value(QStringLiteral("label")).toString();
    return out;
}
// Returns the paths of the marked entries only, so comparing with a one-element list also proves
// that no second entry is selected.
QStringList selected(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items) {
        if (v.toMap().value(QStringLiteral("selected")).toBool())
            out << v.toMap().value(QStringLiteral("path")).toString();
    }
    return out;
}

// A signed-in account with its own stores and history, and no service behind it: the service's
// answer to a sign-out does not matter, the local clean-up does.
struct SignedInAccount
{
    // Members are built in the order written and each takes the addresses of earlier ones, so the
    // order must stay. Destruction runs backwards: the repository goes first and the folder last,
    // after the stores and the database that have their files in it.
    QTemporaryDir dir;
    KeychainSecureStore secure{QStringLiteral("velmora-test-main-frame")};
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    SharedPreferenceHelper prefs{&store, &secure};
    DioHelper dio;
    UserApiService api{&dio};
    std::unique_ptr<VelmoraDatabase> db = VelmoraDatabase::open(dir.filePath(QStringLiteral("velmora.db")));
    WatchDao watch{db.get()};
    WatchedEpisodeDao watchedEpisodes{db.get()};
    WatchedMovieDao watchedMovies{db.get()};
    WatchingEpisodeDao watchingEpisodes{db.get()};
    UserRepository users{&api, &prefs, &watch, &watchedEpisodes, &watchedMovies, &watchingEpisodes};

    SignedInAccount()
    {
        // The key and the flag are global state, not members, so init() has to reset them before
        // the next case.
        currentApiKey = QStringLiteral("key-of-the-account");
        TempDb::isLoggedIn().setValue(true);
    }
};
} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every case and every data row. The sign-in state is shared by the whole process,
    // and without the reset a row that signs in would change the sidebar of the next.
    void init() { TempDb::resetForTesting(); }

    // Grows one living frame from five main entries and no bottom ones to ten and two. No event
    // loop runs between the sign-in and the checks, so the frame must react to the flag within
    // setValue itself.
    void signedOutSidebarGrowsOnSignIn()
    {
        MainFrame frame(nullptr, nullptr);
        QSignalSpy spy(&frame, &MainFrame::changed);
        QCOMPARE(labels(frame.mainItems()),
                 (QStringList{QStringLiteral("خانه"), QStringLiteral("جستجو"), QStringLiteral("۲۵۰ فیلم برتر"),
                              QStringLiteral("۲۵۰ سریال برتر"), QStringLiteral("دانلودها")}));
        QVERIFY(frame.bottomItems().isEmpty());
        TempDb::isLoggedIn().setValue(true);
        // At least one signal, not exactly one: a single sign-in may be announced more than once.
        QVERIFY(spy.count() >= 1);
        QCOMPARE(frame.mainItems().size(), 10);
        QCOMPARE(frame.bottomItems().size(), 2);
    }

    void selectedEntryFollowsTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("selectedPaths");
        QTest::newRow("home") << "/main" << QStringList{QStringLiteral("/main")};
        QTest::newRow("root is home") << "/" << QStringList{QStringLiteral("/main")};
        // A details page marks the entry it belongs to, so the selected path can differ from the
        // location.
        QTest::newRow("ticket details") << "/ticket-details" << QStringList{QStringLiteral("/tickets")};
        // The movies and series entries share the "/top-250" prefix; matching on that alone would
        // select both.
        QTest::newRow("top series only") << "/top-250/series" << QStringList{QStringLiteral("/top-250/series")};
        QTest::newRow("title page selects nothing") << "/post-details" << QStringList{};
    }
    void selectedEntryFollowsTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, selectedPaths);
        // Needed for the ticket row: the five signed-out entries include none for tickets.
        TempDb::isLoggedIn().setValue(true);
        MainFrame frame(nullptr, nullptr);
        frame.setLocation(location);
        QCOMPARE(selected(frame.mainItems()), selectedPaths);
    }

    // Leaving a region only starts a countdown, and entering the other one in time cancels it.
    // With the delay of 180 ms the pointer is between the two for 60 ms, then the test waits 360
    // ms, long enough for a countdown that was not cancelled to have closed the menu.
    void menuStaysOpenWhileThePointerTravels()
    {
        MainFrame frame(nullptr, nullptr);
        frame.pointerEntered("avatar");
        QVERIFY(frame.menuVisible());
        frame.pointerLeft("avatar");          // leaves the avatar...
        QTest::qWait(MainFrame::kMenuHideDelayMs / 3);
        frame.pointerEntered("panel");        // ...and reaches the panel in time
        QTest::qWait(MainFrame::kMenuHideDelayMs * 2);
        QVERIFY(frame.menuVisible());
        frame.pointerLeft("panel");
        // Polls instead of checking after a fixed wait, since a timer may fire late on a busy
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.menuVisible(), 2000);
        frame.pointerEntered("avatar");
        // Unlike leaving, this closes the menu at once, so the next line checks without waiting.
        frame.hideMenu();                     // a tap outside
        QVERIFY(!frame.menuVisible());
    }

    // One fast pointer move may report entering the panel before leaving the avatar.
    void enterReportedBeforeLeaveKeepsTheMenu()
    {
        // The frame has to remember the avatar and the panel separately. With a single "inside"
        // flag, the late leave of the avatar would clear what entering the panel had set, and the
        // menu would close under the pointer.
        MainFrame frame(nullptr, nullptr);
        frame.pointerEntered("avatar");
        frame.pointerEntered("panel");
        frame.pointerLeft("avatar");
        QTest::qWait(MainFrame::kMenuHideDelayMs * 2);
        QVERIFY(frame.menuVisible());

        // Once hidden, the panel counts as left: leaving the avatar later still closes the menu.
        frame.hideMenu();
        // No leave was reported for the panel before the menu was hidden. If the frame still
        // counted the pointer as inside it, leaving the avatar below would not start the countdown
        // and the menu would stay open.
        frame.pointerEntered("avatar");
        QVERIFY(frame.menuVisible());
        frame.pointerLeft("avatar");
        QTRY_VERIFY_WITH_TIMEOUT(!frame.menuVisible(), 2000);
    }

    // The index is the position that openMenuItem receives, so reordering the menu means changing
    // these rows too.
    void menuEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path"); // empty: the sign-out confirmation
        QTest::newRow("account") << 0 << QStringLiteral("حساب کاربری") << QStringLiteral("/profile");
        QTest::newRow("watchlist") << 1 << QStringLiteral("علاقه مندی ها") << QStringLiteral("/watchlist");
        QTest::newRow("recently viewed") << 2 << QStringLiteral("مشاهده های اخیر") << QStringLiteral("/recently-viewed");
        QTest::newRow("lists") << 3 << QStringLiteral("لیست های من") << QStringLiteral("/user-lists");
        QTest::newRow("support") << 4 << QStringLiteral("پشتیبانی") << QStringLiteral("/tickets");
        QTest::newRow("sign out") << 5 << QStringLiteral("خروج") << QString();
    }
    void menuEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, path);
        TempDb::isLoggedIn().setValue(true);
        MainFrame frame(nullptr, nullptr);
        QCOMPARE(frame.menuItems().size(), 6);
        QCOMPARE(frame.menuItems().at(index).toMap().value(QStringLiteral("label")).toString(), label);
        QSignalSpy navigations(&frame, &MainFrame::navigateRequested);
        QSignalSpy confirmations(&frame, &MainFrame::signOutConfirmationRequested);
        // Opens the menu first; otherwise the check that it is hidden afterwards would hold
        // without openMenuItem doing anything.
        frame.pointerEntered("avatar");
        frame.openMenuItem(index);
        QVERIFY(!frame.menuVisible()); // every entry hides the panel first
        // Signing out must not navigate by itself: it only asks for confirmation. The other
        // entries do the reverse, one navigation and no confirmation.
        if (path.isEmpty()) {
            QCOMPARE(confirmations.count(), 1);
            QCOMPARE(navigations.count(), 0);
        } else {
            QCOMPARE(confirmations.count(), 0);
            QCOMPARE(navigations.count(), 1);
            QCOMPARE(navigations.at(0).at(0).toString(), path);
        }
    }

    // Calls four targets and expects three navigations: "/auth" while signed out, "/subscription"
    // from the same button once signed in, and the movies list. The unknown path in between is
    // dropped without a signal, which the exact count proves.
    void headerTargetsFollowTheSignIn()
    {
        MainFrame frame(nullptr, nullptr);
        QSignalSpy navigations(&frame, &MainFrame::navigateRequested);
        QCOMPARE(frame.accountButtonText(), QStringLiteral("ورود / ثبت‌نام"));
        frame.openAccountButton();
        TempDb::isLoggedIn().setValue(true);
        QCOMPARE(frame.accountButtonText(), QStringLiteral("خرید اشتراک"));
        frame.openAccountButton();
        frame.openSidebarEntry(QStringLiteral("/ticket-details")); // not a sidebar target: nothing
        frame.openSidebarEntry(QStringLiteral("/top-250/movies"));
        QCOMPARE(navigations.count(), 3);
        QCOMPARE(navigations.at(0).at(0).toString(), QStringLiteral("/auth"));
        QCOMPARE(navigations.at(1).at(0).toString(), QStringLiteral("/subscription"));
        QCOMPARE(navigations.at(2).at(0).toString(), QStringLiteral("/top-250/movies"));
    }

    // The confirmation's "بله" goes to "/main" only when the sign-out succeeded; a failure is
    // reported instead.
    void signOutFollowsTheResult_data()
    {
        QTest::addColumn<bool>("brokenHistory");
        QTest::newRow("success") << false;
        QTest::newRow("history cannot be cleared") << true;
    }
    void signOutFollowsTheResult()
    {
        QFETCH(bool, brokenHistory);
        // Declared before the frame, which holds a pointer to the account's repository, so that
        // the repository outlives it.
        SignedInAccount account;
        if (brokenHistory) {
            // Dropping the table on the account's own connection makes the local clean-up fail for
            // real, with no need for a fake repository.
            QSqlQuery drop(account.db->connection());
            QVERIFY(drop.exec(QStringLiteral("DROP TABLE `WatchData`")));
        }
        MainFrame frame(&account.users, nullptr);
        QSignalSpy navigations(&frame, &MainFrame::navigateRequested);
        QSignalSpy failures(&frame, &MainFrame::signOutFailed);
        frame.signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.signingOut(), 10000);
        // Holds in both rows: even when the history cannot be cleared, the user ends up signed
        // out. The rows differ only in what is announced, a navigation or one failure with its
        // message.
        QVERIFY(!TempDb::isLoggedIn().value());
        if (brokenHistory) {
            QCOMPARE(navigations.count(), 0);
            QCOMPARE(failures.count(), 1);
            QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("خطایی رخ داده است"));
        } else {
            QCOMPARE(failures.count(), 0);
            QCOMPARE(navigations.count(), 1);
            QCOMPARE(navigations.at(0).at(0).toString(), QStringLiteral("/main"));
        }
    }

    // The card follows vipInfo alone: the case never sets the sign-in flag. The same frame is
    // asked before and after the change, so the texts must be worked out from the current value,
    // with 12 days shown in Persian digits.
    void subscriptionCard()
    {
        MainFrame frame(nullptr, nullptr);
        QCOMPARE(frame.subscriptionText(), QStringLiteral("اشتراک فعالی ندارید"));
        QCOMPARE(frame.subscriptionButtonText(), QStringLiteral("خرید اشتراک"));
        QCOMPARE(frame.vipBadgeText(), QStringLiteral("غیرفعال"));
        TempDb::vipInfo().setValue(VipInfo::fromJson(QJsonObject{{QStringLiteral("have_vip"), true}, {QStringLiteral("days"), 12}}));
        QCOMPARE(frame.subscriptionText(), QStringLiteral("۱۲ روز از اشتراک شما باقی‌مانده است"));
        QCOMPARE(frame.subscriptionButtonText(), QStringLiteral("تمدید اشتراک"));
        QCOMPARE(frame.vipBadgeText(), QStringLiteral("فعال"));
    }

    void avatarInitial()
    {
        MainFrame frame(nullptr, nullptr);
        // Without a username the avatar letter is a fixed one, not the first letter of the
        // substitute name checked on the next line.
        QCOMPARE(frame.avatarInitial(), QStringLiteral("و"));
        QCOMPARE(frame.userName(), QStringLiteral("کاربر"));
        currentUsername = QStringLiteral("سارا");
        QCOMPARE(frame.avatarInitial(), QStringLiteral("س"));
        // The accent is a combining mark after the "e". Taking just the first QChar would lose it,
        // so the initial has to be the first whole grapheme.
        currentUsername = QStringLiteral("e\u0301mile"); // a grapheme of two code points
        QCOMPARE(frame.avatarInitial(), QStringLiteral("e\u0301"));
        // Cleared by hand so that the name does not reach later cases through the global.
        currentUsername.clear();
    }

    // The rows fit a label that fades in as (t - 0.35) / 0.45 and a mark that fades out as 1 - t /
    // 0.45, both clamped to 0..1. At t = 0.4 the two meet at about 0.11; at 0.6 the label is at
    // about 0.56, the mark is gone and the logo is half visible.
    void crossFade_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("label");
        QTest::addColumn<double>("mark");
        QTest::addColumn<double>("logo");
        QTest::newRow("collapsed") << 0.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("0.4") << 0.4 << (0.05 / 0.45) << (1 - 0.4 / 0.45) << 0.0;
        QTest::newRow("0.6") << 0.6 << (0.25 / 0.45) << 0.0 << 0.5;
        QTest::newRow("expanded") << 1.0 << 1.0 << 0.0 << 1.0;
    }
    void crossFade()
    {
        QFETCH(double, t);
        QFETCH(double, label);
        QFETCH(double, mark);
        QFETCH(double, logo);
        // qFuzzyCompare works relative to its operands and is useless when one of them is 0, as
        // several expected values here are. Adding 1 to both sides moves the comparison away from
        // zero.
        QVERIFY(qFuzzyCompare(1 + MainFrame::labelOpacity(t), 1 + label));
        QVERIFY(qFuzzyCompare(1 + MainFrame::markOpacity(t), 1 + mark));
        QVERIFY(qFuzzyCompare(1 + MainFrame::logoOpacity(t), 1 + logo));
    }

    void persianDigits_data()
    {
        QTest::addColumn<qint64>("n");
        // The qint64 casts in the rows are required: a data column accepts only its exact type,
        // and a plain int would stop the test.
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("۰");
        QTest::newRow("twelve") << qint64(12) << QStringLiteral("۱۲");
        // Only the digits are replaced; the minus sign stays the ASCII one and stays in front.
        QTest::newRow("negative") << qint64(-305) << QStringLiteral("-۳۰۵");
    }
    void persianDigits()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(MainFrame::toPersianDigits(n), text);
    }
};

// The menu countdown and the sign-out need an event loop but no window, so a core application is
// enough and no display is needed.
QTEST_GUILESS_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
