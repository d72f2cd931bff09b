#include "platform/file_manager.h"

#include <QDir>
#include <QProcess>

namespace file_manager {

bool revealFile(const QString &absolutePath)
{
    // Explorer takes "/select," and the path as separate arguments.
    return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                   {QStringLiteral("/select,"), QDir::toNativeSeparators(absolutePath)});
}

} // namespace file_manager
