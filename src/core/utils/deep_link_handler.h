#pragma once

// Links of the application's URL scheme "velmora". The only link that does anything is the
// return from a payment: it is held pending until the main window is ready and a user is signed
// in, then the subscription is refreshed and the outcome is announced through `message`. Every
// other link is ignored: no link navigates, opens a file or runs anything.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class SingleInstance;
class UrlSchemeRegistrar;

class DeepLinkHandler : public QObject
{
    Q_OBJECT

public:
    // Reloads the signed-in user's data (and with it TempDb::vipInfo); true on success.
    using RefreshUserData = std::function<QCoro::Task<bool>()>;

    // The process-wide handler, created on first use.
    static DeepLinkHandler &instance();

    // Where the subscription is refreshed from (UserRepository::refreshUserData in the application).
    void setRefreshUserData(RefreshUserData refresh);
    // Registers the scheme for the current user with this registrar (the platform's by default).
    void setSchemeRegistrar(std::shared_ptr<UrlSchemeRegistrar> registrar);

    // Run once at start-up: registers the scheme, listens to TempDb::isLoggedIn and handles the
    // link the process was started with (empty when none). Later links come in through handleLink.
    void init(const QString &initialLink = QString());
    // Takes later links from this source (a previous source is let go).
    void listenTo(SingleInstance *source);
    // Called when the main window has been shown.
    void markReady();
    // A link from the platform (the start link or one forwarded by a later start).
    void handleLink(const QString &link);
    QCoro::Task<void> processPending();

    static bool isPaymentVerify(const QUrl &link);

    bool isPaymentPending() const { return m_paymentPending; }
    bool isReady() const { return m_ready; }
    bool isProcessing() const { return m_processing; }

    // The texts announced after a payment link.
    static QString refreshFailedMessage();
    static QString activatedMessage(qint64 days);
    static QString notYetUpdatedMessage();

    // Puts the handler back to its initial state (tests).
    void resetForTesting();

Q_SIGNALS:
    // A text for the snackbar (showVelmoraSnackbarMessage).
    void message(const QString &text);

private:
    DeepLinkHandler() = default;
    void registerScheme();
    void onLoginChanged(bool loggedIn);

    RefreshUserData m_refresh;
    std::shared_ptr<UrlSchemeRegistrar> m_registrar;
    bool m_paymentPending = false;
    bool m_ready = false;
    bool m_processing = false;
    bool m_loginListenerAttached = false;
    int m_loginListenerId = 0;
    QMetaObject::Connection m_linkSubscription;
};
