/*
 * Keeps the service's error output across reads and points the client's global addresses and
 * certificate pin at it.
 */
#include "demo_service.h"

#include "data/local/temp_db.h"

QString DemoService::log()
{
    m_log += takeErrorOutput();
    return m_log;
}

void DemoService::pointClientAt() const
{
    apiBaseUrl = apiBase();
    apiCertificatePin = QStringLiteral("sha256/") + pin;
    socketUrl = QStringLiteral("http://127.0.0.1:%1").arg(socketPort);
}
