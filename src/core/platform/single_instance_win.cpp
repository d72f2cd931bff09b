#include "platform/single_instance.h"

// Windows: a pipe named after the user's SID and session (pipe names are one namespace for the
// whole machine), and the process at the other end of the pipe must run as this user in this
// session.

#include "platform/windows_identity.h"

#include <QLocalSocket>

#include <windows.h>

QString SingleInstance::privateServerName()
{
    const QString sid = windows_identity::userSid();
    if (sid.isEmpty())
        return {};
    return QStringLiteral("velmora-%1-%2").arg(sid).arg(windows_identity::sessionId());
}

bool SingleInstance::peerIsThisUser(const QLocalSocket &socket, bool peerIsServer)
{
    const HANDLE pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    if (!pipe || pipe == INVALID_HANDLE_VALUE)
        return false;
    ULONG processId = 0;
    const BOOL known = peerIsServer ? GetNamedPipeServerProcessId(pipe, &processId)
                                    : GetNamedPipeClientProcessId(pipe, &processId);
    return known && windows_identity::isThisUsersProcess(processId);
}
