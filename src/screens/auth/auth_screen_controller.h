#pragma once

// The sign-in screen's own state and rules, beside its AuthBloc: the tabs and methods, the typed
// fields, the six code boxes, the resend countdown, the Google hand-off, the QR easy-login channel,
// the retry after a device was removed, the loading dialog and what each state of the holder leads
// to. The view only draws these properties and calls the methods.

#include "auth_bloc.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

class GoogleSignIn;

class AuthScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *bloc READ bloc CONSTANT)
    Q_PROPERTY(bool signUpTab READ signUpTab NOTIFY changed)
    Q_PROPERTY(bool mobileMethod READ mobileMethod NOTIFY changed)
    Q_PROPERTY(bool otpSent READ otpSent NOTIFY changed)
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(QStringList otpDigits READ otpDigits NOTIFY otpDigitsChanged)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool googleBusy READ googleBusy NOTIFY changed)
    Q_PROPERTY(bool loadingShown READ loadingShown NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY changed)
    Q_PROPERTY(bool loginPasswordVisible READ loginPasswordVisible NOTIFY changed)
    Q_PROPERTY(bool signupPasswordVisible READ signupPasswordVisible NOTIFY changed)
    Q_PROPERTY(QString qrData READ qrData NOTIFY changed)
    Q_PROPERTY(bool qrExpanded READ qrExpanded NOTIFY changed)
    Q_PROPERTY(QString loginCode READ loginCode NOTIFY changed)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    // The typed texts, kept here so a retry repeats them.
    Q_PROPERTY(QString username MEMBER m_username NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString mobile MEMBER m_mobile NOTIFY fieldsChanged)
    Q_PROPERTY(QString signupUsername MEMBER m_signupUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString signupEmail MEMBER m_signupEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString signupPassword MEMBER m_signupPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString signupMobile MEMBER m_signupMobile NOTIFY fieldsChanged)

public:
    static constexpr int kOtpLength = 6;
    static constexpr int kResendSeconds = 120;

    AuthScreenController(AuthBloc *bloc, GoogleSignIn *google, QObject *parent = nullptr);
    ~AuthScreenController() override;

    QObject *bloc() const { return m_bloc; }
    AuthBloc *authBloc() const { return m_bloc; }
    bool signUpTab() const { return m_signUpTab; }
    bool mobileMethod() const { return m_mobileMethod; }
    bool otpSent() const { return m_otpSent; }
    QString sentTo() const { return m_sentTo; }
    int secondsLeft() const { return m_secondsLeft; }
    QString resendLabel() const { return resendLabelFor(m_secondsLeft); }
    QStringList otpDigits() const { return m_otp; }
    QString otpCode() const { return m_otp.join(QString()); }
    bool running() const { return m_bloc->isRunning(); }
    bool googleBusy() const { return m_googleBusy; }
    bool googleFlag() const { return m_googleFlag; }
    bool loadingShown() const { return m_loadingShown; }
    bool termsAccepted() const { return m_termsAccepted; }
    bool loginPasswordVisible() const { return m_loginPasswordVisible; }
    bool signupPasswordVisible() const { return m_signupPasswordVisible; }
    QString qrData() const { return m_qrData; }
    bool qrExpanded() const { return m_qrExpanded; }
    QString loginCode() const { return loginCodeOf(m_qrData); }
    QVariantList devices() const;
    QString checkToken() const { return m_checkToken; }
    QString easyLoginToken() const { return m_easyLoginToken; }
    bool countdownRunning() const { return m_countdown.isActive(); }

    // Opens the QR channel; run once when the screen shows.
    Q_INVOKABLE void start();
    // The screen closes: countdown stopped, socket closed, a Google attempt cancelled, the holder closed.
    Q_INVOKABLE void dispose();

    Q_INVOKABLE void selectSignInTab();
    Q_INVOKABLE void selectSignUpTab();
    Q_INVOKABLE void selectUsernameMethod();
    Q_INVOKABLE void selectMobileMethod();
    Q_INVOKABLE void toggleTerms();
    Q_INVOKABLE void toggleLoginPasswordVisible();
    Q_INVOKABLE void toggleSignupPasswordVisible();
    Q_INVOKABLE void expandQr();
    Q_INVOKABLE void collapseQr();

    Q_INVOKABLE void submitLogin();
    Q_INVOKABLE void submitSendOtp();
    Q_INVOKABLE void submitVerifyOtp();
    Q_INVOKABLE void submitRegister();
    // The forgotten-password dialog's result; an empty one sends nothing.
    Q_INVOKABLE void submitForgotPassword(const QString &email);
    Q_INVOKABLE void signInWithGoogle();

    // A code box's text changed to `text`: its digits only, one per box, several (a paste) spread
    // over the following boxes; focus moves on, or back when the box was emptied; a full code is
    // submitted unless a request runs.
    Q_INVOKABLE void otpEdited(int index, const QString &text);
    // Backspace in a box: an empty box sends the focus to the previous one.
    Q_INVOKABLE void otpBackspace(int index);

    // The device-limit dialog: a row (its position) or -1 for every device; or closed without a choice.
    Q_INVOKABLE void selectDevice(int position);
    Q_INVOKABLE void dismissDevices();

    // The QR panel's "new code" button.
    Q_INVOKABLE void refreshQr();
    // Puts the login code on the clipboard and announces it.
    Q_INVOKABLE void copyLoginCode();

    // Content width: the window less 120, at most 720 on the sign-in tab and 420 on the sign-up tab.
    Q_INVOKABLE static int contentWidth(int windowWidth, bool signUpTab);
    // "ارسال دوباره کد", with "(mm:ss)" while seconds are left.
    static QString resendLabelFor(int seconds);
    // The last non-empty piece between "/" of the trimmed QR data; empty when none.
    static QString loginCodeOf(const QString &qrData);
    // "tv", "web" or "laptop" for a device of this type and name.
    Q_INVOKABLE static QString iconForDevice(const QString &type, const QString &name);
    // The name, or "دستگاه" when it is empty.
    static QString deviceLabel(const QString &name);
    // Six characters from A-Z, a-z, 0-9, drawn from the system's secure generator.
    static QString randomToken();

    static QString copiedMessage() { return QStringLiteral("کد ورود کپی شد"); }

    // The countdown's tick (one second), shorter in tests.
    void setTickIntervalForTesting(int ms) { m_countdown.setInterval(ms); }

Q_SIGNALS:
    void changed();
    void fieldsChanged();
    void otpDigitsChanged();
    void otpFocusRequested(int index);
    void focusClearRequested();
    void navigateRequested(const QString &path);
    // replace: the message replaces the one on screen (the holder's messages); otherwise queued.
    void snackbarRequested(const QString &message, bool replace);
    // The device-limit dialog is to open with `devices`.
    void devicesRequested();

private:
    void onState();
    void beforeSubmit();
    void startOtpResendCooldown();
    void onTick();
    void clearOtpDigits();
    void retryAfterDeviceDeleted();
    QCoro::Task<> runGoogleSignIn();
    void connectSocket();
    void sendCheckToken();
    void onQrCode(const QJsonValue &data);
    void onApiKey(const QJsonValue &data);

    QPointer<AuthBloc> m_bloc;
    GoogleSignIn *m_google;
    bool m_disposed = false;
    bool m_signUpTab = false;
    bool m_mobileMethod = false;
    bool m_otpSent = false;
    QString m_sentTo;
    int m_secondsLeft = 0;
    QTimer m_countdown;
    QStringList m_otp;
    QString m_easyLoginToken;
    bool m_googleFlag = false;
    bool m_googleBusy = false;
    QString m_checkToken;
    QString m_qrData;
    bool m_qrExpanded = true;
    bool m_loadingShown = false;
    bool m_termsAccepted = false;
    bool m_loginPasswordVisible = false;
    bool m_signupPasswordVisible = false;
    QList<Device> m_devices;

    QString m_username;
    QString m_password;
    QString m_mobile;
    QString m_signupUsername;
    QString m_signupEmail;
    QString m_signupPassword;
    QString m_signupMobile;
};
