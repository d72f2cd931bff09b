/*
 * Asks the file manager over D-Bus to select the file, and falls back to opening its folder. The
 * fallback runs at once without a bus connection or D-Bus support in the build, and from the reply
 * handler when the call fails.
 */
#include "platform/file_manager.h"

#include "common/logging.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef VELMORA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace file_manager {

namespace {

// The folder in the desktop's default application; the file cannot be selected this way.
bool openFolder(const QString &absolutePath)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath());
    return QProcess::startDetached(QStringLiteral("xdg-open"), {folder.toString(QUrl::FullyEncoded)});
}

} // namespace

bool revealFile(const QString &absolutePath)
{
#ifdef VELMORA_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
        // Not waited for: the interface goes on, and the folder opens instead when no file
        // manager answers.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
        // The path is captured by value because revealFile has returned by the time the reply
        // arrives.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [absolutePath](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<> reply = *w;
            if (reply.isError()) {
                qCInfo(lcDownload) << "No file manager answered ShowItems:" << reply.error().name();
                openFolder(absolutePath);
            }
        });
        // The result of a later fallback reaches only the handler, not the caller.
        return true;
    }
#endif
    return openFolder(absolutePath);
}

} // namespace file_manager
