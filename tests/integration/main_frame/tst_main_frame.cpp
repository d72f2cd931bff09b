// The main window frame's state: sidebar entries by sign-in state and location, the profile
// menu's 180 ms hide rule, the subscription card, the cross-fade formulas and Persian digits.

#include "data/local/temp_db.h"
#include "main/main_frame.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
QStringList labels(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items)
        out << v.toMap().value(QStringLiteral("label")).toString();
    return out;
}
QStringList selected(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items) {
        if (v.toMap().value(QStringLiteral("selected")).toBool())
            out << v.toMap().value(QStringLiteral("path")).toString();
    }
    return out;
}
} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TempDb::resetForTesting(); }

    void signedOutSidebarGrowsOnSignIn()
    {
        MainFrame frame(nullptr, nullptr);
        QSignalSpy spy(&frame, &MainFrame::changed);
        QCOMPARE(labels(frame.mainItems()),
                 (QStringList{QStringLiteral("خانه"), QStringLiteral("جستجو"), QStringLiteral("۲۵۰ فیلم برتر"),
                              QStringLiteral("۲۵۰ سریال برتر"), QStringLiteral("دانلودها")}));
        QVERIFY(frame.bottomItems().isEmpty());
        TempDb::isLoggedIn().setValue(true);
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
        QTest::newRow("ticket details") << "/ticket-details" << QStringList{QStringLiteral("/tickets")};
        QTest::newRow("top series only") << "/top-250/series" << QStringList{QStringLiteral("/top-250/series")};
        QTest::newRow("title page selects nothing") << "/post-details" << QStringList{};
    }
    void selectedEntryFollowsTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, selectedPaths);
        TempDb::isLoggedIn().setValue(true);
        MainFrame frame(nullptr, nullptr);
        frame.setLocation(location);
        QCOMPARE(selected(frame.mainItems()), selectedPaths);
    }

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
        QTRY_VERIFY_WITH_TIMEOUT(!frame.menuVisible(), 2000);
        frame.pointerEntered("avatar");
        frame.hideMenu();                     // a tap outside
        QVERIFY(!frame.menuVisible());
    }

    // One fast pointer move may report entering the panel before leaving the avatar.
    void enterReportedBeforeLeaveKeepsTheMenu()
    {
        MainFrame frame(nullptr, nullptr);
        frame.pointerEntered("avatar");
        frame.pointerEntered("panel");
        frame.pointerLeft("avatar");
        QTest::qWait(MainFrame::kMenuHideDelayMs * 2);
        QVERIFY(frame.menuVisible());

        // Once hidden, the panel counts as left: leaving the avatar later still closes the menu.
        frame.hideMenu();
        frame.pointerEntered("avatar");
        QVERIFY(frame.menuVisible());
        frame.pointerLeft("avatar");
        QTRY_VERIFY_WITH_TIMEOUT(!frame.menuVisible(), 2000);
    }

    void subscriptionCard()
    {
        MainFrame frame(nullptr, nullptr);
        QCOMPARE(frame.subscriptionText(), QStringLiteral("اشتراک فعالی ندارید"));
        QCOMPARE(frame.subscriptionButtonText(), QStringLiteral("خرید اشتراک"));
        TempDb::vipInfo().setValue(VipInfo::fromJson(QJsonObject{{QStringLiteral("have_vip"), true}, {QStringLiteral("days"), 12}}));
        QCOMPARE(frame.subscriptionText(), QStringLiteral("۱۲ روز از اشتراک شما باقی‌مانده است"));
        QCOMPARE(frame.subscriptionButtonText(), QStringLiteral("تمدید اشتراک"));
    }

    void avatarInitial()
    {
        MainFrame frame(nullptr, nullptr);
        QCOMPARE(frame.avatarInitial(), QStringLiteral("و"));
        QCOMPARE(frame.userName(), QStringLiteral("کاربر"));
        currentUsername = QStringLiteral("سارا");
        QCOMPARE(frame.avatarInitial(), QStringLiteral("س"));
        currentUsername = QStringLiteral("e\u0301mile"); // a grapheme of two code points
        QCOMPARE(frame.avatarInitial(), QStringLiteral("e\u0301"));
        currentUsername.clear();
    }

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
        QVERIFY(qFuzzyCompare(1 + MainFrame::labelOpacity(t), 1 + label));
        QVERIFY(qFuzzyCompare(1 + MainFrame::markOpacity(t), 1 + mark));
        QVERIFY(qFuzzyCompare(1 + MainFrame::logoOpacity(t), 1 + logo));
    }

    void persianDigits_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("۰");
        QTest::newRow("twelve") << qint64(12) << QStringLiteral("۱۲");
        QTest::newRow("negative") << qint64(-305) << QStringLiteral("-۳۰۵");
    }
    void persianDigits()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(MainFrame::toPersianDigits(n), text);
    }
};

QTEST_GUILESS_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
