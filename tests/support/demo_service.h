#pragma once

// Starts a real velmora-demo-service on free loopback ports with a throw-away data folder, for
// tests that talk to it as the client does. Tests using it are registered with
// velmora_add_demo_test(), which passes the service binary and the shared clip cache.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DemoService
{
public:
    ~DemoService();

    // False when the binary is missing or the service did not report ready.
    bool start(const QStringList &extraArguments = {});
    void stop();

    quint16 linkPort = 0;
    quint16 apiPort = 0;
    quint16 socketPort = 0;
    quint16 mediaPort = 0;
    QString pin;

    QString linkUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(linkPort); }
    QString apiBase() const { return QStringLiteral("https://127.0.0.1:%1").arg(apiPort); }
    QString requestLogPath() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    // Everything the service wrote to its standard error so far.
    QString log();

    // Runs UrlHelper-free set-up: points apiBaseUrl and apiCertificatePin at this service.
    void pointClientAt() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
};
