// 100 sequential API requests to a loopback TLS server with a pinned self-signed certificate:
// one shared network access manager (connections and TLS sessions reused) against a new client
// for every request (a new connection and handshake each time).

#include "data/local/temp_db.h"
#include "data/remote/api_service/base_api_service.h"
#include "fixture_server.h"
#include "net/connection_checker.h"
#include "test_certificates.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <cstdio>

namespace {
QJsonValue keep(const QJsonValue &v)
{
    return v;
}

double runShared(int requests)
{
    DioHelper dio;
    BaseApiService api(&dio);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < requests; ++i) {
        if (!QCoro::waitFor(api.get<QJsonValue>(QStringLiteral("/ok"), keep)).status)
            std::fprintf(stderr, "request failed\n");
    }
    return t.nsecsElapsed() / 1e6;
}

double runFresh(int requests)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < requests; ++i) {
        DioHelper dio; // a new client, a new connection pool, a new handshake
        BaseApiService api(&dio);
        if (!QCoro::waitFor(api.get<QJsonValue>(QStringLiteral("/ok"), keep)).status)
            std::fprintf(stderr, "request failed\n");
    }
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
    const TestCertificate cert = makeSelfSignedCertificate();
    FixtureServer server;
    if (!cert.isValid() || !server.start(cert.certificate, cert.key))
        return 1;
    server.setJson(QStringLiteral("/api/ok"), R"({"status":true,"message":"","result":{"n":1}})");
    apiBaseUrl = server.baseUrl();
    apiCertificatePin = cert.pin;
    ConnectionChecker::setOverride(true);

    const int requests = 100;
    runShared(5); // warm up
    const double fresh = runFresh(requests);
    const double shared = runShared(requests);
    std::printf("100 sequential requests over loopback TLS (pinned self-signed certificate)\n");
    std::printf("  new client per request: %8.1f ms  (%.2f ms/request)\n", fresh, fresh / requests);
    std::printf("  shared client:          %8.1f ms  (%.2f ms/request)\n", shared, shared / requests);
    // Time of the shared client against a new client per request.
    std::printf("ratio: %.2f\n", shared / fresh);
    return 0;
}
