#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace user_folders {

namespace {

const QString kAppFolder = QStringLiteral("velmora");

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// A folder this user owns alone, as it is: a directory, not a link, mode without group or
// other bits. Nothing is changed.
bool isOwnPrivate(const QString &path)
{
    struct stat st{};
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 0077) == 0;
}

} // namespace

QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // Only absolute paths count, as the base-directory rules say.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

bool preparePrivate(const QString &path, QString *reason)
{
    const QByteArray native = QFile::encodeName(path);
    // mkdir with 0700 directly, so there is no moment in which others may write into it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(reason, QStringLiteral("cannot create %1").arg(path));
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return fail(reason, QStringLiteral("cannot inspect %1").arg(path));
    if (!S_ISDIR(st.st_mode))
        return fail(reason, QStringLiteral("%1 is not a directory").arg(path));
    if (st.st_uid != ::geteuid())
        return fail(reason, QStringLiteral("%1 belongs to another user").arg(path));
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return fail(reason, QStringLiteral("cannot restrict %1").arg(path));
    return true;
}

QString cacheFolder()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QLatin1Char('/') + kAppFolder;
}

QString runtimeFolder(QString *reason)
{
    // $XDG_RUNTIME_DIR must be the user's own, mode 0700; one that is not is passed over.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isOwnPrivate(runtime)) {
        const QString folder = QDir::cleanPath(runtime) + QLatin1Char('/') + kAppFolder;
        if (preparePrivate(folder, reason))
            return folder;
    }
    const QString cache = cacheFolder();
    QDir().mkpath(QFileInfo(cache).absolutePath());
    if (preparePrivate(cache, reason))
        return cache;
    return {};
}

} // namespace user_folders
