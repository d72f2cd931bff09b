/*
 * Holds a payment return link until it can be acted on, then refreshes the user's data and
 * announces the result. A link, the window becoming ready and a sign-in can come in any order;
 * each calls processPending, which goes on only when all three conditions hold and no refresh is
 * running. The state is a few flags without a lock, and only the wish to refresh is kept, not the
 * link itself.
 */
#include "utils/deep_link_handler.h"

#include "common/logging.h"
#include "data/local/temp_db.h"
#include "platform/single_instance.h"
#include "platform/url_scheme_registrar.h"

#include <QCoreApplication>
#include <exception>

DeepLinkHandler &DeepLinkHandler::instance()
{
    static DeepLinkHandler *handler = new DeepLinkHandler(); // lives until the process ends
    return *handler;
}

void DeepLinkHandler::setRefreshUserData(RefreshUserData refresh) { m_refresh = std::move(refresh); }

void DeepLinkHandler::setSchemeRegistrar(std::shared_ptr<UrlSchemeRegistrar> registrar)
{
    m_registrar = std::move(registrar);
}

void DeepLinkHandler::init(const QString &initialLink)
{
    registerScheme();
    // The flag keeps a second init from adding another listener, which would call processPending
    // twice for each sign-in.
    if (!m_loginListenerAttached) {
        m_loginListenerId = TempDb::isLoggedIn().addListener([this](bool loggedIn) { onLoginChanged(loggedIn); });
        m_loginListenerAttached = true;
    }
    if (!initialLink.isEmpty())
        handleLink(initialLink);
}

void DeepLinkHandler::listenTo(SingleInstance *source)
{
    // The old connection goes first, so a link is not delivered twice when the same source is set
    // again; on an empty connection this does nothing.
    disconnect(m_linkSubscription);
    m_linkSubscription = {};
    if (source)
        m_linkSubscription = connect(source, &SingleInstance::linkReceived, this, &DeepLinkHandler::handleLink);
}

void DeepLinkHandler::registerScheme()
{
    // Created only when none was set, so a registrar given before init is the one used.
    if (!m_registrar)
        m_registrar = UrlSchemeRegistrar::createForPlatform();
    if (!m_registrar)
        return;
    const QString executable = QCoreApplication::applicationFilePath();
    if (!m_registrar->registerScheme(executable))
        qCDebug(lcUi).noquote() << "DeepLink register error: " + m_registrar->lastError();
}

bool DeepLinkHandler::isPaymentVerify(const QUrl &link)
{
    if (link.scheme().compare(QLatin1String("velmora"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = link.host().toLower();
    const QString path = link.path().toLower();
    if (host == QLatin1String("payment.verify"))
        return true;
    if (host == QLatin1String("payment") && path.split(QLatin1Char('/')).contains(QLatin1String("verify")))
        return true;
    return path == QLatin1String("/payment.verify") || path.endsWith(QLatin1String("payment.verify"))
        || path.contains(QLatin1String("payment/verify"));
}

void DeepLinkHandler::handleLink(const QString &link)
{
    // Tolerant: a browser may hand back a query with characters it did not encode.
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || !isPaymentVerify(url))
        return;
    // A flag, not a count: several links arriving before the refresh lead to one refresh and one
    // message.
    m_paymentPending = true;
    // The coroutine starts at once and carries on after its task is dropped, so this call does not
    // wait for the refresh.
    processPending();
}

void DeepLinkHandler::markReady()
{
    m_ready = true;
    processPending();
}

void DeepLinkHandler::onLoginChanged(bool loggedIn)
{
    if (loggedIn)
        processPending();
}

QString DeepLinkHandler::refreshFailedMessage() { return QStringLiteral("خطا در دریافت اطلاعات اشتراک"); }

QString DeepLinkHandler::activatedMessage(qint64 days)
{
    const QString base = QStringLiteral("اشتراک شما با موفقیت فعال شد");
    if (days < 1)
        return base;
    return base + QStringLiteral(" · ") + QString::number(days) + QStringLiteral(" روز باقی\u200cمانده");
}

QString DeepLinkHandler::notYetUpdatedMessage()
{
    return QStringLiteral("پرداخت ثبت شد؛ وضعیت اشتراک هنوز به\u200cروز نشده است. کمی بعد دوباره بررسی کنید");
}

QCoro::Task<void> DeepLinkHandler::processPending()
{
    if (!m_paymentPending || !m_ready || m_processing || !TempDb::isLoggedIn().value())
        co_return;
    // Both flags change before the first suspension. A second call then turns back at the test
    // above, and a link arriving during the refresh sets the pending flag anew without this run
    // erasing it.
    m_processing = true;
    m_paymentPending = false;

    // Stays false when no refresh function is set, so that case is announced as a failed refresh.
    bool refreshed = false;
    if (m_refresh) {
        try {
            refreshed = co_await m_refresh();
        } catch (const std::exception &e) {
            // A throwing refresh counts as a failed one; the flag must not stay set.
            qCDebug(lcUi).noquote() << "DeepLink refresh error: " + QString::fromUtf8(e.what());
            refreshed = false;
        } catch (...) {
            qCDebug(lcUi) << "DeepLink refresh error";
            refreshed = false;
        }
    }

    QString text;
    if (!refreshed) {
        text = refreshFailedMessage();
    } else {
        // Read only after the refresh, which is what updates this value; earlier it would show the
        // state before the payment.
        const VipInfo vip = TempDb::vipInfo().value();
        text = vip.haveVip() ? activatedMessage(vip.days()) : notYetUpdatedMessage();
    }
    // Cleared before the signal, so a slot that calls processPending again is not turned away.
    m_processing = false;
    Q_EMIT message(text);
}

void DeepLinkHandler::resetForTesting()
{
    // The listener is removed while its id is still known; after that init can attach a new one.
    if (m_loginListenerAttached)
        TempDb::isLoggedIn().removeListener(m_loginListenerId);
    m_loginListenerAttached = false;
    m_loginListenerId = 0;
    m_paymentPending = false;
    m_ready = false;
    m_processing = false;
    m_refresh = {};
    m_registrar.reset();
    listenTo(nullptr);
}
