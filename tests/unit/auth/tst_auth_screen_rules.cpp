// The sign-in screen's own rules, with a holder whose requests end offline at once: the six code
// boxes (digits only, paste spread, focus moves, auto-submit), the resend label, the login code of
// the QR data, the device icons, the content widths, the QR channel's check token, the tabs, and
// the one-loading-dialog rule; and the QR image's encoding.

#include "auth/auth_bloc.h"
#include "auth/auth_screen_controller.h"
#include "auth/qr_code.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "repository/user_repository.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Real bloc, repository and service objects behind one controller, with a log of what comes out:
// the kind of each state the bloc emits and each box index the controller asks to focus. The
// members are built in the order they are declared and several take the address of an earlier one,
// so reordering them would hand out pointers to objects not yet constructed.
struct Screen
{
    DioHelper dio;
    UserApiService api{&dio};
    UserRepository repo{&api, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Allocated on the heap because the constructor makes the controller its QObject parent, and a
    // parent deletes its children. As a plain member it would be destroyed twice.
    AuthBloc *bloc = new AuthBloc(&repo);
    AuthScreenController controller{bloc, nullptr};
    QList<AuthState::Kind> kinds;
    QList<int> focus;

    Screen()
    {
        bloc->setParent(&controller);
        // The bloc is the context object of both connections, so they end when it is destroyed.
        // The kind is read at the moment of the signal, which keeps short-lived states such as
        // loading in the log.
        QObject::connect(bloc, &BlocBase::stateChanged, bloc, [this] { kinds << bloc->state().kind(); });
        QObject::connect(&controller, &AuthScreenController::otpFocusRequested, bloc, [this](int i) { focus << i; });
    }
};

// One step on the boxes: "e<index>:<text>" edits a box, "b<index>" is Backspace in it.
void apply(AuthScreenController &c, const QString &step)
{
    // The index is a single character and the text starts after the colon: "e1:a1b2c3" edits box 1
    // with "a1b2c3". "e2:" leaves nothing after the colon, which stands for box 2 being emptied.
    const int index = step.mid(1, 1).toInt();
    if (step.startsWith(u'e'))
        c.otpEdited(index, step.mid(3));
    else
        c.otpBackspace(index);
}
} // namespace

class TestAuthScreenRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ConnectionChecker::setOverride(false); // every request ends at once with the offline message
        // socketUrl is a global; tabsAndToggles relies on it being empty when it calls start().
        socketUrl.clear();
    }
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    void codeBoxes_data()
    {
        // The steps run in order on a fresh screen. "digits" is the content of the six boxes after
        // the last step, "focus" every focus request made on the way, in order.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("digits");
        QTest::addColumn<QList<int>>("focus");
        const QString e;
        QTest::newRow("a digit moves on") << QStringList{"e0:4"} << QStringList{"4", e, e, e, e, e} << QList<int>{1};
        QTest::newRow("a letter is dropped") << QStringList{"e0:a"} << QStringList(6, e) << QList<int>{};
        // The Persian digit is accepted and stored as the ASCII digit 5.
        QTest::newRow("Persian digit") << QStringList{"e0:۵"} << QStringList{"5", e, e, e, e, e} << QList<int>{1};
        // The letters are dropped first, leaving "123" for boxes 1 to 3. There is a single focus
        // request, for box 4 just after the last one filled, not one per digit.
        QTest::newRow("a paste is spread") << QStringList{"e1:a1b2c3"} << QStringList{e, "1", "2", "3", e, e} << QList<int>{4};
        // 9 and 8 fill boxes 4 and 5 and the 7 is discarded. The next box would be 6, so the
        // request is held at 5.
        QTest::newRow("a paste stops at the last box") << QStringList{"e4:987"} << QStringList{e, e, e, e, "9", "8"} << QList<int>{5};
        QTest::newRow("the last box keeps the focus") << QStringList{"e5:7"} << QStringList{e, e, e, e, e, "7"} << QList<int>{};
        // Two characters in a box that already holds the first of them count as overtyping, not as
        // a paste: 7 replaces 4 and nothing spills into box 1. Both edits ask for box 1.
        QTest::newRow("typing over a digit keeps the new one")
            << QStringList{"e0:4", "e0:47"} << QStringList{"7", e, e, e, e, e} << QList<int>{1, 1};
        // The 3 comes from typing into box 2, the 1 from emptying it again.
        QTest::newRow("emptying goes back") << QStringList{"e2:3", "e2:"} << QStringList(6, e) << QList<int>{3, 1};
        // The single request comes from typing the 3; there is no box before the first to go back
        // to.
        QTest::newRow("emptying the first box stays") << QStringList{"e0:3", "e0:"} << QStringList(6, e) << QList<int>{1};
        QTest::newRow("backspace on an empty box goes back") << QStringList{"b3"} << QStringList(6, e) << QList<int>{2};
        // The 4 was requested by the typing. Backspace itself adds no request and leaves the digit
        // in place.
        QTest::newRow("backspace on a full box stays") << QStringList{"e3:1", "b3"} << QStringList{e, e, e, "1", e, e} << QList<int>{4};
        QTest::newRow("backspace in the first box") << QStringList{"b0"} << QStringList(6, e) << QList<int>{};
    }
    void codeBoxes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, digits);
        QFETCH(QList<int>, focus);
        Screen s;
        for (const QString &step : steps)
            apply(s.controller, step);
        QCOMPARE(s.controller.otpDigits(), digits);
        QCOMPARE(s.focus, focus);
        QVERIFY(s.kinds.isEmpty()); // nothing submitted before the sixth box
    }

    void fullCodeSubmitsOnce()
    {
        Screen s;
        s.controller.setProperty("mobile", QStringLiteral("09120000002"));
        // A paste of five digits fills boxes 0 to 4, one short of a complete code, so nothing may
        // be sent yet.
        s.controller.otpEdited(0, QStringLiteral("12345"));
        QVERIFY(s.kinds.isEmpty());
        s.controller.otpEdited(5, QStringLiteral("6"));
        QCOMPARE(s.controller.otpCode(), QStringLiteral("123456"));
        // Read without waiting, so the submit has to happen inside the otpEdited() call that fills
        // the last box. The offline error may arrive through the event loop, hence the polling
        // check after it.
        QCOMPARE(s.kinds.first(), AuthState::Kind::AuthLoading); // checks passed, the code went out
        QTRY_COMPARE(s.kinds.last(), AuthState::Kind::AuthError);
        QCOMPARE(s.bloc->state().message(), ConnectionChecker::offlineMessage());
    }

    void loadingDialogOncePerRequest()
    {
        Screen s;
        // Starts with the closed state, and the handler appends only when the value differs from
        // the last one. The changed signal can fire for other reasons, and those must not look
        // like the dialog opening again.
        QList<bool> shown{false};
        connect(&s.controller, &AuthScreenController::changed, &s.controller,
                [&] { if (shown.last() != s.controller.loadingShown()) shown << s.controller.loadingShown(); });
        s.controller.setProperty("username", QStringLiteral("guest"));
        s.controller.setProperty("password", QStringLiteral("pass"));
        // The second submit is made before the first has been answered. Both are expected to run,
        // one after the other.
        s.controller.submitLogin();
        s.controller.submitLogin();
        QTRY_VERIFY(!s.bloc->isRunning());
        // Each request opens the dialog once and its answer closes it once.
        QCOMPARE(s.kinds.count(AuthState::Kind::AuthLoading), 2);
        // Closed, then open and closed for each of the two requests. Overlapping requests would
        // lose the false in the middle.
        QCOMPARE(shown, (QList<bool>{false, true, false, true, false}));
    }

    void resendLabel_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "ارسال دوباره کد";
        QTest::newRow("1") << 1 << "ارسال دوباره کد (00:01)";
        // Minutes and seconds are both padded to two digits: 65 is one minute and five seconds, so
        // 01:05. At 0 the bracketed time disappears altogether.
        QTest::newRow("65") << 65 << "ارسال دوباره کد (01:05)";
        QTest::newRow("120") << 120 << "ارسال دوباره کد (02:00)";
    }
    void resendLabel()
    {
        QFETCH(int, seconds);
        QFETCH(QString, label);
        QCOMPARE(AuthScreenController::resendLabelFor(seconds), label);
    }

    void loginCode_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("code");
        QTest::newRow("pieces and a trailing slash") << "login/ABC123/" << "ABC123";
        // Surrounding spaces are removed and the last non-empty piece between slashes is taken, so
        // the scheme, host and "tv" do not matter.
        QTest::newRow("an address") << " http://127.0.0.1:47800/tv/Qz81Kp " << "Qz81Kp";
        QTest::newRow("no slash") << "ABC123" << "ABC123";
        // With no non-empty piece the code is empty, which callers have to treat as no code.
        QTest::newRow("only slashes") << " //// " << "";
        QTest::newRow("empty") << "" << "";
    }
    void loginCode()
    {
        QFETCH(QString, data);
        QFETCH(QString, code);
        QCOMPARE(AuthScreenController::loginCodeOf(data), code);
    }

    void deviceIcons_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        // The type is matched without regard to case. An empty name still gets an icon from the
        // type, while the label falls back to a general word for a device.
        QTest::newRow("empty name, TV type in capitals") << "SmartTV" << "" << "tv" << "دستگاه";
        QTest::newRow("android tv") << "androidtv" << "Living room" << "tv" << "Living room";
        QTest::newRow("television in the name") << "android" << "Television" << "tv" << "Television";
        // Both the type and the name would also match the browser rule, so this row fixes the
        // order: the TV check comes first.
        QTest::newRow("tv wins over a browser") << "web" << "TV browser" << "tv" << "TV browser";
        // The type says desktop, so here the name alone selects the web icon.
        QTest::newRow("chrome") << "desktop" << "Chrome on Windows" << "web" << "Chrome on Windows";
        QTest::newRow("web type") << "Web" << "" << "web" << "دستگاه";
        QTest::newRow("laptop") << "desktop" << "Windows 1.0.0" << "laptop" << "Windows 1.0.0";
        // "laptop" is the fallback for whatever matches neither TV nor web, phones included.
        QTest::newRow("phone") << "android" << "iPhone 13" << "laptop" << "iPhone 13";
    }
    void deviceIcons()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QCOMPARE(AuthScreenController::iconForDevice(type, name), icon);
        QCOMPARE(AuthScreenController::deviceLabel(name), label);
    }

    void contentWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<int>("width");
        // Sign-in is 480 wide at 600 and 720 at both 1000 and 1280, so the step lies somewhere
        // above 600 and no higher than 1000. Sign-up is 420 in both windows tried.
        QTest::newRow("1000, sign-in") << 1000 << false << 720;
        QTest::newRow("1000, sign-up") << 1000 << true << 420;
        QTest::newRow("600, sign-in") << 600 << false << 480;
        QTest::newRow("600, sign-up") << 600 << true << 420; // the sign-up tab's limit holds here too
        QTest::newRow("1280, sign-in") << 1280 << false << 720;
    }
    void contentWidth()
    {
        QFETCH(int, window);
        QFETCH(bool, signUp);
        QFETCH(int, width);
        QCOMPARE(AuthScreenController::contentWidth(window, signUp), width);
    }

    void checkTokens()
    {
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        QSet<QString> tokens;
        QSet<QChar> seen;
        // 400 tokens of 6 characters make 2400 draws from 62 characters, about 39 for each, so a
        // fair generator will practically always show more than 55 of them.
        for (int i = 0; i < 400; ++i) {
            const QString t = AuthScreenController::randomToken();
            QCOMPARE(t.size(), 6);
            for (const QChar c : t) {
                QVERIFY(alphabet.contains(c));
                seen.insert(c);
            }
            tokens.insert(t);
        }
        // There are 62^6, roughly 57 billion, possible tokens, so a repeat among 400 is very
        // unlikely; the bound still tolerates four.
        QVERIFY(tokens.size() > 395);
        QVERIFY(seen.size() > 55); // every part of the alphabet is drawn
    }

    void tabsAndToggles()
    {
        Screen s;
        AuthScreenController &c = s.controller;
        QVERIFY(!c.signUpTab() && c.qrExpanded() && !c.mobileMethod() && !c.termsAccepted());
        QVERIFY(!c.loginPasswordVisible() && !c.signupPasswordVisible());
        c.setProperty("username", QStringLiteral("kept"));
        c.selectSignUpTab();
        // The QR panel folds away with the sign-up tab and has to unfold again on return, without
        // touching the text already typed.
        QVERIFY(c.signUpTab() && !c.qrExpanded());
        c.selectSignInTab();
        QVERIFY(!c.signUpTab() && c.qrExpanded());
        QCOMPARE(c.property("username").toString(), QStringLiteral("kept"));
        c.submitRegister(); // terms unticked: nothing
        QVERIFY(s.kinds.isEmpty());
        c.toggleTerms();
        QVERIFY(c.termsAccepted());
        c.toggleLoginPasswordVisible();
        QVERIFY(c.loginPasswordVisible() && !c.signupPasswordVisible());
        // No socket address: the channel stays closed and the panel waits.
        c.start();
        QVERIFY(c.qrData().isEmpty());
        // Comes last because it closes the bloc. The bloc is still read afterwards, so dispose()
        // must not delete it at once.
        c.dispose();
        QVERIFY(s.bloc->isClosed());
    }

    // --- The QR image ---

    void qrEncoding()
    {
        const QrMatrix small = qrcode::encode(QStringLiteral("ABC123"));
        QCOMPARE(small.version, 1);
        // A QR symbol has 17 + 4 * version modules per side, so version 1 gives 21. The matrix is
        // stored flat, one entry per module, quiet zone not included.
        QCOMPARE(small.size, 21);
        QCOMPARE(int(small.dark.size()), 21 * 21);
        // The finder pattern's corner modules are dark, the separator next to it light.
        QVERIFY(small.at(0, 0) && small.at(6, 6) && small.at(20, 0) && small.at(0, 20));
        QVERIFY(!small.at(7, 7));
        const QrMatrix address = qrcode::encode(QStringLiteral("http://127.0.0.1:47800/tv/Qz81Kp"));
        // The address has 32 characters, while version 1 holds at most 17 bytes, so a larger
        // symbol must be chosen.
        QVERIFY(address.version >= 2);
        QCOMPARE(address.size, 17 + 4 * address.version);
        // Empty text gives an invalid matrix instead of a symbol that encodes nothing; image()
        // returns a null image for it.
        QVERIFY(!qrcode::encode(QString()).isValid());
    }

    void qrImage()
    {
        const QString text = QStringLiteral("http://127.0.0.1:47800/tv/Qz81Kp");
        const QImage a = qrcode::image(text, 180);
        const QImage b = qrcode::image(text, 180);
        QVERIFY(!a.isNull());
        QCOMPARE(a, b); // the same text, the same image
        // The lower bound follows from using the largest whole number of pixels per module: 33
        // modules, for instance, would get 5 pixels each and be 165 wide. Rounding down from a
        // scale of at least 1 never loses half of the space.
        QVERIFY(a.width() <= 180 && a.width() > 90 && a.width() == a.height());
        const int modules = qrcode::encode(text).size + 2 * qrcode::kQuietZone;
        // Each module has to cover a whole number of pixels, or its edges would blur; the image is
        // therefore often narrower than the size asked for.
        QCOMPARE(a.width() % modules, 0);
        QCOMPARE(a.pixelColor(0, 0), QColor(Qt::white)); // the quiet zone
        const int scale = a.width() / modules;
        // The first pixel past the quiet zone on both axes belongs to the finder pattern's corner,
        // which is always dark.
        QCOMPARE(a.pixelColor(qrcode::kQuietZone * scale, qrcode::kQuietZone * scale), QColor(Qt::black));
        QVERIFY(qrcode::image(QStringLiteral("http://127.0.0.1:47800/tv/Qz81Kq"), 180) != a);
        QVERIFY(qrcode::image(QString(), 180).isNull());
        // Ten pixels cannot hold even the 21 modules of the smallest symbol, yet an image is still
        // expected.
        QVERIFY(!qrcode::image(text, 10).isNull()); // never smaller than a pixel per module
    }
};

QTEST_MAIN(TestAuthScreenRules)
#include "tst_auth_screen_rules.moc"
