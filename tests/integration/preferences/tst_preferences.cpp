// The preference facade over a real protected storage (the Secret Service of the session), and
// over a protected storage that is not there at all.

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <limits>
#include <sys/stat.h>

// Drives the preferences facade, its JSON file and the protected storage together, either with a
// Secret Service present or without one; a flag read once from the environment decides which
// outcome the cases demand. Before each case init() makes a new service name, file path and set of
// objects, and cleanup() takes the protected values out again. A case that needs given file
// content writes it first, calls restart() so that new objects open it, and awaits the facade's
// init() where protected values matter. Results are checked through the getters and also in the
// file or storage behind them.
class TestPreferences : public QObject
{
    Q_OBJECT

    bool m_keyring = false;
    QTemporaryDir m_dir;
    QString m_service;
    // The facade is built from raw pointers to this and to m_store, so both are declared before
    // it: members are destroyed in reverse order, and the facade goes first.
    std::unique_ptr<KeychainSecureStore> m_secure;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SharedPreferenceHelper> m_prefs;
    QString m_path;

    // Writes past the store and replaces all earlier content. Callers follow it with restart(), so
    // that a new store opens what was written.
    void writeFile(const QJsonObject &o)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson());
    }
    // A file that cannot be opened and text that is not a JSON object both give an empty object,
    // so a contains() check on the result then reads as "key absent".
    QJsonObject readFile()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    // A fresh facade over the same file and service, as at the next start.
    void restart()
    {
        m_store = std::make_unique<PreferenceStore>(m_path);
        // m_secure is not rebuilt, so values put into protected storage carry over to the new
        // facade, while anything the old facade held in memory is gone.
        m_prefs = std::make_unique<SharedPreferenceHelper>(m_store.get(), m_secure.get());
    }
    // Asks the storage directly, past the facade. Only the value is passed on, so an empty result
    // can mean a missing entry as well as a storage that failed.
    std::optional<QString> secureValue(const QString &key)
    {
        return QCoro::waitFor(m_secure->read(key)).value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only the value 1 expects a keyring; an unset or non-numeric variable reads as 0. This is
        // what the run expects, not a probe: storeIsReachableAsExpected() compares it with the
        // real storage.
        m_keyring = qEnvironmentVariableIntValue("VELMORA_EXPECT_KEYRING") == 1;
        qInfo() << (m_keyring ? "with a Secret Service" : "without a Secret Service");
    }

    void init()
    {
        // A service name of its own per case keeps cases and earlier runs apart.
        m_service = QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
        m_secure = std::make_unique<KeychainSecureStore>(m_service);
        // The unique name serves the file as well, so each case begins without a preferences file
        // although all of them share one folder.
        m_path = m_dir.filePath(m_service + QStringLiteral(".json"));
        // The facade's own init() is not awaited here, because some cases must plant a file before
        // it runs.
        restart();
    }

    // The temporary folder removes the files, but entries in a Secret Service would outlive the
    // run, so they are deleted key by key. Results are ignored because without a service these
    // calls fail.
    void cleanup()
    {
        for (const QString &key : SharedPreferenceHelper::protectedKeys())
            QCoro::waitFor(m_secure->remove(key));
    }

    // If the flag and the real storage disagreed, the other cases would take the wrong branch of
    // their checks, so the mismatch is reported here on its own.
    void storeIsReachableAsExpected()
    {
        const bool written = QCoro::waitFor(m_secure->write(QStringLiteral("probe"), QStringLiteral("x")));
        QCOMPARE(written, m_keyring);
        // cleanup() removes just the facade's protected keys, so the probe entry is taken out by
        // hand.
        QCoro::waitFor(m_secure->remove(QStringLiteral("probe")));
    }

    void migrationMovesPlainCopiesOnce()
    {
        // The mix covers texts that must still read back, an empty text, and urlData, which has to
        // stay in the file with or without a keyring.
        writeFile({{QStringLiteral("apiKey"), QStringLiteral("plain-key")},
                   {QStringLiteral("username"), QStringLiteral("sara")},
                   {QStringLiteral("email"), QString()},
                   {QStringLiteral("urlData"), QStringLiteral("cipher")}});
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("plain-key"));
        QCOMPARE(m_prefs->getUsername(), QStringLiteral("sara"));
        QJsonObject file = readFile();
        // The marker is expected in both modes, so a start without a keyring also counts as
        // migrated.
        QCOMPARE(file.value(QStringLiteral("auth_migrated_to_secure_v1")).toBool(), true);
        QCOMPARE(file.value(QStringLiteral("urlData")).toString(), QStringLiteral("cipher"));
        if (m_keyring) {
            QVERIFY(!file.contains(QStringLiteral("apiKey")));
            QCOMPARE(secureValue(QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("plain-key")));
        } else {
            // Nowhere safer to put it: the plain copy stays where it was and still reads back.
            QCOMPARE(file.value(QStringLiteral("apiKey")).toString(), QStringLiteral("plain-key"));
        }

        // A second start does not migrate again: a plain value planted now stays put.
        file.insert(QStringLiteral("nickname"), QStringLiteral("planted"));
        // The object was read back from the file, so it still carries the marker, and the next
        // init() meets a file that is already migrated.
        writeFile(file);
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(readFile().value(QStringLiteral("nickname")).toString(), QStringLiteral("planted"));
        // With a keyring this value can no longer come from the file, so it shows that the new
        // facade loaded it from protected storage.
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("plain-key"));
    }

    // A getter right after a setter could be answered from memory alone, so the file and the
    // storage are checked too, and a restart then forces the value to be loaded again.
    void settersWriteThroughAndEmptyDeletes()
    {
        QCoro::waitFor(m_prefs->init());
        QCoro::waitFor(m_prefs->setApiKey(QStringLiteral("k1")));
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("k1"));
        // The key is in the file exactly when there is no keyring: storing it in both places would
        // leave a plain copy behind.
        QCOMPARE(readFile().contains(QStringLiteral("apiKey")), !m_keyring);
        if (m_keyring)
            QCOMPARE(secureValue(QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("k1")));

        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("k1"));

        // An empty text means removal, not an empty entry, so afterwards the key must be absent
        // from the file and from the storage.
        QCoro::waitFor(m_prefs->setApiKey(QString()));
        QCOMPARE(m_prefs->getApiKey(), QString());
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
        QVERIFY(!secureValue(QStringLiteral("apiKey")).has_value());
    }

    void cacheAnswersBeforeTheWriteFinishes()
    {
        QCoro::waitFor(m_prefs->init());
        // The task is kept without waiting for it. A QCoro task runs from the call up to its first
        // suspension, so the setter must have updated the cached value by then for the next line
        // to hold.
        auto pending = m_prefs->setCity(QStringLiteral("تهران"));
        QCOMPARE(m_prefs->getCity(), QStringLiteral("تهران"));
        // The write is finished here so that it does not run on into cleanup() and the next case,
        // which replaces the objects it uses.
        QCoro::waitFor(std::move(pending));
    }

    void clearAuthDataForgetsOnlySignInData()
    {
        QCoro::waitFor(m_prefs->init());
        QCoro::waitFor(m_prefs->setApiKey(QStringLiteral("k")));
        QCoro::waitFor(m_prefs->setAvatar(QStringLiteral("https://img/a.png")));
        m_prefs->setUrlData(QStringLiteral("cipher"));
        m_prefs->setSubSize(40);
        // As with the setter, the getters must answer empty while the removal is still pending;
        // the storage and the file are checked only after it has been awaited.
        auto clearing = m_prefs->clearAuthData();
        QCOMPARE(m_prefs->getApiKey(), QString());
        QCOMPARE(m_prefs->getAvatar(), QString());
        QCoro::waitFor(std::move(clearing));
        QVERIFY(!secureValue(QStringLiteral("apiKey")).has_value());
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
        QCOMPARE(m_prefs->getUrlData(), QStringLiteral("cipher"));
        QCOMPARE(m_prefs->getSubSize(), 40);
        // A new facade has no cached state, so an empty key after its init() shows that nothing
        // was left to load.
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), QString());
    }

    void nonTextUnderProtectedKeyStopsInit()
    {
        // The marker is present, as after an earlier migration, but phone holds a number where
        // text is expected.
        writeFile({{QStringLiteral("auth_migrated_to_secure_v1"), true}, {QStringLiteral("phone"), 9121234567.0}});
        restart();
        // Awaited inside a coroutine, as the bootstrap does: the failure arrives as an exception.
        auto initError = [](SharedPreferenceHelper *prefs) -> QCoro::Task<QString> {
            try {
                co_await prefs->init();
            } catch (const PreferenceTypeError &e) {
                co_return e.message();
            }
            // An empty text stands for "no error", which makes the check for the key's name below
            // fail if init() accepts the number.
            co_return QString();
        };
        const QString error = QCoro::waitFor(initError(m_prefs.get()));
        QVERIFY2(error.contains(QStringLiteral("phone")), qPrintable(error));
    }

    // No init() is awaited here: ordinary settings have to answer straight from the store, with
    // defaults while the file has no entry.
    void ordinarySettingsDefaultsAndClamping()
    {
        QCOMPARE(m_prefs->getSubMargin(), 69);
        QCOMPARE(m_prefs->getSubSize(), 30);
        QCOMPARE(m_prefs->getDefaultPlaybackQuality(), 3);
        QCOMPARE(m_prefs->getVideoSpeed(), 1);
        QCOMPARE(m_prefs->getSubBgColor(), 2);
        QCOMPARE(m_prefs->getSubFont(), 1);
        QCOMPARE(m_prefs->getSubTextColor(), 0);
        QCOMPARE(m_prefs->getMaxConcurrentDownloads(), 2);
        // The setter limits the value before storing it: 50 goes into the file as 20, and 0
        // further down as 1.
        m_prefs->setMaxConcurrentDownloads(50);
        QCOMPARE(readFile().value(QStringLiteral("maxConcurrentDownloads")).toInt(), 20);
        m_prefs->setMaxConcurrentDownloads(0);
        QCOMPARE(readFile().value(QStringLiteral("maxConcurrentDownloads")).toInt(), 1);
        // A 0 written past the setter shows that the getter applies the lower limit as well.
        writeFile({{QStringLiteral("maxConcurrentDownloads"), 0}});
        restart();
        QCOMPARE(m_prefs->getMaxConcurrentDownloads(), 1);

        m_prefs->setDownloadDirectory(QStringLiteral("/tmp/x"));
        QCOMPARE(m_prefs->getDownloadDirectory(), QStringLiteral("/tmp/x"));
        m_prefs->setDownloadDirectory(QString());
        QVERIFY(!readFile().contains(QStringLiteral("downloadDirectory")));
        QCOMPARE(m_prefs->getDownloadDirectory(), QString());
    }

    // The file can hold the API key: it and a folder made for it are private to the user, even
    // under the widest umask, and a file found readable by others is narrowed on opening.
    void fileIsPrivateToItsOwner_data()
    {
        QTest::addColumn<QByteArray>("found"); // a file found there, readable by everyone; empty: none
        QTest::newRow("new file in a new folder") << QByteArray();
        QTest::newRow("file readable by everyone") << QByteArray(R"({"apiKey": "plain-key"})");
        QTest::newRow("damaged file readable by everyone") << QByteArray("{ not json");
    }
    void fileIsPrivateToItsOwner()
    {
        QFETCH(QByteArray, found);
        // With a mask of 0 the system takes no permission bits away, so the modes seen below are
        // the store's own doing. The mask belongs to the whole process; the guard puts it back
        // even when a failed check returns early.
        const mode_t oldMask = ::umask(0);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        // Gives the permission bits, or -1 when the path cannot be examined, which equals none of
        // the expected modes.
        const auto mode = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const QString folder = m_dir.filePath(m_service + QStringLiteral("/velmora"));
        const QString path = folder + QStringLiteral("/preferences.json");
        if (!found.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(found);
            f.close();
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
            QCOMPARE(mode(path), 0666);
        }

        // A store of its own on this path; m_store stays on the case's usual file and plays no
        // part here.
        PreferenceStore store(path);
        if (!found.isEmpty())
            QCOMPARE(mode(path), 0600); // narrowed before anything was written
        QVERIFY(store.setInt(QStringLiteral("videoSpeed"), 2));
        QCOMPARE(mode(path), 0600);
        if (found.isEmpty())
            QCOMPARE(mode(folder), 0700);
        if (found.startsWith("{ not"))
            QCOMPARE(mode(path + QStringLiteral(".damaged")), 0600);
        // A damaged file leaves two files, the new one and the copy set aside; otherwise there is
        // one, so no other visible file may remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), found.startsWith("{ not") ? 2 : 1);
    }

    // Hand-edited numbers beyond the 64-bit range read as the nearest value (clamped), never as
    // whatever an out-of-range conversion happens to give.
    void hugeNumbersAreClamped_data()
    {
        QTest::addColumn<QByteArray>("number"); // as written in the file
        QTest::addColumn<qint64>("read");       // PreferenceStore::getInt
        QTest::addColumn<int>("subtitleSize");  // an int setting
        QTest::addColumn<int>("downloads");     // maxConcurrentDownloads, 1 to 20
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        const int intMax = std::numeric_limits<int>::max();
        const int intMin = std::numeric_limits<int>::min();
        // Far beyond every range, so each column shows its own limit: the 64-bit maximum, the int
        // maximum and the 20 downloads.
        QTest::newRow("1e30") << QByteArray("1e30") << max << intMax << 20;
        QTest::newRow("-1e30") << QByteArray("-1e30") << min << intMin << 1;
        // The largest value that still fits. Taken as a double it rounds up to 2^63, one past the
        // range, so it needs the same care as the next row.
        QTest::newRow("2^63 - 1") << QByteArray("9223372036854775807") << max << intMax << 20;
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << max << intMax << 20;
        QTest::newRow("-2^63 - 1") << QByteArray("-9223372036854775809") << min << intMin << 1;
        // This fits 64 bits and comes back unchanged from getInt(). Cut to 32 bits it would become
        // 30, a believable subtitle size, so the int setting has to clamp instead.
        QTest::newRow("2^32 + 30") << QByteArray("4294967326") << qint64(4294967326) << intMax << 20;
        QTest::newRow("ordinary") << QByteArray("40") << qint64(40) << 40 << 20;
    }
    void hugeNumbersAreClamped()
    {
        QFETCH(QByteArray, number);
        QFETCH(qint64, read);
        QFETCH(int, subtitleSize);
        QFETCH(int, downloads);
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text is joined by hand so that the number reaches the file exactly as the row spells
        // it.
        f.write("{\"subtitleSize\": " + number + ", \"maxConcurrentDownloads\": " + number + "}");
        f.close();
        restart();
        QCOMPARE(m_store->getInt(QStringLiteral("subtitleSize")), std::optional<qint64>(read));
        QCOMPARE(m_prefs->getSubSize(), subtitleSize);
        QCOMPARE(m_prefs->getMaxConcurrentDownloads(), downloads);
    }

    void damagedFileIsSetAsideNotFatal()
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
        f.close();
        restart();
        // Awaited outside any try block: an exception from init() would fail the case.
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getSubSize(), 30);
        QVERIFY(QFile::exists(m_path + QStringLiteral(".damaged")));
    }
};

// The waits need an application object for their event loop but no display, so the variant without
// a GUI is enough.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
