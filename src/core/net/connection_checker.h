#pragma once

// The connectivity probe behind the network gate: asks the operating system whether any
// connection exists. It never contacts a server.

#include <QString>
#include <QCoroTask>
#include <functional>
#include <optional>
#include <variant>

struct ConnectionOK
{
};
struct ConnectionError
{
    QString message;
};
using ConnectionStatus = std::variant<ConnectionOK, ConnectionError>;

class ConnectionChecker
{
public:
    static QString offlineMessage() { return QStringLiteral("لطفا اتصال اینترنت خود را بررسی نمائید"); }

    // ConnectionError when the system reports no connection at all, otherwise ConnectionOK. Where
    // the system offers no connectivity information, the machine counts as connected.
    static QCoro::Task<ConnectionStatus> isConnect();
    static ConnectionStatus isConnectNow();

    // Replaces the system's answer (true: connected, false: no connection) until reset with nullopt.
    // For tests that cannot unplug the machine.
    static void setOverride(std::optional<bool> connected);

    // Calls onBack each time the system reports a connection after reporting none (or a test's
    // override goes from no connection to connected), for as long as context lives.
    static void whenConnectionBack(QObject *context, std::function<void()> onBack);
};
