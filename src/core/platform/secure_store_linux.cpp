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
#include <QLibrary>
#include <QMap>
#include <thread>

namespace {
using Attributes = QMap<QString, QString>;

// Short: the keyring has just answered qtkeychain, so it answers this at once or not at all.
constexpr int kTimeoutMs = 5000;
} // namespace

void KeychainSecureStore::prepare()
{
    // libsecret, which qtkeychain opens too, keeps one Secret Service for the process: made here,
    // with its session open, the first read finds it ready. A thread of its own, not waited for:
    // a keyring daemon that does not answer holds only this thread (the reads have their time
    // limit), and a process that ends meanwhile ends it.
    std::thread([] {
        QLibrary libsecret(QStringLiteral("secret-1"), 0);
        using GetSync = void *(*)(int flags, void *cancellable, void **error);
        const auto getSync = reinterpret_cast<GetSync>(libsecret.resolve("secret_service_get_sync"));
        if (!getSync)
            return;
        constexpr int kOpenSession = 1 << 1; // SECRET_SERVICE_OPEN_SESSION
        // The reference it returns is kept: libsecret keeps the service for the process anyway.
        getSync(kOpenSession, nullptr, nullptr);
    }).detach();
}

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
