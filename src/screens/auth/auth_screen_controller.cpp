/*
 * Joins the sign-in view to AuthBloc, Google sign-in and the QR socket. Submit methods turn the
 * view's fields into events, and onState() turns the resulting states into signals for messages,
 * the device list and navigation. The socket exchanges a random check token for a QR code and
 * later a sign-in token, which goes to the same AuthBloc. m_googleFlag and m_easyLoginToken
 * remember how the last sign-in was made, so it can be repeated once a device has been removed.
 * start() opens the socket, and dispose() ends the work for good by setting m_disposed, which the
 * submit methods and callbacks check.
 */
#include "auth_screen_controller.h"

#include "common/logging.h"
#include "data/local/temp_db.h"
#include "net/google_auth.h"
#include "net/socket_helper.h"
#include "net/socket_io_codec.h"
#include "utils/deep_link_handler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QVariantMap>
#include <algorithm>

namespace {

// The text of a payload's value: a text as it is, a number written out, anything else empty.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Seventeen significant digits keep a numeric token whole: 123456789012 stays as it is, where
    // the default six would give 1.23457e+11.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    // Booleans are written out as well; null, arrays and objects end as an empty text, which the
    // callers treat as no value.
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The ASCII digit of a digit of the Persian or Arabic-Indic range, or of ASCII; none otherwise.
std::optional<QChar> asciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return c;
    // The offset within the range is carried over to ASCII: U+06F5 less U+06F0 is 5, giving '5'.
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    return std::nullopt;
}

} // namespace

AuthScreenController::AuthScreenController(AuthBloc *bloc, GoogleSignIn *google, QObject *parent)
    : QObject(parent), m_bloc(bloc), m_google(google), m_otp(kOtpLength, QString())
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &AuthScreenController::onTick);
    connect(m_bloc, &BlocBase::stateChanged, this, &AuthScreenController::onState);
    // Running changes are passed on as changed(), the signal the view's other plain properties
    // use.
    connect(m_bloc, &AuthBloc::runningChanged, this, &AuthScreenController::changed);
}

AuthScreenController::~AuthScreenController()
{
    dispose();
}

void AuthScreenController::start()
{
    connectSocket();
}

void AuthScreenController::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down, so that signals caused by the disconnect, the cancel or
    // the close find the flag and do nothing. It also makes a second call, such as the
    // destructor's, harmless.
    m_disposed = true;
    m_countdown.stop();
    SocketHelper::disconnect();
    if (m_google && m_googleBusy)
        m_google->cancel();
    // Closing also ends an open device-limit loop, which puts the earlier key back.
    if (m_bloc)
        m_bloc->close();
}

// --- Tabs, methods, toggles ---

void AuthScreenController::selectSignInTab()
{
    m_signUpTab = false;
    m_qrExpanded = true;
    Q_EMIT changed();
}

void AuthScreenController::selectSignUpTab()
{
    m_signUpTab = true;
    m_qrExpanded = false;
    Q_EMIT changed();
}

void AuthScreenController::selectUsernameMethod()
{
    m_mobileMethod = false;
    // Forgetting the sent code matters beyond the view: retryAfterDeviceDeleted() reads m_otpSent
    // to choose between the password and the code.
    m_otpSent = false;
    m_sentTo.clear();
    clearOtpDigits();
    Q_EMIT changed();
}

void AuthScreenController::selectMobileMethod()
{
    m_mobileMethod = true;
    Q_EMIT changed();
}

void AuthScreenController::toggleTerms()
{
    m_termsAccepted = !m_termsAccepted;
    Q_EMIT changed();
}

void AuthScreenController::toggleLoginPasswordVisible()
{
    m_loginPasswordVisible = !m_loginPasswordVisible;
    Q_EMIT changed();
}

void AuthScreenController::toggleSignupPasswordVisible()
{
    m_signupPasswordVisible = !m_signupPasswordVisible;
    Q_EMIT changed();
}

void AuthScreenController::expandQr()
{
    m_qrExpanded = true;
    Q_EMIT changed();
}

void AuthScreenController::collapseQr()
{
    m_qrExpanded = false;
    Q_EMIT changed();
}

// --- Submitting ---

void AuthScreenController::beforeSubmit()
{
    Q_EMIT focusClearRequested();
    // Marks the coming attempt as a typed one. A token or flag left from an earlier QR or Google
    // sign-in would make the retry at the device limit repeat the wrong method.
    m_easyLoginToken.clear();
    m_googleFlag = false;
}

void AuthScreenController::submitLogin()
{
    if (m_disposed)
        return;
    beforeSubmit();
    m_bloc->add(AuthLoginWithUsernameEvent{m_username, m_password});
}

void AuthScreenController::submitSendOtp()
{
    // No new code is requested while the countdown has a second or more left.
    if (m_disposed || m_secondsLeft >= 1)
        return;
    beforeSubmit();
    m_bloc->add(AuthSendOtpEvent{m_mobile});
}

void AuthScreenController::submitVerifyOtp()
{
    if (m_disposed)
        return;
    beforeSubmit();
    // The code belongs to the number it was sent to, even if the field has been edited since. The
    // field is used only when no number is recorded.
    const QString mobile = m_sentTo.isEmpty() ? m_mobile.trimmed() : m_sentTo;
    m_bloc->add(AuthVerifyOtpEvent{mobile, otpCode()});
}

void AuthScreenController::submitRegister()
{
    if (m_disposed || !m_termsAccepted)
        return;
    beforeSubmit();
    m_bloc->add(AuthRegisterEvent{m_signupEmail, m_signupUsername, m_signupPassword, m_signupMobile});
}

void AuthScreenController::submitForgotPassword(const QString &email)
{
    // beforeSubmit() is left out: password recovery is not a sign-in, so the remembered sign-in
    // method stays untouched.
    const QString text = email.trimmed();
    if (m_disposed || text.isEmpty())
        return;
    m_bloc->add(AuthForgotPasswordEvent{text});
}

// --- The code boxes ---

void AuthScreenController::clearOtpDigits()
{
    m_otp = QStringList(kOtpLength, QString());
    Q_EMIT otpDigitsChanged();
}

void AuthScreenController::otpEdited(int index, const QString &text)
{
    // One edit may be a typed digit, a deletion or a pasted code. With six boxes, pasting "123456"
    // into box 0 fills them all and moves the focus to box 5.
    if (index < 0 || index >= kOtpLength)
        return;
    QString digits;
    for (const QChar c : text) {
        if (const auto d = asciiDigit(c))
            digits.append(*d);
    }
    // A digit typed into a box that held one: the box now shows the old and the new; keep the new.
    const QString old = m_otp[index];
    // With "3" in the box, typing 7 gives "37" or "73" depending on the cursor, and both leave
    // "7". "33" loses one 3 and leaves "3".
    if (digits.size() == 2 && !old.isEmpty()) {
        const qsizetype at = digits.indexOf(old);
        if (at >= 0)
            digits.remove(at, 1);
    }
    int focus = index;
    if (digits.isEmpty()) {
        // Emptied: back to the previous box (a rejected character in an empty box stays put).
        m_otp[index].clear();
        if (!old.isEmpty())
            focus = std::max(0, index - 1);
    } else {
        // Digits past the last box are dropped. With six boxes, "789" entered at box 4 fills boxes
        // 4 and 5 with 7 and 8, and the focus is held at 5.
        int filled = 0;
        for (; filled < digits.size() && index + filled < kOtpLength; ++filled)
            m_otp[index + filled] = digits.at(filled);
        focus = std::min(kOtpLength - 1, index + filled);
    }
    Q_EMIT otpDigitsChanged();
    if (focus != index)
        Q_EMIT otpFocusRequested(focus);
    const bool complete = std::all_of(m_otp.cbegin(), m_otp.cend(), [](const QString &d) { return !d.isEmpty(); });
    // The last digit sends the code without a button press. While a request runs this is skipped,
    // so that a further edit does not start a second one.
    if (complete && !m_bloc->isRunning())
        submitVerifyOtp();
}

void AuthScreenController::otpBackspace(int index)
{
    // Handles backspace in an empty box only, where no text changes; deleting a digit goes through
    // otpEdited(). Box 0 has no box before it.
    if (index <= 0 || index >= kOtpLength || !m_otp[index].isEmpty())
        return;
    Q_EMIT otpFocusRequested(index - 1);
}

// --- Countdown ---

void AuthScreenController::startOtpResendCooldown()
{
    m_countdown.stop();
    m_secondsLeft = kResendSeconds;
    m_countdown.start();
    Q_EMIT changed();
}

void AuthScreenController::onTick()
{
    if (m_disposed) {
        m_countdown.stop();
        return;
    }
    // The tick that finds 1 goes straight to 0 and stops the timer, so resending is allowed from
    // that moment.
    if (m_secondsLeft > 1) {
        --m_secondsLeft;
    } else {
        m_countdown.stop();
        m_secondsLeft = 0;
    }
    Q_EMIT changed();
}

// --- The holder's states ---

void AuthScreenController::onState()
{
    if (m_disposed)
        return;
    // A copy, because handling the state can add an event that changes the holder's state before
    // this method returns.
    const AuthState state = m_bloc->state();
    using K = AuthState::Kind;
    if (state.kind() == K::AuthLoading) {
        // Repeated loading states raise changed() only once.
        if (!m_loadingShown) {
            m_loadingShown = true;
            Q_EMIT changed();
        }
        return;
    }
    // Cleared before the switch: a retry started there can report loading again from within, and
    // clearing afterwards would hide it.
    if (m_loadingShown) {
        m_loadingShown = false;
        Q_EMIT changed();
    }
    switch (state.kind()) {
    case K::AuthError:
    case K::AuthForgotPasswordSent:
        Q_EMIT snackbarRequested(state.message(), true);
        break;
    case K::AuthOtpSent:
        m_otpSent = true;
        // Keeps the number the code went to apart from the editable field, for submitVerifyOtp().
        // The field takes the trimmed form, and digits of an earlier code are cleared.
        m_sentTo = state.mobile();
        m_mobile = state.mobile();
        Q_EMIT fieldsChanged();
        clearOtpDigits();
        startOtpResendCooldown();
        break;
    case K::AuthDeviceLimit:
        m_devices = state.devices();
        Q_EMIT changed();
        Q_EMIT devicesRequested();
        break;
    case K::AuthDeviceDeleted:
        retryAfterDeviceDeleted();
        break;
    case K::AuthSuccess:
        Q_EMIT navigateRequested(QStringLiteral("/main"));
        DeepLinkHandler::instance().markReady();
        break;
    case K::AuthInitial:
    case K::AuthLoading:
        break;
    }
}

QVariantList AuthScreenController::devices() const
{
    QVariantList out;
    // The order of m_devices is kept, since the view hands back a row's position and that position
    // is what gets removed.
    for (const Device &d : m_devices) {
        out.append(QVariantMap{{QStringLiteral("label"), deviceLabel(d.name())},
                               {QStringLiteral("icon"), iconForDevice(d.type(), d.name())}});
    }
    return out;
}

void AuthScreenController::selectDevice(int position)
{
    if (m_disposed)
        return;
    // Any negative position becomes -1, the value that stands for every device.
    m_bloc->add(AuthDeleteDeviceEvent{position < 0 ? -1 : position});
}

void AuthScreenController::dismissDevices()
{
    if (m_disposed)
        return;
    m_bloc->add(AuthDeviceLimitDismissedEvent{});
}

void AuthScreenController::retryAfterDeviceDeleted()
{
    // Google and QR are asked about first because beforeSubmit() clears both marks for typed
    // sign-ins. Only when neither is set do the chosen method and a sent code decide.
    if (m_googleFlag) {
        signInWithGoogle();
        return;
    }
    // The token is not cleared here, so a further refusal at the limit can be retried the same
    // way.
    if (!m_easyLoginToken.isEmpty()) {
        const QString token = m_easyLoginToken;
        m_bloc->add(AuthLoginWithTokenEvent{token});
        return;
    }
    if (!m_mobileMethod || !m_otpSent) {
        submitLogin();
        return;
    }
    submitVerifyOtp();
}

// --- Google ---

void AuthScreenController::signInWithGoogle()
{
    if (m_googleBusy || m_disposed)
        return;
    runGoogleSignIn();
}

QCoro::Task<> AuthScreenController::runGoogleSignIn()
{
    // The controller can be destroyed while the Google sign-in is open, so this is tested before
    // any member is touched. Being disposed but still in existence is a separate case, tested
    // after the busy flag is released.
    QPointer<AuthScreenController> self(this);
    m_googleBusy = true;
    // Set before the await, together with clearing the QR token, so that a later device-limit
    // retry comes back to Google.
    m_googleFlag = true;
    m_easyLoginToken.clear();
    Q_EMIT changed();
    GoogleSignInResult result;
    if (m_google) {
        // Named, not temporaries: g++ 12 mishandles temporaries around co_await.
        QCoro::Task<GoogleSignInResult> attempt = m_google->signIn();
        result = co_await std::move(attempt);
    } else {
        // A missing Google helper is treated as an attempt that failed to start, so it takes the
        // same path to a message as other failures.
        result.outcome = GoogleSignInOutcome::StartFailed;
    }
    if (!self)
        co_return;
    m_googleBusy = false;
    Q_EMIT changed();
    if (m_disposed)
        co_return;
    // A success without an ID token has nothing to send, so it is handled below like a failure.
    if (result.isSuccess() && !result.idToken.isEmpty()) {
        AuthLoginWithGoogleEvent event;
        event.idToken = result.idToken;
        m_bloc->add(std::move(event));
        co_return;
    }
    // A retry at the device limit that brought no token ends the loop without a sign-in.
    if (m_bloc->inDeviceLimitLoop()) {
        const AuthDeviceLimitDismissedEvent dismissed;
        m_bloc->add(dismissed);
    }
    const QString message = result.message();
    if (!message.isEmpty())
        Q_EMIT snackbarRequested(message, false);
}

// --- The QR channel ---

QString AuthScreenController::randomToken()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString token;
    token.reserve(6);
    // bounded() excludes its upper limit, so with 62 characters the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i)
        token.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    return token;
}

void AuthScreenController::connectSocket()
{
    if (m_disposed)
        return;
    const QString address = socketUrl.trimmed();
    // Without an address there is no QR channel; the other sign-in methods do not depend on it.
    if (address.isEmpty())
        return;
    // Chosen before connecting because the "connect" handler sends it.
    m_checkToken = randomToken();
    SocketHelper::connect(address);
    SocketIoClient &socket = SocketHelper::socket();
    socket.on(QStringLiteral("connect"), this, [this](const QJsonValue &) { sendCheckToken(); });
    socket.on(QStringLiteral("new_token"), this, [this](const QJsonValue &) {
        m_checkToken = randomToken();
        sendCheckToken();
    });
    socket.on(QStringLiteral("qr_code"), this, [this](const QJsonValue &data) { onQrCode(data); });
    socket.on(QStringLiteral("api_key"), this, [this](const QJsonValue &data) { onApiKey(data); });
    socket.on(QStringLiteral("disconnect"), this, [this](const QJsonValue &) {
        if (m_disposed)
            return;
        // The code on show came over the lost connection, so it is taken down; a reconnect sends
        // the check token again.
        m_qrData.clear();
        Q_EMIT changed();
    });
}

void AuthScreenController::sendCheckToken()
{
    if (SocketIoClient *socket = SocketHelper::current())
        socket->emitEvent(QStringLiteral("check_token"), QJsonArray{m_checkToken});
}

void AuthScreenController::onQrCode(const QJsonValue &data)
{
    const auto payload = socketio::payloadObject(data);
    // A payload without usable content leaves the code already on show in place.
    if (!payload || m_disposed)
        return;
    const QString text = textOf(payload->value(QLatin1String("data")));
    if (text.isEmpty())
        return;
    m_qrData = text;
    m_qrExpanded = true;
    Q_EMIT changed();
}

void AuthScreenController::onApiKey(const QJsonValue &data)
{
    const auto payload = socketio::payloadObject(data);
    if (!payload || m_disposed)
        return;
    const QString token = textOf(payload->value(QLatin1String("easy_login_token")));
    if (token.isEmpty())
        return;
    // One sign-in at a time: a token arriving while a request runs would start a second one.
    if (m_bloc->isRunning()) {
        qCInfo(lcAuth) << "QR sign-in token ignored: a sign-in request is under way";
        return;
    }
    // Recorded before the event goes out, since the retry after a device removal reads both
    // fields.
    m_easyLoginToken = token;
    m_googleFlag = false;
    m_bloc->add(AuthLoginWithTokenEvent{token});
}

void AuthScreenController::refreshQr()
{
    if (m_disposed)
        return;
    // connectSocket() makes its own token, so only an existing socket needs a new one here. The
    // old code is hidden until the answer arrives.
    if (!SocketHelper::current()) {
        connectSocket();
        return;
    }
    m_qrData.clear();
    m_checkToken = randomToken();
    Q_EMIT changed();
    sendCheckToken();
}

void AuthScreenController::copyLoginCode()
{
    const QString code = loginCode();
    if (code.isEmpty())
        return;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(code);
    Q_EMIT snackbarRequested(copiedMessage(), false);
}

// --- Rules of the view ---

int AuthScreenController::contentWidth(int windowWidth, bool signUpTab)
{
    // A 1000-wide window gives 720 for sign-in. A 500-wide one gives 380 on the sign-up tab, and
    // widths below 120 give 0 rather than a negative number.
    return std::max(0, std::min(windowWidth - 120, signUpTab ? 420 : 720));
}

QString AuthScreenController::resendLabelFor(int seconds)
{
    const QString label = QStringLiteral("ارسال دوباره کد");
    if (seconds <= 0)
        return label;
    // Minutes and seconds are padded to two digits: 75 seconds reads (01:15).
    return label + QStringLiteral(" (%1:%2)").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString AuthScreenController::loginCodeOf(const QString &qrData)
{
    // The code is the last non-empty piece, so "a/b/XY12/" gives "XY12"; a text without a slash is
    // the code itself.
    const QStringList pieces = qrData.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QString AuthScreenController::iconForDevice(const QString &type, const QString &name)
{
    const QString text = (type + QLatin1Char(' ') + name).toLower();
    auto any = [&text](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&text](const char *w) { return text.contains(QLatin1String(w)); });
    };
    // Words are matched anywhere in the text and TV is tried first, so a browser on a device named
    // "Smart TV" gets the tv icon. Anything unmatched counts as a laptop.
    if (any({"tv", "television", "smarttv", "androidtv"}))
        return QStringLiteral("tv");
    if (any({"chrome", "firefox", "safari", "edge", "browser", "web"}))
        return QStringLiteral("web");
    return QStringLiteral("laptop");
}

QString AuthScreenController::deviceLabel(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("دستگاه") : name;
}
