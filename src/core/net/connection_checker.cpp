/*
 * Answers whether the machine is offline and tells listeners when a connection returns. An
 * override, while set, takes the place of the system's answer; otherwise the reachability from
 * QNetworkInformation decides, and only Disconnected counts as offline. One signal object, created
 * on demand, remembers the last system state so that it can recognise the change from offline to
 * online.
 */
#include "connection_checker.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace {
std::optional<bool> g_override;

// Tells the listeners of whenConnectionBack; lives as long as the application object.
class ConnectionBackSignal : public QObject
{
    Q_OBJECT
public:
    // Null while no application object exists. The application owns the object, and the QPointer
    // clears itself when it is destroyed, so a later application gets a new one.
    static ConnectionBackSignal *instance()
    {
        static QPointer<ConnectionBackSignal> signal;
        if (!signal && QCoreApplication::instance()) {
            signal = new ConnectionBackSignal(QCoreApplication::instance());
            if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
                auto *info = QNetworkInformation::instance();
                // Starting from the present state makes the first reconnect count when the program
                // starts offline.
                signal->m_offline = info->reachability() == QNetworkInformation::Reachability::Disconnected;
                connect(info, &QNetworkInformation::reachabilityChanged, signal,
                        [s = signal.data()](QNetworkInformation::Reachability r) {
                            s->systemReports(r != QNetworkInformation::Reachability::Disconnected);
                        });
            }
        }
        return signal;
    }

    void systemReports(bool connected)
    {
        // The state is tracked during an override too, but listeners are not told then.
        const bool wasOffline = m_offline;
        m_offline = !connected;
        if (wasOffline && connected && !g_override.has_value())
            Q_EMIT back();
    }

Q_SIGNALS:
    void back();

private:
    using QObject::QObject;
    bool m_offline = false;
};

bool systemSaysOffline()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!loaded)
        return false;
    const auto *info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}
} // namespace

void ConnectionChecker::setOverride(std::optional<bool> connected)
{
    const bool wasOffline = g_override.has_value() && !*g_override;
    g_override = connected;
    // Only a change from false to true notifies; resetting from false to nullopt is silent.
    if (wasOffline && connected.value_or(false)) {
        if (auto *signal = ConnectionBackSignal::instance())
            Q_EMIT signal->back();
    }
}

void ConnectionChecker::whenConnectionBack(QObject *context, std::function<void()> onBack)
{
    // With context as receiver, Qt drops the connection when context is destroyed.
    if (auto *signal = ConnectionBackSignal::instance())
        QObject::connect(signal, &ConnectionBackSignal::back, context, std::move(onBack));
}

ConnectionStatus ConnectionChecker::isConnectNow()
{
    // An override of false means offline without asking the system.
    const bool offline = g_override.has_value() ? !*g_override : systemSaysOffline();
    if (offline)
        return ConnectionError{offlineMessage()};
    return ConnectionOK{};
}

QCoro::Task<ConnectionStatus> ConnectionChecker::isConnect()
{
    co_return isConnectNow();
}

#include "connection_checker.moc"
