#pragma once

// The system side of an application update: the private folder the installer is downloaded
// into, and starting the installer so that it outlives the application. One implementation
// per system.

#include <QString>

namespace update_files {

// Creates the folder when missing and makes sure only the current user can put files into it
// (on Linux: a real directory, not a link, owned by this user, mode 0700). False when the folder
// cannot be used safely; reason then says why, for the log.
bool preparePrivateFolder(const QString &path, QString *reason = nullptr);

// Deletes the folder with everything in it. A link in its place is removed as a link (its target
// is never entered), and on Linux a folder of another user is left alone. True when nothing is
// left at path.
bool removeFolder(const QString &path);

// Starts the installer at path detached from this process (on Linux after making it executable
// for its owner; on Windows through the shell, so an installer that asks for elevation gets the
// system's prompt). False when it could not be started.
bool startInstallerDetached(const QString &path);

} // namespace update_files
