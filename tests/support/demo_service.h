#pragma once

// Starts a real velmora-demo-service on free loopback ports with a throw-away data folder, for
// tests that talk to it as the client does. Tests using it are registered with
// velmora_add_demo_test(), which passes the service binary and the shared clip cache.

#include "demo_launcher.h"

#include <QString>

class DemoService : public DemoLauncher
{
public:
    QString linkUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(linkPort); }
    QString apiBase() const { return QStringLiteral("https://127.0.0.1:%1").arg(apiPort); }
    // Everything the service wrote to its standard error so far.
    QString log();

    // Runs UrlHelper-free set-up: points apiBaseUrl and apiCertificatePin at this service.
    void pointClientAt() const;

private:
    QString m_log;
};
