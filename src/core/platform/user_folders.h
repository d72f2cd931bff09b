#pragma once

// Linux and other freedesktop systems: the user's base folders and the application's private
// folders inside them. Private means a real directory (never a link) that belongs to this user
// and that nobody else may enter (mode 0700): what is found there was put there by this user.

#include <QString>

namespace user_folders {

// The folder an XDG base-directory variable names when it holds an absolute path, otherwise
// fallbackBelowHome under the home folder.
QString xdgFolder(const char *variable, const QString &fallbackBelowHome);

// Creates the folder (mode 0700) when missing - its parent must exist - and accepts it only when
// it is a real directory owned by this user; group and others lose any access they had. False
// when it cannot be used safely; reason then says why, for the log.
bool preparePrivate(const QString &path, QString *reason = nullptr);

// "velmora" in the user's cache folder ($XDG_CACHE_HOME or ~/.cache); not created here.
QString cacheFolder();

// The private folder for runtime files such as sockets: "velmora" in $XDG_RUNTIME_DIR when that is
// this user's own private folder, otherwise cacheFolder(); prepared. Empty when neither can be used.
QString runtimeFolder(QString *reason = nullptr);

} // namespace user_folders
