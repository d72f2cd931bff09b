// The sign-in screen of the real application against the demo service, looked at through
// screenshots (kept in the build folder's "screenshots/", named auth_*): opened from the header,
// the sign-in tab with the QR panel expanded and its code, the sign-up tab, the code boxes part
// filled, the forgotten-password dialog, the device-limit dialog, and the account in the frame
// after the limit was resolved.

#include "app_run.h"

#include <QStandardPaths>

using namespace shell_test;

namespace {

const QRgb kBlue = qRgb(0x29, 0xB6, 0xF6);
const QRgb kAccent = qRgb(0xED, 0xC0, 0x43);
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
const QRect kHeaderButton(0, 0, 200, 54);
// Places on the sign-in screen (1280 × 720).
const QPoint kSignInTab(704, 254);
const QPoint kSignUpTab(574, 254);
const QPoint kMobileChip(712, 342);
const QPoint kUsernameChip(852, 342);
const QPoint kMobileField(840, 442);
const QPoint kUsernameField(786, 428);
const QPoint kPasswordField(786, 515);
const QPoint kFirstCodeBox(632, 540);
const int kCodeBoxStep = 62;
const QRgb kRed = qRgb(0xF4, 0x43, 0x36);
const QRgb kDialog = qRgb(0x2B, 0x2B, 0x2B);
const QPoint kForgotPassword(922, 567);

} // namespace

class TestAuthScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = missingWindowTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void signInScreen()
    {
        DemoService service;
        QVERIFY2(service.start(), qPrintable(service.log()));
        // Without the session's keyring: the sign-in at the end must not outlive this test.
        AppRun run(fetch(service.linkUrl() + QStringLiteral("/")), {}, true);
        QVERIFY(run.started());
        QImage w = run.shootUntil(QStringLiteral("auth_frame_before"), 40000,
                              [](const QImage &i) { return countColour(i, kHeaderButton, kBlue) > 300; });
        QVERIFY(countColour(w, kHeaderButton, kBlue) > 300);
        QTest::qWait(1000);
        QVERIFY(run.click(boxOfColour(w, kHeaderButton, kBlue).center()));

        // The sign-in tab: the QR panel beside the sign-in panel, expanded with its code.
        const QRect qrArea(260, 0, 320, 720);
        w = run.shootUntil(QStringLiteral("auth_sign_in"), 90000,
                       [&](const QImage &i) { return countColour(i, qrArea, kWhite) > 2000; });
        QVERIFY2(countColour(w, qrArea, kWhite) > 2000, "the QR image shows");

        // The sign-up tab: one panel of 420 under the highlighted pill.
        QVERIFY(run.click(kSignUpTab));
        QTest::qWait(800);
        w = run.shoot(QStringLiteral("auth_sign_up"));
        QVERIFY(countColour(w, QRect(kSignUpTab - QPoint(40, 10), QSize(80, 20)), kAccent) > 100);
        QVERIFY(countColour(w, QRect(300, 300, 100, 400), kWhite) < 50); // no QR panel beside it

        // The mobile method: a code sent to the guest's number, three digits typed.
        QVERIFY(run.click(kSignInTab));
        QTest::qWait(600);
        QVERIFY(run.click(kMobileChip));
        QTest::qWait(600);
        QVERIFY(run.click(kMobileField));
        QVERIFY(run.type(QStringLiteral("09120000002")));
        QVERIFY(run.key(QStringLiteral("Return")));
        // Six boxes left to right once the code went out; three digits typed into the first ones.
        w = run.shootUntil(QStringLiteral("auth_code_sent"), 15000,
                       [](const QImage &i) { return countColour(i, QRect(600, 600, 380, 80), kAccent) > 1000; });
        QVERIFY(run.click(kFirstCodeBox));
        QVERIFY(run.type(QStringLiteral("123")));
        QTest::qWait(800);
        w = run.shoot(QStringLiteral("auth_code_boxes"));
        // The fourth box from the left has the focus (its border in the accent colour).
        QVERIFY(countColour(w, QRect(kFirstCodeBox.x() + 3 * kCodeBoxStep - 28, 512, 56, 56), kAccent) > 20);
        QVERIFY(countColour(w, QRect(kFirstCodeBox.x() + 4 * kCodeBoxStep - 28, 512, 56, 56), kAccent) < 5);

        // The forgotten password: the dialog, an address, Enter; the service's answer follows.
        QVERIFY(run.click(kUsernameChip));
        QTest::qWait(600);
        QVERIFY(run.click(kForgotPassword));
        w = run.shootUntil(QStringLiteral("auth_forgot_password"), 10000,
                       [](const QImage &i) { return countColour(i, QRect(520, 330, 240, 60), kDialog) > 500; });
        QVERIFY(countColour(w, QRect(520, 330, 240, 60), kDialog) > 500);
        QVERIFY(run.type(QStringLiteral("guest@velmora.test")));
        QVERIFY(run.key(QStringLiteral("Return")));
        QTest::qWait(1500);
        w = run.shoot(QStringLiteral("auth_forgot_password_sent"));
        QVERIFY(countColour(w, QRect(520, 330, 240, 60), kDialog) < 100);

        // The device limit: "limited" signs in with its password; the dialog lists its devices.
        QVERIFY(run.click(kUsernameField));
        QVERIFY(run.type(QStringLiteral("limited")));
        QVERIFY(run.click(kPasswordField));
        QVERIFY(run.type(QStringLiteral("velmora1234")));
        QVERIFY(run.key(QStringLiteral("Return")));
        w = run.shootUntil(QStringLiteral("auth_device_limit"), 15000,
                       [](const QImage &i) { return countColour(i, QRect(340, 100, 600, 520), kRed) > 40; });
        const QRect allDevices = boxOfColour(w, QRect(340, 100, 600, 520), kRed);
        QVERIFY2(allDevices.isValid(), "the red \"every device\" button shows");

        // Every device signed out, the same sign-in again: the frame shows the account.
        QVERIFY(run.click(allDevices.center()));
        w = run.shootUntil(QStringLiteral("auth_signed_in"), 60000, [](const QImage &i) {
            return countColour(i, QRect(260, 300, 320, 400), kWhite) < 50 && countColour(i, kHeaderButton, kBlue) > 300;
        });
        QVERIFY2(countColour(w, kHeaderButton, kBlue) > 300, "back in the frame");
    }
};

QTEST_MAIN(TestAuthScreens)
#include "tst_auth_screens.moc"
