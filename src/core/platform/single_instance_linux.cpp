#include "platform/single_instance.h"

// Linux: the socket lives in the user's private runtime folder ($XDG_RUNTIME_DIR/velmora, or the
// private cache folder), named after the home folder, so a run with another home is another
// instance. The kernel reports which user created the other end of a local socket.

#include "common/logging.h"
#include "platform/user_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

QString SingleInstance::privateServerName()
{
    QString reason;
    const QString folder = user_folders::runtimeFolder(&reason);
    if (folder.isEmpty()) {
        qCWarning(lcUi) << "Single instance: no private folder for the socket:" << reason;
        return {};
    }
    const QByteArray hash = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return folder + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

bool SingleInstance::peerIsThisUser(const QLocalSocket &socket, bool /*peerIsServer*/)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return false;
    struct ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == ::geteuid();
}
