/*
 * Sends notifications as asynchronous D-Bus calls and starts the alert sound as a separate
 * process. show refuses until setUp has found the service. The number in each reply goes into
 * g_shown, where the next show with the same id reads it. Replies are delivered through Qt's event
 * loop, so nothing is recorded before control returns to it.
 */
#include "platform/desktop_notice.h"

// Linux: org.freedesktop.Notifications on the session bus. The service hands back a number for
// each notification; a notification shown again under the same id replaces the earlier one by
// that number.

#include "common/logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace desktop_notice {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Once true it stays true: setUp then no longer asks the bus, and a service lost later appears
// only as logged call errors.
bool g_ready = false;
QHash<QString, uint> g_shown; // our id → the service's number

bool serviceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed query yields false here and falls through to the second question.
    if (bus.interface()->isServiceRegistered(kService).value())
        return true;
    // A service the bus starts on demand counts as well.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kService);
}

} // namespace

bool setUp()
{
    if (!g_ready)
        g_ready = serviceAvailable();
    return g_ready;
}

bool show(const QString &id, const QString &title, const QString &body)
{
    if (!g_ready)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The notification specification wants urgency as a byte, hence the uchar; a plain int would
    // travel as another D-Bus type.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velmora")},
                            {QStringLiteral("category"), QStringLiteral("transfer.complete")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // Order and types must match Notify's signature. A replaced number of 0 asks for a new
    // notification, and -1 leaves the display time to the service.
    call << QStringLiteral("Velmora") << g_shown.value(id, 0u) << QStringLiteral("video-x-generic") << title << body
         << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [id](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            qCWarning(lcDownload) << "Notification not shown:" << reply.error().message();
        else
            g_shown.insert(id, reply.value());
        w->deleteLater();
    });
    // True means the call was sent; an error reply is only logged.
    return true;
}

bool playAlertSound()
{
    const QString player = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
    if (player.isEmpty())
        return false;
    return QProcess::startDetached(player, {QStringLiteral("--id=complete"), QStringLiteral("--description=Velmora")});
}

} // namespace desktop_notice
