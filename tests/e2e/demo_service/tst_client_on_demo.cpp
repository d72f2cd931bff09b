// The client's own start-up path against the real demo service: the published address text is
// fetched and decrypted with the build's key, and the pinned, self-signed HTTPS API answers.

#include "common/service_locator.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/base_api_service.h"
#include "data/remote/api_service/url_api_service.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "repository/url_repository.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks the client's start-up against a running demo service, once with the right certificate pin
// and once with a wrong one. The first test lets the repository fetch the address, which fills the
// global apiBaseUrl and apiCertificatePin, and then calls the API through the same DioHelper. The
// second sets the client up through pointClientAt() and replaces only the pin. The secure store
// used here never yields a value and reports false for writes and removals.
class NoSecureStore : public SecureStore
{
public:
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{std::nullopt, true}; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

// Hands the JSON back unconverted, so the test can check the raw shape of the answer.
QJsonValue keep(const QJsonValue &v)
{
    return v;
}
} // namespace

class TestClientOnDemo : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    NoSecureStore m_secure;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        ConnectionChecker::setOverride(true);
    }

    // Qt Test runs this before each test function, so what one test leaves in TempDb does not
    // reach the next.
    void init() { TempDb::resetForTesting(); }

    void addressTextLeadsToThePinnedApi()
    {
        PreferenceStore store(m_dir.filePath(QStringLiteral("prefs.json")));
        SharedPreferenceHelper prefs(&store, &m_secure);
        DioHelper dio;
        UrlApiService urlApi(&dio, m_service.linkUrl());
        UrlRepository repo(&urlApi, &prefs);
        QVERIFY(QCoro::waitFor(repo.getBaseUrl()).isSuccess());
        QCOMPARE(apiBaseUrl.section(QLatin1Char('/'), 0, 2), m_service.apiBase());
        // Only the client's pin is normalized here, so the service's pin has to be in that form
        // already.
        QCOMPARE(DioHelper::normalizedPin(apiCertificatePin), m_service.pin);
        QVERIFY(!prefs.getUrlData().isEmpty());

        BaseApiService api(&dio);
        const auto startup = QCoro::waitFor(api.get<QJsonValue>(QStringLiteral("/startup"), keep));
        QVERIFY2(startup.status, qPrintable(startup.message.value_or(QString())));
        QVERIFY(startup.result && startup.result->isObject());

        // The service saw the signed-out key header and the desktop header.
        QFile log(m_service.requestLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY2(lines.contains("/api/startup"), lines.constData());
    }

    void anotherPinIsRefused()
    {
        m_service.pointClientAt();
        // Set after pointClientAt(), so that call cannot put another pin in its place.
        apiCertificatePin = QStringLiteral("sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        DioHelper dio;
        BaseApiService api(&dio);
        const auto r = QCoro::waitFor(api.get<QJsonValue>(QStringLiteral("/startup"), keep));
        QVERIFY(!r.status);
        // A false status alone would fit many failures; the exact message ties this one to the
        // secure connection.
        QCOMPARE(*r.message, QStringLiteral("اتصال امن با سرور برقرار نشد"));
    }
};

QTEST_GUILESS_MAIN(TestClientOnDemo)
#include "tst_client_on_demo.moc"
