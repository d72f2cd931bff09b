#pragma once

// Starts velmora-demo-service as a child process on free loopback ports with a throw-away data
// folder, and reads the ports and certificate pin it announces on its first line. The service's
// own tests and the client's tests both start it through this.
//
// The binary is the one in VELMORA_DEMO_BIN; VELMORA_DEMO_MEDIA_CACHE, when set, is the folder of
// generated clips shared between runs.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DemoLauncher
{
public:
    ~DemoLauncher();

    // False when the binary is missing or the service did not announce itself.
    bool start(const QStringList &extraArguments = {});
    // Ends the service (politely first) if it runs.
    void stop();

    quint16 linkPort = 0;
    quint16 apiPort = 0;
    quint16 socketPort = 0;
    quint16 mediaPort = 0;
    // The SPKI pin (Base64 of the SHA-256) of the API's certificate.
    QString pin;

    QString dataPath() const { return m_dir.filePath(QStringLiteral("data")); }
    QString requestLogPath() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    // What the service wrote to its standard error since the last call.
    QString takeErrorOutput() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
