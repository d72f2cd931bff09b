// The snackbar messenger: queued and replacing messages, and silence before the view exists.

#include "state/snackbar_controller.h"

#include <QSignalSpy>
#include <QTest>

// Drives a fresh SnackbarController in each test and plays the view's part by hand:
// setAttached(true) stands for the view appearing, dismissCurrent() for a snackbar closing. No
// timer or event loop is involved, so state is checked straight after each call.
class TestSnackbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacingBeforeTheViewDoesNothing()
    {
        SnackbarController c;
        QSignalSpy spy(&c, &SnackbarController::currentChanged);
        c.showReplacing(QStringLiteral("پرداخت انجام شد"));
        QVERIFY(!c.isShowing());
        // Checking the signal as well catches a message that is set and then cleared at once.
        QCOMPARE(spy.count(), 0);
    }

    void twoReplacingCallsLeaveTheSecond()
    {
        SnackbarController c;
        c.setAttached(true);
        c.showReplacing(QStringLiteral("اول"));
        // The padding is deliberate: the text must come out trimmed.
        c.showReplacing(QStringLiteral("  دوم "));
        QCOMPARE(c.current(), QStringLiteral("دوم"));
        // The replaced message must not be requeued, or the dismissal below would bring it back.
        QCOMPARE(c.pendingCount(), 0);
        c.dismissCurrent();
        QVERIFY(!c.isShowing());
    }

    void queuedCallsShowInTurn()
    {
        SnackbarController c;
        c.setAttached(true);
        c.show(QStringLiteral("اول"));
        c.show(QStringLiteral("دوم"));
        c.show(QStringLiteral("دوم"));
        QCOMPARE(c.current(), QStringLiteral("اول"));
        const int serial = c.serial();
        c.dismissCurrent();
        QCOMPARE(c.current(), QStringLiteral("دوم"));
        c.dismissCurrent();
        // An equal text is still a new snackbar for the view.
        QCOMPARE(c.current(), QStringLiteral("دوم"));
        // Texts alone can't tell the second message from the third; two dismissals, each showing a
        // successor, must move the serial by two.
        QCOMPARE(c.serial(), serial + 2);
        c.dismissCurrent();
        QVERIFY(!c.isShowing());
    }

    void detachingDropsWhatWaits()
    {
        SnackbarController c;
        c.setAttached(true);
        c.show(QStringLiteral("a"));
        c.show(QStringLiteral("b"));
        // Here "a" is showing and "b" waits; detaching must clear both.
        c.setAttached(false);
        QVERIFY(!c.isShowing());
        QCOMPARE(c.pendingCount(), 0);
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSnackbar)
#include "tst_snackbar.moc"
