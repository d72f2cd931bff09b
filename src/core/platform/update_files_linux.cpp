/*
 * Prepares and deletes the updates folder and starts the installer: the ownership and mode checks
 * of preparation are left to user_folders, while removal looks at the path itself with lstat
 * before it deletes anything.
 */
#include "update_files.h"

#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace update_files {

QString updatesFolder()
{
    return user_folders::cacheFolder() + QStringLiteral("/velmora_updates");
}

bool prepareUpdatesFolder(QString *reason)
{
    const QString cache = user_folders::cacheFolder();
    QDir().mkpath(QFileInfo(cache).absolutePath());
    // The cache folder goes first because preparePrivate needs an existing parent; && stops at the
    // first failure, so reason tells of that one.
    return user_folders::preparePrivate(cache, reason) && user_folders::preparePrivate(updatesFolder(), reason);
}

bool removeFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0; // a link or a file: never followed
    if (st.st_uid != ::geteuid())
        return false;
    return QDir(path).removeRecursively();
}

bool startInstallerDetached(const QString &path)
{
    QFile file(path);
    // This replaces the whole mode, so group and others lose any access.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

} // namespace update_files
