// A pin holds for every connection it lets through: two loopback TLS servers on the same host,
// each with its own self-signed key, and the API address and pin moved between them.

#include "data/local/temp_db.h"
#include "data/remote/api_service/base_api_service.h"
#include "fixture_server.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QTest>

class TestPinnedConnections : public QObject
{
    Q_OBJECT

    TestCertificate m_certA;
    TestCertificate m_certB;
    std::unique_ptr<FixtureServer> m_a;
    std::unique_ptr<FixtureServer> m_b;
    std::unique_ptr<DioHelper> m_dio;
    std::unique_ptr<BaseApiService> m_api;

    static void pointAt(const FixtureServer &server, const QString &pin)
    {
        apiBaseUrl = server.baseUrl();
        apiCertificatePin = pin;
    }

    ApiResponse<QJsonValue> get(const QString &path)
    {
        return QCoro::waitFor(m_api->get<QJsonValue>(path, rawResult));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_certA = makeSelfSignedCertificate();
        m_certB = makeSelfSignedCertificate();
        QVERIFY(m_certA.isValid() && m_certB.isValid());
        QVERIFY(m_certA.pin != m_certB.pin);
    }

    void init()
    {
        TempDb::resetForTesting();
        ConnectionChecker::setOverride(true);
        m_a = std::make_unique<FixtureServer>();
        m_b = std::make_unique<FixtureServer>();
        QVERIFY(m_a->start(m_certA.certificate, m_certA.key));
        QVERIFY(m_b->start(m_certB.certificate, m_certB.key));
        m_a->setJson(QStringLiteral("/api/ok"), R"({"status":true,"result":"a"})");
        m_b->setJson(QStringLiteral("/api/ok"), R"({"status":true,"result":"b"})");
        m_dio = std::make_unique<DioHelper>();
        m_api = std::make_unique<BaseApiService>(m_dio.get());
    }

    void cleanup()
    {
        m_api.reset();
        m_dio.reset();
        ConnectionChecker::setOverride(std::nullopt);
    }

    // Each step: the server the address names (A or B), the key the pin names (A or B), and
    // whether the answer is accepted ("+") or refused ("-"). A kept-alive connection accepted
    // under one pin must never carry a request made under another.
    void everyConnectionIsCheckedAgainstItsOwnPin_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("the pin changes, the server stays") << "AA+ AB- AA+";
        QTest::newRow("address and pin move between two servers") << "AA+ BB+ AB- BA- AA+ BB+";
    }
    void everyConnectionIsCheckedAgainstItsOwnPin()
    {
        QFETCH(QString, steps);
        int expectedA = 0;
        int expectedB = 0;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const bool toA = step.at(0) == QLatin1Char('A');
            const bool accepted = step.at(2) == QLatin1Char('+');
            pointAt(toA ? *m_a : *m_b, step.at(1) == QLatin1Char('A') ? m_certA.pin : m_certB.pin);
            const auto r = get(QStringLiteral("/ok"));
            QVERIFY2(r.status == accepted, qPrintable(step + QLatin1Char(' ') + r.message.value_or(QString())));
            if (accepted) {
                QCOMPARE(r.result->toString(), toA ? QStringLiteral("a") : QStringLiteral("b"));
                ++(toA ? expectedA : expectedB);
            }
            QCOMPARE(m_a->requests().size(), expectedA);
            QCOMPARE(m_b->requests().size(), expectedB);
        }
    }

    // A new address and pin while a request is in flight: the request in flight completes on its
    // own connection, and the new one goes to the new server.
    void requestInFlightSurvivesANewPin()
    {
        CannedResponse slow{200, "application/json", R"({"status":true,"result":"slow"})"};
        slow.delayMs = 500;
        m_a->setResponse(QStringLiteral("/api/slow"), slow);
        pointAt(*m_a, m_certA.pin);
        auto inFlight = m_api->get<QJsonValue>(QStringLiteral("/slow"), rawResult);
        QTRY_COMPARE(m_a->requests().size(), 1);

        pointAt(*m_b, m_certB.pin);
        const auto fresh = get(QStringLiteral("/ok"));
        QVERIFY2(fresh.status, qPrintable(fresh.message.value_or(QString())));
        QCOMPARE(fresh.result->toString(), QStringLiteral("b"));

        const auto first = QCoro::waitFor(std::move(inFlight));
        QVERIFY2(first.status, qPrintable(first.message.value_or(QString())));
        QCOMPARE(first.result->toString(), QStringLiteral("slow"));
        QCOMPARE(m_a->requests().size(), 1);
        QCOMPARE(m_b->requests().size(), 1);
    }

    // The service uses no redirects: the API client follows none, so a pinned acceptance never
    // extends to another port, another key or another name of the host.
    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("same host, another port and key") << "B";
        QTest::newRow("the pinned key under another host name") << "A as localhost";
        QTest::newRow("the same server") << "A";
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(QString, target);
        QString location;
        if (target == QLatin1String("B"))
            location = m_b->baseUrl();
        else if (target == QLatin1String("A as localhost"))
            location = m_a->baseUrl(QStringLiteral("localhost"));
        else
            location = m_a->baseUrl();
        CannedResponse hop{302, "", ""};
        hop.headers.append({"Location", (location + QStringLiteral("/api/ok")).toUtf8()});
        m_a->setResponse(QStringLiteral("/api/hop"), hop);
        pointAt(*m_a, m_certA.pin);

        const auto r = get(QStringLiteral("/hop"));
        QVERIFY(!r.status);
        QCOMPARE(r.message.value_or(QString()), QStringLiteral("پاسخ ناموفق از سرور (کد 302)"));
        QCOMPARE(m_a->requests().size(), 1);
        QCOMPARE(m_b->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPinnedConnections)
#include "tst_pinned_connections.moc"
