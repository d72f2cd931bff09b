#include "platform/window_renderer.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace window_renderer {

namespace {

bool isOn(const QByteArray &value)
{
    const QByteArray v = value.trimmed().toLower();
    return !v.isEmpty() && v != "0" && v != "false" && v != "no" && v != "off";
}

// A device node this user may draw with (a node of a group the user is not in does not count).
void addUsable(QStringList &devices, const QDir &folder, const QStringList &patterns)
{
    for (const QString &name : folder.entryList(patterns, QDir::System)) {
        const QString path = folder.filePath(name);
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            devices.append(path);
    }
}

} // namespace

Facts observe()
{
    Facts facts;
    facts.setting = qEnvironmentVariable("VELMORA_RENDERER");
    facts.softwareOpenGlForced = isOn(qgetenv("LIBGL_ALWAYS_SOFTWARE"));
    addUsable(facts.graphicsDevices, QDir(QStringLiteral("/dev/dri")), {QStringLiteral("renderD*"), QStringLiteral("card*")});
    addUsable(facts.graphicsDevices, QDir(QStringLiteral("/dev")), {QStringLiteral("nvidia[0-9]*")});
    return facts;
}

} // namespace window_renderer
