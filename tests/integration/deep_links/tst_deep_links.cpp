// Links of the velmora scheme: which are payment verifications, when a pending one is handled and
// what it announces, the scheme registration files on Linux, and links handed from a later start
// to the running instance (two objects in this process, and a second process): in the user's
// private folder, never to another user's listener, and within a second when the running one hangs.

#include "data/local/temp_db.h"
#include "data/remote/model/app/vip_info.h"
#include "platform/single_instance.h"
#include "platform/url_scheme_registrar.h"
#include "utils/deep_link_handler.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

VipInfo vip(bool active, qint64 days)
{
    return VipInfo::fromJson(QJsonObject{{"have_vip", active}, {"days", days}, {"percentage", 50}});
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A refresh that waits until the test releases it, counting calls and overlaps.
class ControlledRefresh : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    int running = 0;
    int maxRunning = 0;
    bool result = true;
    VipInfo vipAfter;
    bool holds = false;
    bool throws = false;

    DeepLinkHandler::RefreshUserData function()
    {
        return [this]() -> QCoro::Task<bool> { return run(); };
    }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<bool> run()
    {
        ++calls;
        ++running;
        maxRunning = std::max(maxRunning, running);
        if (holds)
            co_await qCoro(this, &ControlledRefresh::released);
        --running;
        if (throws)
            throw std::runtime_error("refresh broke");
        TempDb::vipInfo().setValue(vipAfter);
        co_return result;
    }
};

// A registrar that records the executable it was asked to register.
class RecordingRegistrar : public UrlSchemeRegistrar
{
public:
    QStringList executables;
    bool registerScheme(const QString &executablePath) override
    {
        executables << executablePath;
        m_lastError = QStringLiteral("recorded only");
        return false;
    }
};

} // namespace

class TestDeepLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recognition_data();
    void recognition();
    void messages_data();
    void messages();
    void waitsForReadyAndSignIn();
    void ignoredLinksNeverRefresh();
    void oneRefreshAtATime();
    void throwingRefreshClearsProcessing();
    void initRegistersAndHandlesTheStartLink();

    void registrationFiles();
    void registrationKeepsOtherAssociations();
    void registrationQuotesThePath_data();
    void registrationQuotesThePath();
    void registrationFailures();

    void singleInstanceInProcess();
    void singleInstanceDropsBadInput();
    void singleInstanceBetweenProcesses();
    void singleInstancePrivateName_data();
    void singleInstancePrivateName();
    void singleInstanceHandOver();
    void singleInstanceIgnoresAnotherUsersListener();

private:
    DeepLinkHandler &handler() { return DeepLinkHandler::instance(); }
    QStringList m_messages;
    QMetaObject::Connection m_connection;
};

void TestDeepLinks::init()
{
    TempDb::resetForTesting();
    TempDb::isLoggedIn().setValue(false);
    handler().resetForTesting();
    handler().setSchemeRegistrar(std::make_shared<RecordingRegistrar>());
    m_messages.clear();
    m_connection = connect(&handler(), &DeepLinkHandler::message, this, [this](const QString &t) { m_messages << t; });
}

void TestDeepLinks::cleanup()
{
    disconnect(m_connection);
    handler().resetForTesting();
    TempDb::isLoggedIn().setValue(false);
}

void TestDeepLinks::recognition_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("verify");
    QTest::newRow("host payment.verify") << "velmora://payment.verify?token=t&status=success" << true;
    QTest::newRow("upper case") << "VELMORA://PAYMENT.VERIFY" << true;
    QTest::newRow("host payment, path verify") << "velmora://payment/verify?x=1" << true;
    QTest::newRow("host payment, verify deeper") << "velmora://payment/a/verify/b" << true;
    QTest::newRow("path payment.verify") << "velmora:///payment.verify" << true;
    QTest::newRow("path ending payment.verify") << "velmora://app/x/payment.verify" << true;
    QTest::newRow("path containing payment/verify") << "velmora://app/payment/verify/now" << true;
    QTest::newRow("no authority") << "velmora:payment/verify" << true;
    QTest::newRow("unencoded characters in the query") << "velmora://payment.verify?ref=a b|c&msg=ok" << true;
    QTest::newRow("cancel page") << "velmora://payment/cancel?token=t" << false;
    QTest::newRow("host payment, verify only in query") << "velmora://payment/?step=verify" << false;
    QTest::newRow("host payment, segment verifying") << "velmora://payment/verifying" << false;
    QTest::newRow("open a post") << "velmora://open/post/12" << false;
    QTest::newRow("other scheme") << "https://payment.verify/payment/verify" << false;
    QTest::newRow("file") << "file:///payment.verify" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a link") << "payment.verify" << false;
}

void TestDeepLinks::recognition()
{
    QFETCH(QString, link);
    QFETCH(bool, verify);
    QCOMPARE(DeepLinkHandler::isPaymentVerify(QUrl(link)), verify);

    // Through the handler: only a verification becomes pending.
    handler().handleLink(link);
    QCOMPARE(handler().isPaymentPending(), verify);
}

void TestDeepLinks::messages_data()
{
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<VipInfo>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("refresh failed") << false << vip(true, 30) << QStringLiteral("خطا در دریافت اطلاعات اشتراک");
    QTest::newRow("active, less than a day") << true << vip(true, 0) << QStringLiteral("اشتراک شما با موفقیت فعال شد");
    QTest::newRow("active, 12 days") << true << vip(true, 12)
                                     << QStringLiteral("اشتراک شما با موفقیت فعال شد · 12 روز باقی\u200cمانده");
    QTest::newRow("active, 1 day") << true << vip(true, 1)
                                   << QStringLiteral("اشتراک شما با موفقیت فعال شد · 1 روز باقی\u200cمانده");
    QTest::newRow("not active yet") << true << vip(false, 0)
                                    << QStringLiteral("پرداخت ثبت شد؛ وضعیت اشتراک هنوز به\u200cروز نشده است. "
                                                      "کمی بعد دوباره بررسی کنید");
}

void TestDeepLinks::messages()
{
    QFETCH(bool, refreshed);
    QFETCH(VipInfo, after);
    QFETCH(QString, message);
    ControlledRefresh refresh;
    refresh.result = refreshed;
    refresh.vipAfter = after;
    handler().setRefreshUserData(refresh.function());
    TempDb::isLoggedIn().setValue(true);
    handler().init();
    handler().markReady();
    handler().handleLink(QStringLiteral("velmora://payment.verify?token=t&status=success"));
    QCOMPARE(refresh.calls, 1);
    QCOMPARE(m_messages, QStringList{message});
    QVERIFY(!handler().isPaymentPending());
    QVERIFY(!handler().isProcessing());
}

void TestDeepLinks::waitsForReadyAndSignIn()
{
    ControlledRefresh refresh;
    refresh.vipAfter = vip(true, 5);
    handler().setRefreshUserData(refresh.function());
    handler().init();

    // Signed out and not ready: the link waits, repeated links count as one.
    handler().handleLink(QStringLiteral("velmora://payment.verify?token=a"));
    handler().handleLink(QStringLiteral("velmora://payment/verify?token=b"));
    QVERIFY(handler().isPaymentPending());
    QCOMPARE(refresh.calls, 0);

    // Ready but still signed out: nothing shown.
    handler().markReady();
    QCOMPARE(refresh.calls, 0);
    QVERIFY(m_messages.isEmpty());

    // Signing in handles it at once, once.
    TempDb::isLoggedIn().setValue(true);
    QCOMPARE(refresh.calls, 1);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(QStringLiteral("اشتراک شما با موفقیت فعال شد · 5")));

    // Signed in but the window not ready yet (a new start): waits for markReady.
    handler().resetForTesting();
    handler().setRefreshUserData(refresh.function());
    handler().init(QStringLiteral("velmora://payment.verify?token=c"));
    QVERIFY(handler().isPaymentPending());
    QCOMPARE(refresh.calls, 1);
    handler().markReady();
    QCOMPARE(refresh.calls, 2);
    QCOMPARE(m_messages.size(), 2);

    // Signing out and in again with nothing pending refreshes nothing.
    TempDb::isLoggedIn().setValue(false);
    TempDb::isLoggedIn().setValue(true);
    QCOMPARE(refresh.calls, 2);
}

void TestDeepLinks::ignoredLinksNeverRefresh()
{
    ControlledRefresh refresh;
    handler().setRefreshUserData(refresh.function());
    TempDb::isLoggedIn().setValue(true);
    handler().init(QStringLiteral("velmora://open/post/12"));
    handler().markReady();
    for (const char *link : {"velmora://payment/cancel?token=t", "velmora://auth", "https://example.com/payment.verify",
                             "velmora://payment/verify%00", "\n"})
        handler().handleLink(QString::fromLatin1(link));
    QCOMPARE(refresh.calls, 0);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!handler().isPaymentPending());
}

void TestDeepLinks::oneRefreshAtATime()
{
    ControlledRefresh refresh;
    refresh.holds = true;
    refresh.vipAfter = vip(true, 3);
    handler().setRefreshUserData(refresh.function());
    TempDb::isLoggedIn().setValue(true);
    handler().init();
    handler().markReady();

    handler().handleLink(QStringLiteral("velmora://payment.verify?token=1"));
    QVERIFY(handler().isProcessing());
    // A second link while the first refresh is awaited: pending again, no second refresh.
    handler().handleLink(QStringLiteral("velmora://payment.verify?token=2"));
    handler().markReady();
    QCOMPARE(refresh.calls, 1);
    QVERIFY(handler().isPaymentPending());

    refresh.release();
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY(!handler().isProcessing());
    // The second link is handled by the next trigger.
    QVERIFY(handler().isPaymentPending());
    handler().markReady();
    QCOMPARE(refresh.calls, 2);
    refresh.release();
    QTRY_COMPARE(m_messages.size(), 2);
    QCOMPARE(refresh.maxRunning, 1);
    QVERIFY(!handler().isPaymentPending());
}

void TestDeepLinks::throwingRefreshClearsProcessing()
{
    ControlledRefresh refresh;
    refresh.throws = true;
    handler().setRefreshUserData(refresh.function());
    TempDb::isLoggedIn().setValue(true);
    handler().init();
    handler().markReady();
    handler().handleLink(QStringLiteral("velmora://payment.verify"));
    QCOMPARE(m_messages, QStringList{DeepLinkHandler::refreshFailedMessage()});
    QVERIFY(!handler().isProcessing());

    // The handler still works afterwards.
    refresh.throws = false;
    refresh.vipAfter = vip(false, 0);
    handler().handleLink(QStringLiteral("velmora://payment.verify"));
    QCOMPARE(refresh.calls, 2);
    QCOMPARE(m_messages.last(), DeepLinkHandler::notYetUpdatedMessage());
}

void TestDeepLinks::initRegistersAndHandlesTheStartLink()
{
    auto registrar = std::make_shared<RecordingRegistrar>();
    handler().setSchemeRegistrar(registrar);
    handler().init(QStringLiteral("velmora://payment.verify"));
    handler().init(); // a second init attaches no second listener
    QCOMPARE(registrar->executables.size(), 2);
    QCOMPARE(registrar->executables.first(), QCoreApplication::applicationFilePath());

    ControlledRefresh refresh;
    handler().setRefreshUserData(refresh.function());
    handler().markReady();
    TempDb::isLoggedIn().setValue(true);
    QCOMPARE(refresh.calls, 1);
}

void TestDeepLinks::registrationFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    auto registrar = UrlSchemeRegistrar::createForPlatform();
    auto *desktop = dynamic_cast<DesktopEntryUrlSchemeRegistrar *>(registrar.get());
    QVERIFY(desktop);
    QCOMPARE(desktop->desktopEntryPath(), dir.filePath("data/applications/velmora.desktop"));
    QCOMPARE(desktop->mimeAppsPath(), dir.filePath("config/mimeapps.list"));

    // Through the handler: the running executable is registered.
    handler().setSchemeRegistrar(std::shared_ptr<UrlSchemeRegistrar>(std::move(registrar)));
    handler().init();
    const QString entry = readText(dir.filePath("data/applications/velmora.desktop"));
    QVERIFY2(entry.startsWith(QLatin1String("[Desktop Entry]\n")), qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("\nExec=\"") + QCoreApplication::applicationFilePath() + QLatin1String("\" %u\n")));
    QVERIFY(entry.contains(QLatin1String("\nMimeType=x-scheme-handler/velmora;\n")));
    QVERIFY(entry.contains(QLatin1String("\nType=Application\n")));
    const QString mime = readText(dir.filePath("config/mimeapps.list"));
    QCOMPARE(mime, QStringLiteral("[Default Applications]\nx-scheme-handler/velmora=velmora.desktop\n\n"
                                  "[Added Associations]\nx-scheme-handler/velmora=velmora.desktop;\n"));

    // The executable moved: the next start rewrites the command; the association stays single.
    DesktopEntryUrlSchemeRegistrar moved;
    QVERIFY(moved.registerScheme(QStringLiteral("/opt/Velmora 2/velmora")));
    const QString movedEntry = readText(dir.filePath("data/applications/velmora.desktop"));
    QVERIFY(movedEntry.contains(QLatin1String("\nExec=\"/opt/Velmora 2/velmora\" %u\n")));
    QVERIFY(!movedEntry.contains(QCoreApplication::applicationFilePath()));
    QCOMPARE(readText(dir.filePath("config/mimeapps.list")), mime);

    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

void TestDeepLinks::registrationKeepsOtherAssociations()
{
    QTemporaryDir dir;
    const QByteArray before = "# user's own comment\n"
                              "[Added Associations]\n"
                              "text/html=firefox.desktop;\n"
                              "\n"
                              "[Default Applications]\n"
                              "x-scheme-handler/velmora=old-velmora.desktop\n"
                              "text/plain=gedit.desktop\n"
                              "x-scheme-handler/velmora = stale.desktop\n"
                              "\n"
                              "[Removed Associations]\n"
                              "image/png=gimp.desktop;\n";
    QDir().mkpath(dir.filePath("config"));
    writeText(dir.filePath("config/mimeapps.list"), before);
    DesktopEntryUrlSchemeRegistrar registrar(dir.filePath("data"), dir.filePath("config"));
    QVERIFY2(registrar.registerScheme(QStringLiteral("/usr/bin/velmora")), qPrintable(registrar.lastError()));
    QCOMPARE(readText(dir.filePath("config/mimeapps.list")),
             QStringLiteral("# user's own comment\n"
                            "[Added Associations]\n"
                            "text/html=firefox.desktop;\n"
                            "x-scheme-handler/velmora=velmora.desktop;\n"
                            "\n"
                            "[Default Applications]\n"
                            "x-scheme-handler/velmora=velmora.desktop\n"
                            "text/plain=gedit.desktop\n"
                            "\n"
                            "[Removed Associations]\n"
                            "image/png=gimp.desktop;\n"));
    // Running again changes nothing more.
    const QString once = readText(dir.filePath("config/mimeapps.list"));
    QVERIFY(registrar.registerScheme(QStringLiteral("/usr/bin/velmora")));
    QCOMPARE(readText(dir.filePath("config/mimeapps.list")), once);
}

void TestDeepLinks::registrationQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/velmora" << "\"/usr/bin/velmora\"";
    QTest::newRow("blank") << "/home/a b/velmora" << "\"/home/a b/velmora\"";
    QTest::newRow("dollar and backquote") << "/x/$HOME`id`/v" << "\"/x/\\\\$HOME\\\\`id\\\\`/v\"";
    QTest::newRow("double quote") << "/x/a\"b/v" << "\"/x/a\\\\\"b/v\"";
    QTest::newRow("backslash") << "/x/a\\b/v" << "\"/x/a\\\\\\\\b/v\"";
    QTest::newRow("percent") << "/x/100%u/v" << "\"/x/100%%u/v\"";
}

void TestDeepLinks::registrationQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(DesktopEntryUrlSchemeRegistrar::quotedExecPath(path), exec);
}

void TestDeepLinks::registrationFailures()
{
    QTemporaryDir dir;
    // The data folder is a file: nothing can be written below it.
    writeText(dir.filePath("blocked"), "x");
    DesktopEntryUrlSchemeRegistrar blocked(dir.filePath("blocked"), dir.filePath("config"));
    QVERIFY(!blocked.registerScheme(QStringLiteral("/usr/bin/velmora")));
    QVERIFY(!blocked.lastError().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("config/mimeapps.list")));

    // A path that would break the Exec line, or a relative one, is refused before writing.
    DesktopEntryUrlSchemeRegistrar registrar(dir.filePath("data"), dir.filePath("config"));
    QVERIFY(!registrar.registerScheme(QStringLiteral("/usr/bin/velmora\nExec=/bin/sh")));
    QVERIFY(!registrar.registerScheme(QStringLiteral("velmora")));
    QVERIFY(!QFile::exists(registrar.desktopEntryPath()));

    // The handler logs a failed registration and goes on.
    handler().setSchemeRegistrar(std::make_shared<DesktopEntryUrlSchemeRegistrar>(dir.filePath("blocked"),
                                                                                  dir.filePath("config")));
    handler().init(QStringLiteral("velmora://payment.verify"));
    QVERIFY(handler().isPaymentPending());
}

void TestDeepLinks::singleInstanceInProcess()
{
    const QString name = QStringLiteral("velmora-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    SingleInstance second(name);

    // Nobody runs yet: nothing takes the links.
    QVERIFY(!QCoro::waitFor(second.forwardToRunning({QStringLiteral("velmora://payment.verify")})));

    QVERIFY(first.listen());
    QSignalSpy links(&first, &SingleInstance::linkReceived);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    const QStringList sent = {QStringLiteral("velmora://payment.verify?token=a&status=success"),
                              QStringLiteral("velmora://payment/cancel?token=b")};
    QVERIFY(QCoro::waitFor(second.forwardToRunning(sent)));
    QCOMPARE(activations.count(), 1);
    QCOMPARE(links.count(), 2);
    QCOMPARE(links.at(0).at(0).toString(), sent.at(0));
    QCOMPARE(links.at(1).at(0).toString(), sent.at(1));

    // A start without a link only asks the first to show itself.
    QVERIFY(QCoro::waitFor(second.forwardToRunning({})));
    QCOMPARE(activations.count(), 2);
    QCOMPARE(links.count(), 2);

    // Wired to the handler, a forwarded payment link is announced.
    ControlledRefresh refresh;
    refresh.vipAfter = vip(true, 30);
    handler().setRefreshUserData(refresh.function());
    TempDb::isLoggedIn().setValue(true);
    handler().init();
    handler().markReady();
    handler().listenTo(&first);
    QVERIFY(QCoro::waitFor(second.forwardToRunning(sent)));
    QCOMPARE(refresh.calls, 1);
    QCOMPARE(m_messages, QStringList{DeepLinkHandler::activatedMessage(30)});
    // Listening to another source lets the first go.
    SingleInstance other(name + QStringLiteral("-other"));
    handler().listenTo(&other);
    QVERIFY(QCoro::waitFor(second.forwardToRunning(sent)));
    QCOMPARE(refresh.calls, 1);

    // A second listener on the same name is refused and leaves the first reachable.
    SingleInstance rival(name);
    QVERIFY(!rival.listen());
    QVERIFY(QCoro::waitFor(second.forwardToRunning({})));
    QCOMPARE(activations.count(), 5); // the probe of the refused listener is no start

    QCOMPARE(SingleInstance::linksFromArguments({QStringLiteral("/usr/bin/velmora"), QStringLiteral("--flag"),
                                                 QStringLiteral("VELMORA://payment.verify"),
                                                 QStringLiteral("velmora://payment.verify?ref=a b|c"),
                                                 QStringLiteral("https://x/y")}),
             (QStringList{QStringLiteral("VELMORA://payment.verify"), QStringLiteral("velmora://payment.verify?ref=a b|c")}));
}

void TestDeepLinks::singleInstanceDropsBadInput()
{
    const QString name = QStringLiteral("velmora-test-bad-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy links(&first, &SingleInstance::linkReceived);

    const auto sendRaw = [&name](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected());
        socket.write(bytes);
        socket.flush();
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        QVERIFY(closed.wait());
    };
    // An announced length far above the limit, then a body that is no string list.
    sendRaw(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x'));
    sendRaw(QByteArray::fromHex("00000008") + QByteArray::fromHex("0000000affffffff"));
    QCOMPARE(links.count(), 0);

    // The listener still serves a proper start afterwards.
    SingleInstance second(name);
    QVERIFY(QCoro::waitFor(second.forwardToRunning({QStringLiteral("velmora://payment.verify")})));
    QCOMPARE(links.count(), 1);
}

void TestDeepLinks::singleInstanceBetweenProcesses()
{
    const QString name = QStringLiteral("velmora-test-proc-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy links(&first, &SingleInstance::linkReceived);

    QProcess second;
    second.setProgram(QCoreApplication::applicationFilePath());
    second.setArguments({QStringLiteral("--forward-to"), name, QStringLiteral("velmora://payment.verify?token=p")});
    second.start();
    QVERIFY(second.waitForStarted());
    QVERIFY(links.wait());
    QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("velmora://payment.verify?token=p"));
    QVERIFY(second.waitForFinished());
    // The second start reports that the running instance took the link, so it exits with 0.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // An instance killed while listening leaves its socket behind; the next start replaces it.
    const QString staleName = name + QStringLiteral("-stale");
    QProcess dying;
    dying.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen-as"), staleName});
    QVERIFY(dying.waitForReadyRead());
    dying.kill();
    QVERIFY(dying.waitForFinished());
    SingleInstance replacement(staleName);
    QVERIFY(replacement.listen());
    QSignalSpy replaced(&replacement, &SingleInstance::linkReceived);
    SingleInstance later(staleName);
    QVERIFY(QCoro::waitFor(later.forwardToRunning({QStringLiteral("velmora://payment.verify")})));
    QCOMPARE(replaced.count(), 1);

    // With no instance running, the second start is told so.
    first.deleteLater();
    QProcess lonely;
    lonely.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--forward-to"), name + QStringLiteral("-none"), QStringLiteral("velmora://x")});
    QVERIFY(lonely.waitForFinished());
    QCOMPARE(lonely.exitCode(), 3);
}

namespace {

// The user "nobody" stands for another local user; only root can act as it.
constexpr uid_t kOtherUser = 65534;

bool giveToOtherUser(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Mode and owner of a folder, as they are.
bool isPrivateFolderOfThisUser(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 0777) == 0700;
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// The instance's socket lives in the user's runtime folder when that is private, otherwise in the
// private cache folder; what another user owns there is never used.
void TestDeepLinks::singleInstancePrivateName_data()
{
    QTest::addColumn<QString>("runtime"); // how $XDG_RUNTIME_DIR is found
    QTest::addColumn<QString>("place");   // where the socket goes: runtime, cache or none
    QTest::addColumn<bool>("asOtherUser");
    QTest::newRow("private runtime folder") << "private" << "runtime" << false;
    QTest::newRow("runtime folder open to others") << "open" << "cache" << false;
    QTest::newRow("no runtime folder") << "unset" << "cache" << false;
    QTest::newRow("relative runtime folder") << "relative" << "cache" << false;
    QTest::newRow("runtime folder of another user") << "foreign" << "cache" << true;
    QTest::newRow("velmora folder of another user in it") << "foreign-velmora" << "cache" << true;
    QTest::newRow("every place taken by another user") << "all-foreign" << "none" << true;
}

void TestDeepLinks::singleInstancePrivateName()
{
    QFETCH(QString, runtime);
    QFETCH(QString, place);
    QFETCH(bool, asOtherUser);
    if (asOtherUser && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");

    QTemporaryDir base;
    const QString run = base.filePath(QStringLiteral("run"));
    const QString cacheHome = base.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(run));
    QVERIFY(QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QByteArray runtimeValue = QFile::encodeName(run);
    if (runtime == QLatin1String("open")) {
        QVERIFY(QFile::setPermissions(run, QFileDevice::Permissions(0x7777)));
    } else if (runtime == QLatin1String("unset")) {
        runtimeValue = QByteArray();
    } else if (runtime == QLatin1String("relative")) {
        runtimeValue = "run";
    } else if (runtime == QLatin1String("foreign")) {
        QVERIFY(giveToOtherUser(run));
    } else if (runtime.endsWith(QLatin1String("-velmora")) || runtime == QLatin1String("all-foreign")) {
        QVERIFY(QDir().mkpath(run + QStringLiteral("/velmora")));
        QVERIFY(giveToOtherUser(run + QStringLiteral("/velmora")));
    }
    if (runtime == QLatin1String("all-foreign")) {
        QVERIFY(QDir().mkpath(cacheHome + QStringLiteral("/velmora")));
        QVERIFY(giveToOtherUser(cacheHome + QStringLiteral("/velmora")));
    }
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtimeValue);
    const ScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));

    const QString name = SingleInstance::defaultServerName();
    QCOMPARE(SingleInstance::defaultServerName(), name); // the same for every start
    if (place == QLatin1String("none")) {
        QVERIFY2(name.isEmpty(), qPrintable(name));
        SingleInstance lone(name);
        QVERIFY(!lone.listen());
        return;
    }
    const QString folder = (place == QLatin1String("runtime") ? run : cacheHome) + QStringLiteral("/velmora");
    QVERIFY2(name.startsWith(folder + QStringLiteral("/instance-")), qPrintable(name));
    QVERIFY(isPrivateFolderOfThisUser(folder));

    // The name serves: one instance listens there, a later start reaches it.
    SingleInstance first(name);
    QVERIFY(first.listen());
    SingleInstance second(name);
    QVERIFY(QCoro::waitFor(second.forwardToRunning({QStringLiteral("velmora://payment.verify")})));
}

// The start-up hand-over: listen when nobody runs, forward when one does, and give up within
// its one-second budget when the running instance hangs.
void TestDeepLinks::singleInstanceHandOver()
{
    using HandOver = SingleInstance::HandOver;
    const QString name = QStringLiteral("velmora-test-hand-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QCOMPARE(QCoro::waitFor(first.handOver({})), HandOver::Listening);
    QSignalSpy links(&first, &SingleInstance::linkReceived);
    SingleInstance second(name);
    QCOMPARE(QCoro::waitFor(second.handOver({QStringLiteral("velmora://payment.verify")})), HandOver::Forwarded);
    QCOMPARE(links.count(), 1);
    QVERIFY(!second.isListening());

    // An earlier instance that hangs: its process is stopped while it listens.
    const QString hungName = name + QStringLiteral("-hung");
    QProcess hung;
    hung.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen-as"), hungName});
    QVERIFY(hung.waitForReadyRead());
    QVERIFY(::kill(static_cast<pid_t>(hung.processId()), SIGSTOP) == 0);
    SingleInstance later(hungName);
    QElapsedTimer timer;
    timer.start();
    const HandOver result = QCoro::waitFor(later.handOver({QStringLiteral("velmora://payment.verify")}));
    const qint64 waited = timer.elapsed();
    ::kill(static_cast<pid_t>(hung.processId()), SIGCONT);
    hung.kill();
    hung.waitForFinished();
    QCOMPARE(result, HandOver::Alone);
    // The budget is one second; the margin is for a loaded machine, far below the seconds a
    // hung instance used to cost.
    QVERIFY2(waited < 2500, qPrintable(QStringLiteral("the hand-over took %1 ms").arg(waited)));
}

// A listener of another user under the name (possible only in a shared place) gets no link and
// does not count as the running instance.
void TestDeepLinks::singleInstanceIgnoresAnotherUsersListener()
{
    if (::geteuid() != 0)
        QSKIP("only root can start a process as another user");
    // A folder anyone may write to, as the shared temporary folder is; the listener's program
    // is copied there so the other user can run it.
    QTemporaryDir shared;
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
    const QString program = shared.filePath(QStringLiteral("listener"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFileDevice::Permissions(0x7755)));
    const QString name = shared.filePath(QStringLiteral("instance"));

    QProcess other;
    other.setProgram(program);
    other.setArguments({QStringLiteral("--listen-as"), name});
    other.setChildProcessModifier([] {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(5);
    });
    other.start();
    QVERIFY(other.waitForReadyRead());
    QCOMPARE(other.readLine().trimmed(), QByteArray("listening"));

    SingleInstance later(name);
    QVERIFY(!QCoro::waitFor(later.forwardToRunning({QStringLiteral("velmora://payment.verify?token=secret")})));
    // Had anything been sent, the listener would have printed it by now.
    QVERIFY(!other.waitForReadyRead(300));
    QCOMPARE(other.readAllStandardOutput(), QByteArray());
    other.kill();
    other.waitForFinished();
}

// Started with "--forward-to <name> <links...>", the executable plays a later start of the
// application: it forwards the links and exits 0 when the running instance took them, 3 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--forward-to")) {
        SingleInstance instance(args.at(2));
        const bool taken = QCoro::waitFor(instance.forwardToRunning(SingleInstance::linksFromArguments(args.mid(3))));
        return taken ? 0 : 3;
    }
    if (args.size() >= 3 && args.at(1) == QLatin1String("--listen-as")) {
        // Plays a running instance (killed without closing its socket, stopped, or of another
        // user); it prints each link it takes.
        SingleInstance instance(args.at(2));
        if (!instance.listen())
            return 4;
        QObject::connect(&instance, &SingleInstance::linkReceived, &app,
                         [](const QString &link) { QTextStream(stdout) << "link " << link << Qt::endl; });
        QTextStream(stdout) << "listening" << Qt::endl;
        return app.exec();
    }
    TestDeepLinks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deep_links.moc"
