#pragma once

// The system side of an application update: the private folder the installer is downloaded
// into, and starting the installer so that it outlives the application. One implementation
// per system.

#include <QString>

namespace update_files {

// The folder the installer is downloaded into, "velmora_updates": on Linux in the application's
// private cache folder (user_folders.h), on Windows in the user's own temporary folder. Neither is
// shared with other users, so nobody else can take the name first.
QString updatesFolder();

// Creates the updates folder when missing and makes sure that only the current user can put files
// into it: on Linux it and the cache folder holding it must be real directories (not links) owned
// by this user, mode 0700; on Windows it must not be a link and must belong to this user. False
// when the folder cannot be used safely; reason then says why, for the log.
bool prepareUpdatesFolder(QString *reason = nullptr);

// Deletes the folder with everything in it. A link in its place is removed as a link (its target
// is never entered), and a folder of another user is left alone. True when nothing is
// left at path.
bool removeFolder(const QString &path);

// Starts the installer at path detached from this process (on Linux after making it executable
// for its owner; on Windows through the shell, so an installer that asks for elevation gets the
// system's prompt). False when it could not be started.
bool startInstallerDetached(const QString &path);

} // namespace update_files
