/*
 * Runs the service binary as a child process and learns from its first output line where it
 * listens. start() builds the arguments, launches the process and blocks until that line arrives,
 * then fills the public ports and pin; read them only after it has returned true. stop() ends the
 * child, and the destructor calls it so that the process is gone before the temporary folder is
 * removed.
 */
#include "demo_launcher.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kReadyTimeoutMs = 240000; // the first start generates the clips with ffmpeg
const QByteArray kReadyPrefix = QByteArrayLiteral("VELMORA-DEMO-READY ");

} // namespace

DemoLauncher::~DemoLauncher()
{
    stop();
}

bool DemoLauncher::start(const QStringList &extraArguments)
{
    const QString binary = qEnvironmentVariable("VELMORA_DEMO_BIN");
    if (binary.isEmpty() || !m_dir.isValid())
        return false;
    QStringList args{QStringLiteral("--data"), dataPath(),
                     QStringLiteral("--link-port"), QStringLiteral("0"), QStringLiteral("--api-port"), QStringLiteral("0"),
                     QStringLiteral("--socket-port"), QStringLiteral("0"), QStringLiteral("--media-port"), QStringLiteral("0"),
                     QStringLiteral("--request-log"), requestLogPath()};
    const QString mediaCache = qEnvironmentVariable("VELMORA_DEMO_MEDIA_CACHE");
    if (!mediaCache.isEmpty())
        args << QStringLiteral("--media-dir") << mediaCache;
    args << extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(binary, args);
    if (!m_process.waitForStarted())
        return false;
    QByteArray out;
    while (!out.contains('\n')) {
        // The timeout applies to each wait for more output, not to the whole start; a child that
        // exits or stays silent for 240 seconds makes this fail.
        if (!m_process.waitForReadyRead(kReadyTimeoutMs))
            return false;
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n'));
    if (!line.startsWith(kReadyPrefix))
        return false;
    const QJsonObject ready = QJsonDocument::fromJson(line.mid(kReadyPrefix.size())).object();
    linkPort = quint16(ready.value(QStringLiteral("link")).toInt());
    apiPort = quint16(ready.value(QStringLiteral("api")).toInt());
    socketPort = quint16(ready.value(QStringLiteral("socket")).toInt());
    mediaPort = quint16(ready.value(QStringLiteral("media")).toInt());
    pin = ready.value(QStringLiteral("pin")).toString();
    // A field that is missing or not a number reads as 0, so an incomplete announcement counts as
    // a failed start.
    return linkPort && apiPort && socketPort && mediaPort && !pin.isEmpty();
}

void DemoLauncher::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}
