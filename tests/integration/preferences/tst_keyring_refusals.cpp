// The preference facade when the protected storage says no: a real gnome-keyring whose collection
// is locked and whose password prompt is refused (a private D-Bus session of this test, with its
// own keyring daemon and a stand-in for the desktop's prompter that counts the prompts and
// refuses them), and an in-memory store whose deletes fail, for what a keyring cannot be made to
// do on purpose.

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>

namespace {
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QByteArray kPassword = "velmora-test";

// A secret as the Secret Service carries it: session, parameters, value, content type.
struct DBusSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
} // namespace

Q_DECLARE_METATYPE(DBusSecret)

QDBusArgument &operator<<(QDBusArgument &a, const DBusSecret &s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, DBusSecret &s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}

// Stands in for the desktop's password prompter: gnome-keyring asks it to show each unlock
// prompt; it counts them and refuses each, as a user who cancels the prompt.
class RefusingPrompter : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    int prompts = 0;

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
    {
        Q_UNUSED(callback);
        ++prompts;
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply(QStringLiteral("org.gnome.keyring.Prompter.Cancelled"), QStringLiteral("cancelled")));
    }
};

// The protected storage kept in memory, with deletes that fail on demand and writes that can be
// made to take a while and then be refused.
class ScriptedStore : public SecureStore
{
public:
    QCoro::Task<ReadResult> read(QString key) override
    {
        co_return ReadResult{values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt, false};
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (slowRefusedWrites) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return false;
        }
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        if (failingDeletes > 0) {
            --failingDeletes;
            co_return false;
        }
        values.remove(key);
        co_return true;
    }
    QHash<QString, QString> values;
    int failingDeletes = 0;
    bool slowRefusedWrites = false;
};

class TestKeyringRefusals : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    RefusingPrompter m_prompter;
    QString m_service;
    std::unique_ptr<KeychainSecureStore> m_secure;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SharedPreferenceHelper> m_prefs;
    QString m_path;

    static void dieWithTheTest(QProcess &p)
    {
        p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    static QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m);
    }

    static bool setLocked(bool locked)
    {
        if (locked) {
            const QDBusMessage r = call(kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                                        {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kLogin)})});
            return r.type() == QDBusMessage::ReplyMessage;
        }
        // gnome-keyring's own way to unlock with the password, without a prompt.
        const QDBusMessage session = call(kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                                          QStringLiteral("OpenSession"),
                                          {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
            return false;
        const DBusSecret secret{session.arguments().at(1).value<QDBusObjectPath>(), {}, kPassword, QStringLiteral("text/plain")};
        const QDBusMessage r = call(kSecretsPath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                    QStringLiteral("UnlockWithMasterPassword"),
                                    {QVariant::fromValue(QDBusObjectPath(kLogin)), QVariant::fromValue(secret)});
        return r.type() == QDBusMessage::ReplyMessage;
    }

    // The keyring's entries of this case's service under the key, unlocked and locked.
    int entries(const QString &key)
    {
        QMap<QString, QString> attributes{{QStringLiteral("user"), key}, {QStringLiteral("server"), m_service}};
        const QDBusMessage r = call(kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"),
                                    {QVariant::fromValue(attributes)});
        if (r.arguments().size() != 2)
            return -1;
        return int(qdbus_cast<QList<QDBusObjectPath>>(r.arguments().at(0)).size()
                   + qdbus_cast<QList<QDBusObjectPath>>(r.arguments().at(1)).size());
    }

    // A fresh facade over the same file and keyring, as at the next start.
    void restart()
    {
        m_store = std::make_unique<PreferenceStore>(m_path);
        m_prefs = std::make_unique<SharedPreferenceHelper>(m_store.get(), m_secure.get());
    }
    QJsonObject readFile() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // The sign-in writes of an account: the key and the nine profile fields.
    static QCoro::Task<> signIn(SharedPreferenceHelper *prefs, QString key, QString name)
    {
        co_await prefs->setApiKey(std::move(key));
        co_await prefs->setUsername(name);
        co_await prefs->setAvatar(QStringLiteral("https://img/") + name);
        co_await prefs->setEmail(name + QStringLiteral("@velmora.test"));
        co_await prefs->setFirstName(name);
        co_await prefs->setLastName(name);
        co_await prefs->setNickname(name);
        co_await prefs->setPhone(QStringLiteral("09120000001"));
        co_await prefs->setCity(QStringLiteral("تهران"));
        co_await prefs->setDescription(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty())
            QSKIP("needs dbus-daemon and gnome-keyring-daemon");
        qDBusRegisterMetaType<DBusSecret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();

        // A session bus of this test only: locking its keyring disturbs no other test.
        dieWithTheTest(m_bus);
        m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus")),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::sessionBus().registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), &m_prompter,
                                                             QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_dir.filePath(QString::fromLatin1(name).toLower());
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(name), folder);
        }
        m_keyring.setProcessEnvironment(env);
        dieWithTheTest(m_keyring);
        m_keyring.start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                        QStringLiteral("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted());
        m_keyring.write(kPassword);
        m_keyring.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets).value(); },
                                10000));
    }

    void init()
    {
        m_service = QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
        m_secure = std::make_unique<KeychainSecureStore>(m_service);
        m_path = m_dir.filePath(m_service + QStringLiteral(".json"));
        m_prompter.prompts = 0;
        setLocked(false); // whatever the previous case left

        restart();
    }

    void cleanupTestCase()
    {
        for (QProcess *p : {&m_keyring, &m_bus}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }

    // A locked keyring asks for its password once in a run: after the refusal every value goes
    // to the preference file, and nothing asks again.
    void lockedKeyringAsksOnce()
    {
        QCoro::waitFor(m_prefs->init());
        QCoro::waitFor(signIn(m_prefs.get(), QStringLiteral("key-a"), QStringLiteral("sara")));
        QCOMPARE(entries(QStringLiteral("apiKey")), 1);
        QVERIFY(setLocked(true));

        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prompter.prompts, 1);
        QVERIFY(!m_prefs->protectedStorageInUse());
        // What the keyring holds cannot be read this run: the account reads as signed out.
        QCOMPARE(m_prefs->getApiKey(), QString());

        QCoro::waitFor(signIn(m_prefs.get(), QStringLiteral("key-b"), QStringLiteral("reza")));
        QCoro::waitFor(m_prefs->setCity(QString()));
        QCoro::waitFor(m_prefs->clearAuthData());
        QCoro::waitFor(signIn(m_prefs.get(), QStringLiteral("key-c"), QStringLiteral("mina")));
        QCOMPARE(m_prompter.prompts, 1);
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("key-c"));
        QCOMPARE(readFile().value(QStringLiteral("apiKey")).toString(), QStringLiteral("key-c"));

        // Unlocked again: the next start uses the newest account and moves it into the keyring.
        QVERIFY(setLocked(false));
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), QStringLiteral("key-c"));
        QCOMPARE(m_prefs->getUsername(), QStringLiteral("mina"));
        QCOMPARE(QCoro::waitFor(m_secure->read(QStringLiteral("apiKey"))).value, std::optional<QString>(QStringLiteral("key-c")));
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
        QVERIFY(!readFile().contains(SharedPreferenceHelper::staleKeysKey()));
        QCOMPARE(m_prompter.prompts, 1);
    }

    // A locked keyring reports a delete as done and keeps the entry: the sign-out must still stick.
    void signOutSticksWhenTheKeyringKeepsTheKey_data()
    {
        QTest::addColumn<QString>("nextAccount"); // signed in after the sign-out, in the same run
        QTest::newRow("signed out") << QString();
        QTest::newRow("another account signs in afterwards") << QStringLiteral("key-b");
    }
    void signOutSticksWhenTheKeyringKeepsTheKey()
    {
        QFETCH(QString, nextAccount);
        QCoro::waitFor(m_prefs->init());
        QCoro::waitFor(signIn(m_prefs.get(), QStringLiteral("key-a"), QStringLiteral("sara")));
        QVERIFY(setLocked(true));

        QCoro::waitFor(m_prefs->clearAuthData());
        QCOMPARE(m_prefs->getApiKey(), QString());
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
        QCOMPARE(entries(QStringLiteral("apiKey")), 1); // the keyring kept it
        QVERIFY(readFile().value(SharedPreferenceHelper::staleKeysKey()).toString().contains(QStringLiteral("apiKey")));
        if (!nextAccount.isEmpty())
            QCoro::waitFor(signIn(m_prefs.get(), nextAccount, QStringLiteral("reza")));

        // Next start, keyring still locked: the kept key is not read, and nothing asks.
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), nextAccount);
        QCOMPARE(m_prompter.prompts, 0);

        // Next start with the keyring back: the kept copies are deleted, the sign-out holds.
        QVERIFY(setLocked(false));
        restart();
        QCoro::waitFor(m_prefs->init());
        QCOMPARE(m_prefs->getApiKey(), nextAccount);
        QCOMPARE(m_prefs->getUsername(), nextAccount.isEmpty() ? QString() : QStringLiteral("reza"));
        for (const QString &key : SharedPreferenceHelper::protectedKeys())
            QCOMPARE(entries(key), nextAccount.isEmpty() ? 0 : 1);
        QVERIFY(!readFile().contains(SharedPreferenceHelper::staleKeysKey()));
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
    }

    // A delete that fails during a sign-out is tried once more; one that keeps failing leaves the
    // key listed as stale, and the next start deletes it and reads nothing.
    void signOutRetriesAFailedDelete_data()
    {
        QTest::addColumn<int>("failingDeletes");
        QTest::addColumn<bool>("stale");
        QTest::newRow("fails once") << 1 << false;
        QTest::newRow("keeps failing") << 1000 << true;
    }
    void signOutRetriesAFailedDelete()
    {
        QFETCH(int, failingDeletes);
        QFETCH(bool, stale);
        ScriptedStore secure;
        PreferenceStore store(m_path);
        {
            SharedPreferenceHelper prefs(&store, &secure);
            QCoro::waitFor(prefs.init());
            QCoro::waitFor(signIn(&prefs, QStringLiteral("key-a"), QStringLiteral("sara")));
            secure.failingDeletes = failingDeletes;
            QCoro::waitFor(prefs.clearAuthData());
            QCOMPARE(prefs.getApiKey(), QString());
            QCOMPARE(secure.values.contains(QStringLiteral("apiKey")), stale);
            QCOMPARE(readFile().contains(SharedPreferenceHelper::staleKeysKey()), stale);
        }
        secure.failingDeletes = 0;
        SharedPreferenceHelper next(&store, &secure);
        QCoro::waitFor(next.init());
        QCOMPARE(next.getApiKey(), QString());
        QVERIFY(secure.values.isEmpty());
        QVERIFY(!readFile().contains(SharedPreferenceHelper::staleKeysKey()));
    }

    // A setter still waiting on the protected storage when the user signs out (a profile refresh
    // under way) must not put its value into the preference file once the storage refuses it.
    void setterUnderWayDuringASignOutLeavesNothing()
    {
        ScriptedStore secure;
        PreferenceStore store(m_path);
        SharedPreferenceHelper prefs(&store, &secure);
        QCoro::waitFor(prefs.init());
        secure.slowRefusedWrites = true;
        auto pending = prefs.setApiKey(QStringLiteral("key-a"));
        QCoro::waitFor(prefs.clearAuthData());
        QCoro::waitFor(std::move(pending));
        QCOMPARE(prefs.getApiKey(), QString());
        QVERIFY(!readFile().contains(QStringLiteral("apiKey")));
        SharedPreferenceHelper next(&store, &secure);
        QCoro::waitFor(next.init());
        QCOMPARE(next.getApiKey(), QString());
    }
};

QTEST_GUILESS_MAIN(TestKeyringRefusals)
#include "tst_keyring_refusals.moc"
