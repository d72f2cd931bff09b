#include "platform/file_manager.h"

#include "common/logging.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef VELMORA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace file_manager {

bool revealFile(const QString &absolutePath)
{
    const QUrl file = QUrl::fromLocalFile(absolutePath);
#ifdef VELMORA_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("ShowItems"));
        call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
        const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return true;
        qCInfo(lcDownload) << "No file manager answered ShowItems:" << answer.errorName();
    }
#endif
    // The folder in the desktop's default application; the file cannot be selected this way.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath());
    return QProcess::startDetached(QStringLiteral("xdg-open"), {folder.toString(QUrl::FullyEncoded)});
}

} // namespace file_manager
