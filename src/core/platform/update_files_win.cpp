#include "update_files.h"

// Windows: the folder lives under the user's own temporary directory, which other users cannot
// write to; what is found there must still be a real folder of this user. The installer is
// started through the shell so that elevation works.

#include "platform/windows_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>
#include <shellapi.h>


namespace update_files {

namespace {

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

} // namespace

QString updatesFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("velmora_updates"));
}

bool prepareUpdatesFolder(QString *reason)
{
    const QString path = updatesFolder();
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!QDir().mkpath(path))
        return fail(QStringLiteral("cannot create %1").arg(path));
    const QFileInfo info(path);
    if (isLink(info) || !info.isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(path));
    if (!windows_identity::isOwnedByThisUser(path))
        return fail(QStringLiteral("%1 belongs to another user").arg(path));
    return true;
}

bool removeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (isLink(info) || !info.isDir())
        return QFile::remove(path) || QDir().rmdir(path); // the link itself, never its target
    if (!windows_identity::isOwnedByThisUser(path))
        return false;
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
