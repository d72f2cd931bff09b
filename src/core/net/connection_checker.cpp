#include "connection_checker.h"

#include <QNetworkInformation>

namespace {
std::optional<bool> g_override;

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
    g_override = connected;
}

ConnectionStatus ConnectionChecker::isConnectNow()
{
    const bool offline = g_override.has_value() ? !*g_override : systemSaysOffline();
    if (offline)
        return ConnectionError{offlineMessage()};
    return ConnectionOK{};
}

QCoro::Task<ConnectionStatus> ConnectionChecker::isConnect()
{
    co_return isConnectNow();
}
