#include "update_files.h"

// Windows: the folder lives under the user's own temporary directory, which other users cannot
// write to; the installer is started through the shell so that elevation works.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>
#include <shellapi.h>


namespace update_files {

bool preparePrivateFolder(const QString &path, QString *reason)
{
    if (QDir().mkpath(path) && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        return true;
    if (reason)
        *reason = QStringLiteral("cannot create %1").arg(path);
    return false;
}

bool removeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || info.isJunction() || !info.isDir())
        return QFile::remove(path) || QDir().rmdir(path); // the link itself, never its target
    return QDir(path).removeRecursively();
}

bool startInstallerDetached(const QString &path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath()).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace update_files
