#include "update_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace update_files {

bool preparePrivateFolder(const QString &path, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    // mkdir with 0700 directly, so there is no moment in which others may write into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create %1").arg(path));
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return fail(QStringLiteral("cannot inspect %1").arg(path));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("%1 is not a directory").arg(path));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("%1 belongs to another user").arg(path));
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return fail(QStringLiteral("cannot restrict %1").arg(path));
    return true;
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
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

} // namespace update_files
