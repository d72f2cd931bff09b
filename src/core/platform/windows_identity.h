#pragma once

// Windows: who this process runs as, and whether a file or another process belongs to the same
// user. Used to name per-user objects and to check what is found under such a name.

#include <QString>

namespace windows_identity {

// This process's user as a SID text ("S-1-5-21-..."); empty when it cannot be read.
QString userSid();

// The Terminal Services session this process runs in.
unsigned long sessionId();

// True when the process runs as this process's user in this process's session.
bool isThisUsersProcess(unsigned long processId);

// True when the file or folder at path is owned by this user (or by the token's default owner,
// the Administrators group in an elevated process, which is what this process's own files get).
bool isOwnedByThisUser(const QString &path);

} // namespace windows_identity
