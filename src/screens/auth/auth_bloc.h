#pragma once

// The state behind the sign-in screen: one event per sign-in action (password, one-time code,
// Google, QR token), sign-up, password recovery and the removal of a device at the account's
// device limit. Each event's input is trimmed and checked; a failed check is an AuthError and
// nothing is sent. Otherwise AuthLoading, the repository call and exactly one further state.
//
// The device limit is a loop the screen drives: sign-in -> AuthDeviceLimit -> a device (or all,
// -1) -> AuthDeviceDeleted -> the same sign-in again. While the loop runs the refused account's key
// is the process-wide key (the device list and removal are made for that account); whenever the
// loop ends without a sign-in (dialog dismissed, device list or removal failing, the retry failing,
// the holder closed) the key of before the loop is put back.
//
// Nothing typed (passwords, codes, tokens) and no key reaches a log line.

#include "auth_event.h"
#include "auth_state.h"
#include "common/bloc.h"
#include "common/data_state.h"
#include "data/remote/model/user/auth_response.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class UserRepository;

class AuthBloc : public Bloc<AuthState>
{
    Q_OBJECT
    Q_PROPERTY(AuthState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    explicit AuthBloc(UserRepository *repository, QObject *parent = nullptr);
    ~AuthBloc() override;

    void add(AuthLoginWithUsernameEvent event);
    void add(AuthLoginWithTokenEvent event);
    void add(AuthLoginWithGoogleEvent event);
    void add(AuthSendOtpEvent event);
    void add(AuthVerifyOtpEvent event);
    void add(AuthDeleteDeviceEvent event);
    void add(AuthDeviceLimitDismissedEvent event);
    void add(AuthRegisterEvent event);
    void add(AuthForgotPasswordEvent event);

    // A request is on its way (from AuthLoading until its answer).
    bool isRunning() const { return m_running > 0; }
    // The device-limit loop is open: a refused sign-in's key is the process-wide one.
    bool inDeviceLimitLoop() const { return m_keyBeforeLoop.has_value(); }

    static bool isValidEmail(const QString &text);
    // Eleven ASCII digits starting with 09 (other digits fail).
    static bool isValidPhone(const QString &text);
    static bool isValidOtp(const QString &text);
    // The trimmed message, or the generic failure text when that is empty.
    static QString fallbackMessage(const QString &message);

    static QString missingCredentialsMessage() { return QStringLiteral("نام کاربری و رمز عبور را وارد کنید"); }
    static QString invalidTokenMessage() { return QStringLiteral("کد ورود نامعتبر است"); }
    static QString missingGoogleTokenMessage() { return QStringLiteral("دریافت توکن گوگل ناموفق بود"); }
    static QString invalidPhoneMessage() { return QStringLiteral("شماره موبایل باید با ۰۹ شروع شود و ۱۱ رقم باشد"); }
    static QString invalidOtpMessage() { return QStringLiteral("کد تأیید باید ۶ رقم باشد"); }
    static QString missingUsernameMessage() { return QStringLiteral("نام کاربری را وارد کنید"); }
    static QString missingEmailMessage() { return QStringLiteral("ایمیل را وارد کنید"); }
    static QString invalidEmailMessage() { return QStringLiteral("ایمیل معتبر نیست"); }
    static QString resetLinkSentMessage() { return QStringLiteral("لینک بازیابی رمز عبور به ایمیل شما ارسال شد"); }

Q_SIGNALS:
    void runningChanged();

private:
    using Request = std::function<QCoro::Task<DataState<NoData>>()>;

    QCoro::Task<> onLoginWithUsername(AuthLoginWithUsernameEvent event);
    QCoro::Task<> onLoginWithToken(AuthLoginWithTokenEvent event);
    QCoro::Task<> onLoginWithGoogle(AuthLoginWithGoogleEvent event);
    QCoro::Task<> onSendOtp(AuthSendOtpEvent event);
    QCoro::Task<> onVerifyOtp(AuthVerifyOtpEvent event);
    QCoro::Task<> onDeleteDevice(AuthDeleteDeviceEvent event);
    QCoro::Task<> onRegister(AuthRegisterEvent event);
    QCoro::Task<> onForgotPassword(AuthForgotPasswordEvent event);

    // The two sign-ins with one token (QR, or Google when `google`), refused when it is blank.
    QCoro::Task<> signInWithToken(QString token, bool google);
    // AuthLoading and the request; its outcome, an exception's text as an error.
    QCoro::Task<DataState<NoData>> runRequest(Request call);
    // AuthLoading, the sign-in, then AuthSuccess or handleAuthFailure.
    QCoro::Task<> runSignIn(Request call);
    QCoro::Task<> handleAuthFailure(QString message);
    void emitError(const QString &message);

    void beginRequest();
    void endRequest();
    // Ends the device-limit loop without a sign-in: the key of before it is current again.
    void abandonLoop();
    void onClosed();

    UserRepository *m_repository;
    int m_running = 0;
    // The process-wide key before the sign-in that hit the device limit; set while the loop runs.
    std::optional<QString> m_keyBeforeLoop;
    // The key before the sign-in under way (becomes m_keyBeforeLoop when it hits the limit).
    QString m_keyBeforeRequest;
};
