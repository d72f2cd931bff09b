#include "secure_store.h"

#include "common/logging.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>

namespace {
using Attributes = QMap<QString, QString>;

// Short: the keyring has just answered qtkeychain, so it answers this at once or not at all.
constexpr int kTimeoutMs = 5000;
} // namespace

QCoro::Task<KeychainSecureStore::Remaining> KeychainSecureStore::remainingEntries(QString service, QString key)
{
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return Remaining{};
    // The attributes qtkeychain stores its entries under: the key as "user", the service as "server".
    Attributes attributes;
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("server"), service);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    call << QVariant::fromValue(attributes);
    call.setAutoStartService(false);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kTimeoutMs));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        qCDebug(lcStorage) << "Secret Service search failed:" << reply.error().name();
        co_return Remaining{};
    }
    Remaining remaining;
    remaining.known = true;
    remaining.unlocked = int(reply.argumentAt<0>().size());
    remaining.locked = int(reply.argumentAt<1>().size());
    co_return remaining;
}
