// Fetching the service-address text: the exact order and number of attempts.

#include "config/app_config.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/url_api_service.h"
#include "fixture_server.h"
#include "repository/url_repository.h"
#include "utils/aes_helper.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Records each attempt the repository makes, then fetches for real.
class CountingUrlApiService : public UrlApiService
{
public:
    using UrlApiService::UrlApiService;
    QStringList attempts;
    QCoro::Task<HttpOutcome> getBaseUrl() override
    {
        // Noted before the fetch is awaited, so an attempt that fails is counted as well. Counting
        // here and not at the server keeps repeats made by the network layer out of the list.
        attempts << QStringLiteral("link");
        HttpOutcome outcome = co_await UrlApiService::getBaseUrl();
        co_return outcome;
    }
    QCoro::Task<HttpOutcome> getBaseUrl2() override
    {
        attempts << QStringLiteral("uc");
        HttpOutcome outcome = co_await UrlApiService::getBaseUrl2();
        co_return outcome;
    }
};

// A protected store that is never available, so nothing here touches the user's keyring.
class NoSecureStore : public SecureStore
{
public:
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{std::nullopt, true}; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};
} // namespace

class TestUrlRepository : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    NoSecureStore m_secure;
    // Holds raw pointers to m_store and m_secure, both declared earlier and therefore destroyed
    // later.
    std::unique_ptr<SharedPreferenceHelper> m_prefs;
    DioHelper m_dio;

    QStringList kinds(const FixtureServer &server) const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out << (r.url.path() == QLatin1String("/uc") ? QStringLiteral("uc") : QStringLiteral("link"));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        TempDb::resetForTesting();
        // The time in the file name keeps the preferences of an earlier test out of this one,
        // although the directory is shared by the whole run.
        m_store = std::make_unique<PreferenceStore>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(QDateTime::currentMSecsSinceEpoch())));
        m_prefs = std::make_unique<SharedPreferenceHelper>(m_store.get(), &m_secure);
    }

    void firstAnswerIsStoredAndApplied()
    {
        FixtureServer link;
        QVERIFY(link.start());
        // The decrypted text has three parts split by semicolons: the API address, the pin and the
        // socket address. Encrypting it with the same helper lets the repository go through its
        // real decryption.
        const QString text = AESHelper::instance().encrypt(QStringLiteral("https://api.test;pin;wss://s.test"));
        link.setResponse(QStringLiteral("/"), CannedResponse{200, "text/plain", text.toLatin1()});
        UrlApiService api(&m_dio, link.baseUrl() + QLatin1Char('/'));
        UrlRepository repo(&api, m_prefs.get());
        const auto state = QCoro::waitFor(repo.getBaseUrl());
        QVERIFY(state.isSuccess());
        QCOMPARE(state.message(), QString());
        // The first usable answer ends the search: no fallback and no second pass.
        QCOMPARE(link.requests().size(), 1);
        // What is stored is the text as received, still encrypted; only the globals get the
        // decrypted parts.
        QCOMPARE(m_prefs->getUrlData(), text);
        QCOMPARE(apiBaseUrl, QStringLiteral("https://api.test"));
        QCOMPARE(socketUrl, QStringLiteral("wss://s.test"));
    }

    void tenAttemptsThenError()
    {
        // The link address answers 204 and the "/uc" address drops every connection.
        RawHttpServer link;
        QVERIFY(link.start());
        link.setHandler([](const QByteArray &path) -> std::optional<CannedResponse> {
            if (path == "/uc")
                return std::nullopt;
            // A success code without content must count as a failed attempt, or an empty text
            // would replace the stored one.
            return CannedResponse{204, "text/plain", ""};
        });
        CountingUrlApiService api(&m_dio, link.baseUrl());
        UrlRepository repo(&api, m_prefs.get());
        // A known earlier value, so the last check can tell that a failed fetch leaves the stored
        // text alone.
        m_prefs->setUrlData(QStringLiteral("previous"));
        const auto state = QCoro::waitFor(repo.getBaseUrl());
        QVERIFY(state.isError());
        QCOMPARE(state.message(), QStringLiteral("خطایی رخ داده است"));
        // One pass is the link address once and then the "/uc" address four times. Two passes make
        // the ten attempts: 2 × (1 + 4).
        const QStringList pass{QStringLiteral("link"), QStringLiteral("uc"), QStringLiteral("uc"), QStringLiteral("uc"), QStringLiteral("uc")};
        QCOMPARE(api.attempts, pass + pass);
        // What reached the server: only these two addresses (the network layer may resend a
        // request once on a fresh connection when the peer drops it unanswered).
        for (const QByteArray &r : link.requests())
            QVERIFY2(r.startsWith("GET /uc?export=download&id=") || r.startsWith("GET / "), r.constData());
        // A lower bound, since repeats on dropped connections can push the count at the server
        // above the ten attempts.
        QVERIFY(link.requests().size() >= 10);
        QCOMPARE(m_prefs->getUrlData(), QStringLiteral("previous"));
    }

    void fallbackAddressCarriesTheFileId()
    {
        FixtureServer link;
        QVERIFY(link.start());
        link.setResponse(QStringLiteral("/"), CannedResponse{500, "text/plain", "down"});
        link.setResponse(QStringLiteral("/uc"), CannedResponse{200, "text/plain", "not-decryptable"});
        UrlApiService api(&m_dio, link.baseUrl());
        UrlRepository repo(&api, m_prefs.get());
        // Earlier tests may have left an address in this global; a marker value makes any write to
        // it visible.
        apiBaseUrl = QStringLiteral("unchanged");
        const auto state = QCoro::waitFor(repo.getBaseUrl());
        // A 200 text answer counts even when it does not decrypt; the values stay as they were.
        QVERIFY(state.isSuccess());
        // One failed try at the link address and one at the fallback, whose answer is taken at
        // once, so the other three fallback tries of the pass are not made.
        QCOMPARE(link.requests().size(), 2);
        QCOMPARE(link.requests().at(1).rawQuery, QByteArray("export=download&id=") + QByteArray(config::kLinkFileId));
        QCOMPARE(m_prefs->getUrlData(), QStringLiteral("not-decryptable"));
        QCOMPARE(apiBaseUrl, QStringLiteral("unchanged"));
    }

    void unreachableEverywhereIsAnError()
    {
        // No server listens on this port, so both addresses refuse the connection. Unlike in
        // tenAttemptsThenError, no HTTP answer ever arrives, and the repository must still finish
        // with an error state.
        UrlApiService api(&m_dio, QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
        UrlRepository repo(&api, m_prefs.get());
        QVERIFY(QCoro::waitFor(repo.getBaseUrl()).isError());
    }
};

QTEST_GUILESS_MAIN(TestUrlRepository)
#include "tst_url_repository.moc"
