// AppUpdateHelper on loopback servers: the download into the user's private updates folder with
// and without a size, progress steps, failures, cancellation, addresses that are not web addresses,
// a reset followed at once by a new download, the file-name rule; the installer check with keys and
// signatures made by the openssl tool, and the launch that only a verified file reaches.

#include "fixture_server.h"
#include "net/http_types.h"
#include "platform/installer_verifier.h"
#include "platform/update_files.h"
#include "utils/app_update_helper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include <unistd.h>

namespace {

using Kind = AppUpdateHelper::DownloadResult::Kind;

// Fills size bytes from a fixed formula, so the same size gives the same content on every run. 131
// * i alone would repeat every 256 bytes; adding i / 7 shifts each later stretch of 256 by 36 or
// 37, so a lost or doubled piece shows in a comparison. Examples: i = 1 gives 131, i = 2 gives 262
// & 0xff = 6, i = 7 gives 918 & 0xff = 150.
QByteArray pattern(qsizetype size)
{
    // The buffer may start uninitialized because the loop below writes every byte of it.
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return data;
}

// Answers every request with a body and no Content-Length (the body ends with the connection),
// or, with stall set, with a large Content-Length and only the first part of the body.
class StreamServer : public QObject
{
public:
    // Read when a request arrives, not when the server starts, so a test may still set it after
    // start() as long as no download is running yet.
    QByteArray body;
    bool stall = false;
    QList<QTcpSocket *> open;

    // No port is given, so the system picks a free one. url() reads that port and is therefore
    // useful only after start() has succeeded.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

    // Wires up the whole server: each connection gets its own request buffer on the heap, is
    // answered once its request headers are complete, and frees buffer and socket when it
    // disconnects. The handlers run in the event loop of the test's thread, so nothing is answered
    // while that thread blocks without one.
    explicit StreamServer(QByteArray content = {}, bool stalls = false) : body(std::move(content)), stall(stalls)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer]() {
                    buffer->append(s->readAll());
                    // A request can arrive in pieces; the blank line marks the end of its headers,
                    // and until then the handler just collects.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // Looks at the request line only. The blank after ".sig" ties the match to the
                    // end of the address, as in "GET /latest.sig HTTP/1.1". The signature request
                    // thus gets a 404 in both modes, even when the installer itself stalls.
                    if (buffer->startsWith("GET ") && buffer->left(buffer->indexOf("\r\n")).contains(".sig ")) {
                        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                    } else if (stall) {
                        // Announces ten times what is sent: a body of 614400 bytes is promised as
                        // 6144000. The client keeps waiting for the rest, so the transfer can end
                        // only from the client's side.
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() * 10) + "\r\n\r\n");
                        s->write(body);
                        open.append(s);
                    } else {
                        // Without a Content-Length the client learns the end of the body from the
                        // closed connection, and it cannot know a total while receiving.
                        s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                        s->write(body);
                        // Closes only after the written bytes have gone out, so the body is not
                        // cut short.
                        s->disconnectFromHost();
                    }
                });
                // The only place where the buffer is freed. The socket is the sender of this
                // signal and so is deleted later, from the event loop, not inside its own handler.
                connect(s, &QTcpSocket::disconnected, s, [s, buffer]() {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }

private:
    // Sockets from nextPendingConnection() are children of this server, so those still open are
    // destroyed with it.
    QTcpServer m_server;
};

// Records the progress calls of a download in order, as pairs of received bytes and total, for
// checks after it has ended.
struct Progress
{
    QList<QPair<qint64, qint64>> calls;
    // The returned function holds a pointer to this object, which must stay in place until the
    // download has ended. The tests keep it as a local variable next to a blocking download().
    AppUpdateHelper::ProgressCallback callback()
    {
        return [this](qint64 r, qint64 t) { calls.append({r, t}); };
    }
};

// Turns the coroutine into a plain call. waitFor() runs an event loop until the result is there,
// which is what lets a StreamServer on the same thread answer meanwhile. A null token means a
// download that nobody cancels.
AppUpdateHelper::DownloadResult download(QPointer<CancelToken> token, AppUpdateHelper::ProgressCallback cb, QString url)
{
    return QCoro::waitFor(AppUpdateHelper::downloadUpdate(std::move(token), std::move(cb), std::move(url)));
}

// A file that cannot be opened reads as empty, just like an empty file, so comparisons with it
// prove something only for content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content, so a shorter text leaves no tail of the old one. A partial write
// counts as a failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The user "nobody" stands for another local user; only root can hand a folder to it.
constexpr uid_t kOtherUser = 65534;
bool canPlayAnotherUser()
{
    return ::geteuid() == 0;
}
// Changes owner and group together. Works only as root, so callers ask canPlayAnotherUser() first;
// the tests take a folder back with the same system call and their own ids.
bool giveToOtherUser(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Runs the tool and waits without a time limit. True only for a normal end with exit code 0; a
// tool that is not installed, crashes or reports an error gives false.
bool openssl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A new Ed25519 key pair: the private key file and the raw public key in Base64.
QString makeKey(const QString &dir, const QString &name, QString *privatePath)
{
    *privatePath = QDir(dir).filePath(name + QStringLiteral(".pem"));
    // The public key goes through a DER file because its raw bytes can be cut out of that form
    // directly.
    const QString der = QDir(dir).filePath(name + QStringLiteral(".der"));
    if (!openssl({"genpkey", "-algorithm", "ed25519", "-out", *privatePath}))
        return {};
    // An empty result stands for any failed step; initTestCase() checks for it once, so the later
    // tests can rely on both key pairs.
    if (!openssl({"pkey", "-in", *privatePath, "-pubout", "-outform", "DER", "-out", der}))
        return {};
    // The DER form of an Ed25519 public key is 44 bytes, a fixed 12-byte header and then the key,
    // so the last 32 bytes are the key itself. In Base64 they become 44 characters.
    return QString::fromLatin1(readFile(der).right(32).toBase64());
}

// Writes the detached signature to the place where the verifier looks for it. It covers the
// content the file has at this moment, so the installer must be written first; tests that change
// it afterwards do so to break the match. The -rawin option hands the file itself to Ed25519, not
// a digest of it.
bool sign(const QString &privatePath, const QString &file)
{
    return openssl({"pkeyutl", "-sign", "-rawin", "-inkey", privatePath, "-in", file, "-out",
                    Ed25519InstallerVerifier::signaturePath(file)});
}

} // namespace

// Drives AppUpdateHelper from the address to the started installer, against servers in this
// process and real files. All tests share one updates folder and one fixture server:
// initTestCase() moves the folder into a temporary place before anything touches it, and init()
// empties it before each test and each data row. A test that installs a fallback answer removes it
// again, and one that gives a folder to another user takes it back, since the following tests need
// both.
class TestAppUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Kept apart from m_tmp, so that no clean-up of the updates folder or test of folder rights
    // can touch the keys.
    QTemporaryDir m_keys;
    FixtureServer m_fixture;
    // The private members hold paths of key files, as the openssl tool wants them; the public ones
    // hold the key text itself, as the verifier wants it.
    QString m_privateKey;
    QString m_publicKey;
    // A second valid pair. Its signatures are well formed but do not belong to m_publicKey, which
    // separates a wrong key from a damaged signature.
    QString m_otherPrivateKey;
    QString m_otherPublicKey;

    QString tmpDir() const { return QDir(m_tmp.path()).filePath("tmp"); }

    // Names in the updates folder, sorted, so a test can compare the exact list. Subfolders count
    // too, hidden entries do not. A folder that does not exist gives an empty list, the same as an
    // empty folder.
    QStringList folderEntries() const
    {
        return QDir(AppUpdateHelper::updatesDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    // Runs once before all tests; if a check here fails, Qt Test runs none of them. That matters
    // because init() deletes the updates folder, which must by then be the one inside m_tmp.
    void initTestCase()
    {
        // The user's cache and temporary folders are folders of this test alone.
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir().mkpath(tmpDir()));
        // Both variables must be set before the first use of the helper. The folders in m_tmp and
        // m_keys were created with the test object, so they are not affected, while temporary
        // folders made later land inside tmpDir().
        qputenv("TMPDIR", QFile::encodeName(tmpDir()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(m_tmp.path()).filePath("cache")));
        // Proves that the redirection took effect. Without this check the clean-up before each
        // test could delete the updates folder of the person running it.
        QCOMPARE(AppUpdateHelper::updatesDir(), QDir(m_tmp.path()).filePath("cache/velmora/velmora_updates"));
        QVERIFY(m_fixture.start());
        m_publicKey = makeKey(m_keys.path(), "release", &m_privateKey);
        m_otherPublicKey = makeKey(m_keys.path(), "other", &m_otherPrivateKey);
        QVERIFY(!m_publicKey.isEmpty() && !m_otherPublicKey.isEmpty());
    }

    // Qt Test calls this before every test function and every data row, so each one starts without
    // an updates folder and must create it if it writes there directly.
    void init() { AppUpdateHelper::cleanupLeftoverUpdates(); }

    void fileNameRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("name with extension") << "http://h/dl/velmora-setup-101.exe" << "velmora-setup-101.exe";
        QTest::newRow("query does not matter") << "http://h/dl/setup.exe?token=abc&x=1" << "setup.exe";
        // The name is decoded before use: %20 becomes a blank and %2B a plus sign.
        QTest::newRow("percent-encoded name") << "http://h/dl/ver%20mora%2B.exe" << "ver mora+.exe";
        QTest::newRow("segment without dot") << "http://h/dl/latest" << "velmora_setup.exe";
        QTest::newRow("no path") << "http://h" << "velmora_setup.exe";
        QTest::newRow("not an address") << "::: not a url" << "velmora_setup.exe";
        // Decoding gives "../../../evil.exe"; only the part after the last slash may remain. The
        // cut has to come after the decoding, since before it the address shows no slash in that
        // segment.
        QTest::newRow("encoded parent parts") << "http://h/dl/..%2F..%2F..%2Fevil.exe" << "evil.exe";
        // Backslashes separate folders on Windows, so they cut the name just as slashes do.
        QTest::newRow("encoded backslashes") << "http://h/dl/..%5C..%5Cevil.exe" << "evil.exe";
        // Decodes to "x/..", which leaves ".." after the cut. That contains a dot but names a
        // folder, so the default name is used.
        QTest::newRow("only dots after the cut") << "http://h/dl/x%2F.." << "velmora_setup.exe";
        // Decodes to "a.b/", and nothing follows the slash. The dot before it must not count as an
        // extension.
        QTest::newRow("encoded slash at the end") << "http://h/dl/a.b%2F" << "velmora_setup.exe";
        QTest::newRow("plain dot-dot") << "http://h/dl/%2E%2E" << "velmora_setup.exe";
    }
    void fileNameRule()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(AppUpdateHelper::fileNameFromUrl(url), name);
    }

    // Steps are 1024 although the texts say KB, MB and GB; KB and MB get one decimal, GB gets two.
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a KiB") << qint64(1023) << "1023 B";
        QTest::newRow("one KiB") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
        // 1023.999 then rounds to 1024.0.
        QTest::newRow("below a MiB") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("5 MiB") << qint64(5 * 1048576) << "5.0 MB";
        QTest::newRow("one GiB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("2.5 GiB") << qint64(2684354560) << "2.50 GB";
    }
    void formatBytes()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(AppUpdateHelper::formatBytes(n), text);
    }

    void downloadWithSize()
    {
        // 3145745 bytes; the odd 17 make the last piece a partial one.
        const QByteArray body = pattern(3 * 1024 * 1024 + 17);
        // Has the length of a real signature but does not match the installer. The download still
        // succeeds, because it only stores the signature; openInstallerAndExit() is what checks
        // it.
        const QByteArray signature = pattern(64);
        m_fixture.setResponse("/updates/velmora-setup-101.exe", CannedResponse{200, "application/octet-stream", body});
        m_fixture.setResponse("/updates/velmora-setup-101.exe.sig", CannedResponse{200, "application/octet-stream", signature});
        // A leftover of an earlier run is gone after the download.
        QVERIFY(QDir().mkpath(AppUpdateHelper::updatesDir()));
        QVERIFY(writeFile(QDir(AppUpdateHelper::updatesDir()).filePath("old-setup.exe"), "old"));

        Progress progress;
        // The query is in the request only. It must not end up in the saved name or in the address
        // of the signature.
        const auto r = download(nullptr, progress.callback(), m_fixture.baseUrl() + "/updates/velmora-setup-101.exe?t=1");
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.path, QDir(AppUpdateHelper::updatesDir()).filePath("velmora-setup-101.exe"));
        QCOMPARE(readFile(r.path), body);
        QCOMPARE(readFile(Ed25519InstallerVerifier::signaturePath(r.path)), signature);
        QCOMPARE(folderEntries(), QStringList({"velmora-setup-101.exe", "velmora-setup-101.exe.sig"}));

        // Percent steps: each call a new percentage, the total always the size, the last the whole.
        QVERIFY(!progress.calls.isEmpty());
        // Starts below zero so that a first call at 0 percent counts as a new step.
        int lastPercent = -1;
        for (qsizetype i = 0; i + 1 < progress.calls.size(); ++i) {
            const auto [received, total] = progress.calls[i];
            QCOMPARE(total, qint64(body.size()));
            const int percent = int(received * 100 / total);
            // The call before the last may repeat a percentage, because the final (size, size)
            // call comes on top of the steps and is checked separately below.
            QVERIFY2(percent > lastPercent || i == progress.calls.size() - 2, "a progress call without a new step");
            lastPercent = percent;
        }
        QCOMPARE(progress.calls.last(), qMakePair(qint64(body.size()), qint64(body.size())));
        // The values 0 to 100 allow 101 steps, and the closing call makes 102.
        QVERIFY(progress.calls.size() <= 102);
    }

    void downloadWithoutSize()
    {
        StreamServer server;
        QVERIFY(server.start());
        // 1355776 bytes, a little over five steps of 262144, so the last count before the end must
        // fall into step 5.
        server.body = pattern(1024 * 1024 + 300 * 1024);
        Progress progress;
        const auto r = download(nullptr, progress.callback(), server.url("/latest"));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(QFileInfo(r.path).fileName(), QStringLiteral("velmora_setup.exe"));
        QCOMPARE(readFile(r.path), server.body);
        // No signature was served: nothing but the installer is kept.
        QCOMPARE(folderEntries(), QStringList({"velmora_setup.exe"}));

        // Growing byte counts, one call per 256 KiB crossed, then (r, r).
        const qint64 n = server.body.size();
        QCOMPARE(progress.calls.last(), qMakePair(n, n));
        QList<qint64> buckets;
        for (qsizetype i = 0; i + 1 < progress.calls.size(); ++i) {
            // A total of 0 tells the receiver that the size is unknown; only the closing call
            // carries a real total.
            QCOMPARE(progress.calls[i].second, qint64(0));
            buckets.append(progress.calls[i].first / 262144);
        }
        // Strictly growing, but not by one each time: a large piece may cross several steps at
        // once and still makes one call.
        for (qsizetype i = 1; i < buckets.size(); ++i)
            QVERIFY(buckets[i] > buckets[i - 1]);
        QCOMPARE(buckets.last(), n / 262144);
    }

    // The status column also selects the setup in downloadFailures(): above 0 is the HTTP status
    // to serve, 0 drops the connection, -1 uses a closed port and -2 takes the path as the whole
    // address. A new row must fit one of these.
    void downloadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << "/missing.exe" << 404 << int(Kind::ClientError) << "دانلود با خطا مواجه شد (404)";
        QTest::newRow("server error") << "/broken.exe" << 503 << int(Kind::ClientError) << "دانلود با خطا مواجه شد (503)";
        // The message names the status of the page the redirect led to, not the 302 itself.
        QTest::newRow("redirect to a missing file") << "/moved.exe" << 302 << int(Kind::ClientError)
                                                    << "دانلود با خطا مواجه شد (404)";
        // The redirect is not followed, so its own status, 303, is what the user sees.
        QTest::newRow("redirect to a local file") << "/to-file.exe" << 303 << int(Kind::ClientError)
                                                  << "دانلود با خطا مواجه شد (303)";
        QTest::newRow("error status without a body") << "/empty-error.exe" << 410 << int(Kind::ClientError)
                                                     << "دانلود با خطا مواجه شد (410)";
        // A transport failure shows the HTTP client's own text.
        QTest::newRow("connection dropped") << "/dropped.exe" << 0 << int(Kind::ClientError) << "سرور اتصال را قطع کرد";
        QTest::newRow("connection refused") << "refused" << -1 << int(Kind::ClientError) << "اتصال به سرور برقرار نشد";
        // Only web addresses are fetched: a local file, a resource or another handler's link is
        // refused with the invalid-link text (status -2: the path is the whole address).
        const QString invalid = QStringLiteral("لینک دانلود معتبر نیست");
        const int refused = int(Kind::Refused);
        QTest::newRow("local file") << QStringLiteral("file://" VELMORA_SOURCE_DIR "/CMakeLists.txt") << -2 << refused << invalid;
        QTest::newRow("resource") << "qrc:/qt-project.org/qmldir" << -2 << refused << invalid;
        QTest::newRow("data") << "data:application/octet-stream;base64,TVo=" << -2 << refused << invalid;
        QTest::newRow("ftp") << "ftp://127.0.0.1/setup.exe" << -2 << refused << invalid;
        QTest::newRow("own scheme") << "velmora://payment.verify/setup.exe" << -2 << refused << invalid;
        QTest::newRow("no host") << "http:///setup.exe" << -2 << refused << invalid;
        QTest::newRow("no scheme") << "/updates/setup.exe" << -2 << refused << invalid;
        QTest::newRow("windows path") << "C:\\Users\\Public\\setup.exe" << -2 << refused << invalid;
    }
    void downloadFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (status == 302 || status == 303) {
            // A redirect is followed; here it leads to a 404 page, or (never followed) to a local file.
            CannedResponse redirect{status, "text/plain", ""};
            // The two redirect codes are used here only to tell the targets apart: 302 leads to
            // the missing page, 303 to a local file.
            const QByteArray target = status == 302 ? (m_fixture.baseUrl() + "/missing.exe").toUtf8()
                                                    : QByteArray("file://" VELMORA_SOURCE_DIR "/CMakeLists.txt");
            redirect.headers.append({"Location", target});
            m_fixture.setResponse(path, redirect);
        } else if (status == 0) {
            CannedResponse drop;
            drop.closeWithoutAnswer = true;
            m_fixture.setResponse(path, drop);
        } else if (status == 410) {
            m_fixture.setResponse(path, CannedResponse{status, "text/plain", ""});
        } else if (status > 0) {
            m_fixture.setResponse(path, CannedResponse{status, "text/html", "<html>error</html>"});
        }
        // Set for every row, because the redirect row ends here as well.
        m_fixture.setResponse("/missing.exe", CannedResponse{404, "text/html", "<html>404</html>"});

        QString url = status == -2 ? path : m_fixture.baseUrl() + path;
        if (status == -1) {
            // A loopback port nobody listens on.
            QTcpServer probe;
            // Listening for a moment yields a port that is free. The number must be read before
            // close(), as a closed server no longer reports it; a connection to it is then
            // refused.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(probe.serverPort());
            probe.close();
        }
        Progress progress;
        const auto r = download(nullptr, progress.callback(), url);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.message, message);
        // Some rows serve an error page with a body; its bytes must not be reported as progress.
        QVERIFY(progress.calls.isEmpty());
        // Holds both when the folder was never created and when a started file was removed again.
        QVERIFY2(folderEntries().isEmpty(), qPrintable(folderEntries().join(',')));
    }

    void cancelMidway()
    {
        // Sends 600 KiB and then stalls, so the download cannot finish by itself before the
        // cancellation takes effect.
        StreamServer server(pattern(600 * 1024), true);
        QVERIFY(server.start());
        auto *token = new CancelToken;
        Progress progress;
        // Cancels from inside the progress call, so the download has to cope with a token that
        // changes while its own code is reporting.
        AppUpdateHelper::ProgressCallback cb = [&](qint64 r, qint64 t) {
            progress.calls.append({r, t});
            token->cancel();
        };
        const auto r = download(token, cb, server.url("/velmora-setup-101.exe"));
        QCOMPARE(int(r.kind), int(Kind::Cancelled));
        // A cancellation is the user's own wish, so there is no error text to show.
        QVERIFY(r.message.isEmpty());
        QVERIFY(!progress.calls.isEmpty());
        QVERIFY(folderEntries().isEmpty());
        delete token;
    }

    void cancelledBeforeStart()
    {
        CancelToken token;
        token.cancel();
        // The fixture keeps requests of earlier tests; without this the emptiness check below
        // would see them.
        m_fixture.clearRequests();
        const auto r = download(&token, {}, m_fixture.baseUrl() + "/updates/velmora-setup-101.exe");
        QCOMPARE(int(r.kind), int(Kind::Cancelled));
        QVERIFY(m_fixture.requests().isEmpty());
    }

    void escapingNameStaysInsideTheFolder()
    {
        // Gives the same answer whatever the path, so the test does not depend on how the encoded
        // slashes reach the server.
        m_fixture.setFallback([](const RecordedRequest &) { return CannedResponse{200, "application/octet-stream", "MZ-installer"}; });
        const auto r = download(nullptr, {}, m_fixture.baseUrl() + "/dl/..%2F..%2Fescaped-setup.exe");
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(QFileInfo(r.path).absolutePath(), QDir(AppUpdateHelper::updatesDir()).absolutePath());
        QCOMPARE(QFileInfo(r.path).fileName(), QStringLiteral("escaped-setup.exe"));
        // The folder one level above the updates folder. The two parent steps in the address would
        // lead one level higher still, so both places are checked.
        const QDir cache = QFileInfo(AppUpdateHelper::updatesDir()).absoluteDir();
        QVERIFY(!QFile::exists(cache.filePath("escaped-setup.exe")));
        QVERIFY(!QFile::exists(QFileInfo(cache.path()).absoluteDir().filePath("escaped-setup.exe")));
        m_fixture.setFallback({});
    }

    void cleanupRemovesEverything()
    {
        const QDir dir(AppUpdateHelper::updatesDir());
        QVERIFY(QDir().mkpath(dir.filePath("nested/deeper")));
        QVERIFY(writeFile(dir.filePath("nested/deeper/setup.exe"), "x"));
        AppUpdateHelper::cleanupLeftoverUpdates();
        QVERIFY(!dir.exists());
        AppUpdateHelper::cleanupLeftoverUpdates(); // nothing there: no failure
        QVERIFY(!dir.exists());
    }

    // A link or a loose folder where the updates folder belongs must never make the application
    // delete outside its folder or run a file someone else could swap.
    void foreignFolderShapes()
    {
        const QString updates = AppUpdateHelper::updatesDir();
        // The parent must exist before a link can be created in it, because init() may have run
        // before any download made it.
        QVERIFY(QDir().mkpath(QFileInfo(updates).absolutePath()));
        QTemporaryDir victim;
        QVERIFY(writeFile(QDir(victim.path()).filePath("document.txt"), "keep me"));
        QVERIFY(QFile::link(victim.path(), updates));

        // A link in the folder's place is removed as a link; its target is not entered.
        AppUpdateHelper::cleanupLeftoverUpdates();
        // Both questions are needed: exists() follows links and also says no for a link whose
        // target is gone, so isSymLink() has to rule out the link itself.
        QVERIFY(!QFileInfo(updates).isSymLink() && !QFileInfo::exists(updates));
        QCOMPARE(readFile(QDir(victim.path()).filePath("document.txt")), QByteArray("keep me"));

        // The same link when a download starts: the download goes into a fresh private folder.
        QVERIFY(QFile::link(victim.path(), updates));
        m_fixture.setFallback([](const RecordedRequest &) { return CannedResponse{200, "application/octet-stream", "MZ-installer"}; });
        auto r = download(nullptr, {}, m_fixture.baseUrl() + "/dl/setup.exe");
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(!QFileInfo(updates).isSymLink());
        QCOMPARE(readFile(QDir(victim.path()).filePath("document.txt")), QByteArray("keep me"));
        QVERIFY(!QFile::exists(QDir(victim.path()).filePath("setup.exe")));

        // Folders others may enter (the updates folder and the cache folder holding it) are closed
        // to them before anything is saved in them.
        AppUpdateHelper::cleanupLeftoverUpdates();
        const QString cache = QFileInfo(updates).absolutePath();
        QVERIFY(QDir().mkpath(updates));
        // In Qt's permission flags each hex digit is one class (owner, user, group, others), so
        // 0x7777 opens the folder to everybody.
        QVERIFY(QFile::setPermissions(updates, QFileDevice::Permissions(0x7777)));
        QVERIFY(QFile::setPermissions(cache, QFileDevice::Permissions(0x7777)));
        QString reason;
        QVERIFY2(update_files::prepareUpdatesFolder(&reason), qPrintable(reason));
        // Removing the owner and user flags leaves those of group and others, and none of them may
        // remain.
        for (const QString &folder : {updates, cache})
            QCOMPARE(QFileInfo(folder).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::Permissions());

        // A plain file in the folder's place is not a folder.
        AppUpdateHelper::cleanupLeftoverUpdates();
        QVERIFY(writeFile(updates, "not a folder"));
        QVERIFY(!update_files::prepareUpdatesFolder(&reason));
        QVERIFY(!reason.isEmpty());
        // The clean-up also removes a plain file in the folder's place; otherwise it would block
        // every later download.
        AppUpdateHelper::cleanupLeftoverUpdates();
        QVERIFY(!QFileInfo::exists(updates));
        m_fixture.setFallback({});
    }

    // Another local user who takes "velmora_updates" in the shared temporary folder first changes
    // nothing: the updates folder is not there. What is found in the user's own cache but belongs
    // to someone else is never used or deleted.
    void otherUsersFolders()
    {
        if (!canPlayAnotherUser())
            QSKIP("only root can give a folder to another user");
        const QString squatted = QDir(tmpDir()).filePath("velmora_updates");
        QVERIFY(QDir().mkpath(squatted));
        QVERIFY(giveToOtherUser(squatted));
        // Others may read and enter the folder but not write, as an ordinary folder of that user
        // would look.
        QVERIFY(QFile::setPermissions(squatted, QFileDevice::Permissions(0x7755)));
        const QByteArray body = pattern(70 * 1024);
        m_fixture.setResponse("/updates/velmora-setup-102.exe", CannedResponse{200, "application/octet-stream", body});
        auto r = download(nullptr, {}, m_fixture.baseUrl() + "/updates/velmora-setup-102.exe");
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(readFile(r.path), body);
        QVERIFY(!r.path.startsWith(tmpDir()));
        QVERIFY(QDir(squatted).isEmpty());

        // The updates folder of another user: refused, and what is in it stays.
        const QString updates = AppUpdateHelper::updatesDir();
        AppUpdateHelper::cleanupLeftoverUpdates();
        QVERIFY(QDir().mkpath(updates));
        // Written before the folder changes hands, so that there is something in it that a wrong
        // clean-up would delete.
        QVERIFY(writeFile(QDir(updates).filePath("theirs.exe"), "theirs"));
        QVERIFY(giveToOtherUser(updates));
        r = download(nullptr, {}, m_fixture.baseUrl() + "/updates/velmora-setup-102.exe");
        QCOMPARE(int(r.kind), int(Kind::OtherError));
        QCOMPARE(r.message, AppUpdateHelper::downloadFailedMessage());
        QCOMPARE(QDir(updates).entryList(QDir::Files), QStringList{"theirs.exe"});
        QCOMPARE(readFile(QDir(updates).filePath("theirs.exe")), QByteArray("theirs"));
        // Taken back because the clean-up leaves folders of other users alone; without this it
        // would not remove the folder for the next step.
        QVERIFY(::chown(QFile::encodeName(updates).constData(), ::geteuid(), ::getegid()) == 0);

        // The cache folder holding it of another user: refused, nothing saved there.
        const QString cache = QFileInfo(updates).absolutePath();
        // The order matters: the updates folder goes while the cache folder is still the user's
        // own, so the next refusal can come only from the cache folder.
        AppUpdateHelper::cleanupLeftoverUpdates();
        QVERIFY(giveToOtherUser(cache));
        r = download(nullptr, {}, m_fixture.baseUrl() + "/updates/velmora-setup-102.exe");
        QCOMPARE(int(r.kind), int(Kind::OtherError));
        QVERIFY(!QFile::exists(QDir(updates).filePath("velmora-setup-102.exe")));
        // Every later test needs this folder, so it must belong to the running user again.
        QVERIFY(::chown(QFile::encodeName(cache).constData(), ::geteuid(), ::getegid()) == 0);
        AppUpdateHelper::cleanupLeftoverUpdates();
        // The clean-up covers only the updates folder, so this one is removed by hand.
        QDir(squatted).removeRecursively();
    }

    // A reset (cancel and clean up) followed at once by a new download of the same file name: the
    // first download's clean-up, which runs after the second has created its file, leaves that
    // file alone.
    void resetThenNewDownloadKeepsTheNewFile()
    {
        StreamServer slow(pattern(64 * 1024), true);
        QVERIFY(slow.start());
        auto *firstToken = new CancelToken;
        bool firstBytes = false;
        // Not waited for here: the task runs on in the event loop while the test goes ahead. The
        // token, the flag and the server must therefore live until the waitFor() on it below.
        auto first = AppUpdateHelper::downloadUpdate(firstToken, [&](qint64, qint64) { firstBytes = true; },
                                                     slow.url("/velmora-setup-101.exe"));
        // Processes events until the first bytes are reported, so the reset meets a download that
        // has already begun to receive.
        QTRY_VERIFY(firstBytes);

        firstToken->cancel();
        AppUpdateHelper::cleanupLeftoverUpdates();
        // Both bodies start with the same bytes, so the length tells them apart: 307211 for the
        // second against 65536 for the first.
        const QByteArray body = pattern(300 * 1024 + 11);
        m_fixture.setResponse("/second/velmora-setup-101.exe", CannedResponse{200, "application/octet-stream", body});
        // The event loop inside this call also lets the cancelled first download resume and clean
        // up, which creates the overlap under test.
        const auto second = download(nullptr, {}, m_fixture.baseUrl() + "/second/velmora-setup-101.exe");
        const auto firstResult = QCoro::waitFor(first);

        QCOMPARE(int(firstResult.kind), int(Kind::Cancelled));
        QVERIFY2(second.ok(), qPrintable(second.message));
        QVERIFY2(QFile::exists(second.path), "the first download's clean-up deleted the second's installer");
        QCOMPARE(readFile(second.path), body);
        // Only now, since the first download could still look at its token until its result was
        // collected.
        delete firstToken;
    }

    // The real start: a verified script saved without the execute bit runs detached.
    void verifiedInstallerReallyStarts()
    {
        const QDir dir(AppUpdateHelper::updatesDir());
        QVERIFY(update_files::prepareUpdatesFolder());
        // Lies outside the updates folder, so it is independent of what happens to the installer.
        const QString marker = QDir(m_tmp.path()).filePath("installer-ran");
        const QString path = dir.filePath("velmora-setup-101.run");
        QVERIFY(writeFile(path, "#!/bin/sh\necho ran > '" + QFile::encodeName(marker) + "'\n"));
        // Confirms the starting point: the file is not executable yet, so the launch has to add
        // that right itself.
        QVERIFY(!(QFileInfo(path).permissions() & QFileDevice::ExeOwner));
        QVERIFY(sign(m_privateKey, path));

        QList<int> exits;
        // The start is the real one, but the exit only records its code; a real exit would end the
        // test program.
        const AppUpdateHelper::Launcher launcher{[](const QString &p) { return update_files::startInstallerDetached(p); },
                                                 [&](int code) { exits.append(code); }};
        QCOMPARE(AppUpdateHelper::openInstallerAndExit(path, Ed25519InstallerVerifier(m_publicKey), launcher), QString());
        QCOMPARE(exits, QList<int>{0});
        // The script runs detached and may finish after the call has returned, so its result is
        // polled. Comparing the content also passes over the moment when the file exists but is
        // still empty.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("ran\n"), 10000);

        // A file that cannot be executed is reported, and the application does not end.
        exits.clear();
        const QString broken = dir.filePath("broken-setup.run");
        // The content begins with the bytes 0 and 131, so it is neither a script nor a program. It
        // is correctly signed, so the failure must come from the start and not from the check.
        QVERIFY(writeFile(broken, pattern(4096)));
        QVERIFY(sign(m_privateKey, broken));
        QCOMPARE(AppUpdateHelper::openInstallerAndExit(broken, Ed25519InstallerVerifier(m_publicKey), launcher),
                 QStringLiteral("اجرای فایل نصب ممکن نشد"));
        QVERIFY(exits.isEmpty());
    }

    // The detached Ed25519 check and what openInstallerAndExit does with its answer.
    void installerCheck_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("good signature") << "" << true;
        QTest::newRow("one byte of the installer changed") << "flip-byte" << false;
        QTest::newRow("installer truncated") << "truncate-file" << false;
        QTest::newRow("installer extended") << "append-file" << false;
        QTest::newRow("signed with another key") << "other-key" << false;
        QTest::newRow("signature truncated") << "truncate-sig" << false;
        QTest::newRow("signature with a trailing byte") << "append-sig" << false;
        QTest::newRow("no signature") << "no-sig" << false;
        QTest::newRow("key setting not a key") << "bad-key" << false;
    }
    void installerCheck()
    {
        QFETCH(QString, tamper);
        QFETCH(bool, verifies);

        const QDir dir(AppUpdateHelper::updatesDir());
        QVERIFY(QDir().mkpath(dir.path()));
        const QString path = dir.filePath("velmora-setup-101.exe");
        const QByteArray installer = pattern(200 * 1024 + 3);
        QVERIFY(writeFile(path, installer));
        QVERIFY(sign(tamper == "other-key" ? m_otherPrivateKey : m_privateKey, path));
        const QString sigPath = Ed25519InstallerVerifier::signaturePath(path);
        // An Ed25519 signature is always 64 bytes; the two cases that change its length build on
        // that.
        QCOMPARE(QFileInfo(sigPath).size(), qint64(64));

        QString publicKey = m_publicKey;
        if (tamper == "flip-byte") {
            QByteArray changed = installer;
            // Flips the lowest bit of one byte in the middle, here 173 to 172; the size stays the
            // same, so only the signature can reveal it.
            changed[100000] = char(changed[100000] ^ 0x01);
            QVERIFY(writeFile(path, changed));
        } else if (tamper == "truncate-file") {
            QVERIFY(writeFile(path, installer.left(installer.size() - 1)));
        } else if (tamper == "append-file") {
            // Adds a single zero byte, so the signed content is still there unchanged as the
            // beginning of the file.
            QVERIFY(writeFile(path, installer + '\0'));
        } else if (tamper == "truncate-sig") {
            QVERIFY(writeFile(sigPath, readFile(sigPath).left(63)));
        } else if (tamper == "append-sig") {
            QVERIFY(writeFile(sigPath, readFile(sigPath) + 'x'));
        } else if (tamper == "no-sig") {
            QVERIFY(QFile::remove(sigPath));
        } else if (tamper == "bad-key") {
            // 20 Base64 characters decode to 15 bytes, too few for a key of 32.
            publicKey = m_publicKey.left(20);
        }

        const Ed25519InstallerVerifier verifier(publicKey);
        QString reason;
        QCOMPARE(verifier.verify(path, &reason), verifies);
        // A refusal must give a reason, and an acceptance must leave it empty.
        QCOMPARE(reason.isEmpty(), verifies);

        QStringList started;
        QList<int> exits;
        const AppUpdateHelper::Launcher launcher{[&](const QString &p) {
                                                     started.append(p);
                                                     return true;
                                                 },
                                                 [&](int code) { exits.append(code); }};
        // Gets the verifier and checks the file again itself; the result of the verify() call
        // above is not passed on.
        const QString failure = AppUpdateHelper::openInstallerAndExit(path, verifier, launcher);
        if (verifies) {
            QVERIFY(failure.isEmpty());
            QCOMPARE(started, QStringList{path});
            QCOMPARE(exits, QList<int>{0});
        } else {
            // After a refusal nothing starts, the application goes on running, and installer and
            // signature are both deleted so that they cannot be started later.
            QCOMPARE(failure, AppUpdateHelper::signatureInvalidMessage());
            QVERIFY(started.isEmpty());
            QVERIFY(exits.isEmpty());
            QVERIFY(!QFile::exists(path));
            QVERIFY(!QFile::exists(sigPath));
        }
    }

    // As on Windows: the release key's signature and the system's code-signature check (here a
    // stand-in) must both accept the installer.
    void allChecksMustAccept_data()
    {
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<int>("systemCheck"); // -1: none configured, 0: refuses, 1: accepts
        QTest::addColumn<bool>("verifies");
        QTest::newRow("signed, system accepts") << true << 1 << true;
        QTest::newRow("signed, system refuses") << true << 0 << false;
        QTest::newRow("not signed, system accepts") << false << 1 << false;
        // The installer is correctly signed here, yet an empty list of checks must refuse: no
        // objection is not the same as an acceptance.
        QTest::newRow("no check at all") << true << -1 << false;
    }
    void allChecksMustAccept()
    {
        QFETCH(bool, isSigned);
        QFETCH(int, systemCheck);
        QFETCH(bool, verifies);
        // Answers as told and counts how often it is asked. The counter is mutable because
        // verify() is const, and the reason is written only if the caller wants one.
        struct SystemCheck : InstallerVerifier
        {
            bool accepts = false;
            mutable int calls = 0;
            bool verify(const QString &, QString *reason) const override
            {
                ++calls;
                if (!accepts && reason)
                    *reason = QStringLiteral("system check refused");
                return accepts;
            }
        };
        const QDir dir(AppUpdateHelper::updatesDir());
        QVERIFY(QDir().mkpath(dir.path()));
        const QString path = dir.filePath("velmora-setup-103.exe");
        QVERIFY(writeFile(path, pattern(4096)));
        if (isSigned)
            QVERIFY(sign(m_privateKey, path));

        std::vector<std::unique_ptr<InstallerVerifier>> checks;
        auto system = std::make_unique<SystemCheck>();
        system->accepts = systemCheck == 1;
        // Taken before the pointer is moved into the list. It stays valid because the object then
        // belongs to the combined verifier, which lives until the end of the test.
        const SystemCheck *systemView = system.get();
        if (systemCheck >= 0) {
            // The key check comes first, so an unsigned file is refused before the system check is
            // asked; the call count at the end relies on this order.
            checks.push_back(std::make_unique<Ed25519InstallerVerifier>(m_publicKey));
            checks.push_back(std::move(system));
        }
        const AllInstallerVerifiers all(std::move(checks));
        QString reason;
        QCOMPARE(all.verify(path, &reason), verifies);
        QCOMPARE(reason.isEmpty(), verifies);
        // The reason must come from the check that refused, not from the one before it that
        // accepted.
        if (systemCheck == 0)
            QCOMPARE(reason, QStringLiteral("system check refused"));
        if (!isSigned)
            QCOMPARE(systemView->calls, 0); // the first refusal decides
    }

    void missingInstallerIsNotStarted()
    {
        const Ed25519InstallerVerifier verifier(m_publicKey);
        bool started = false;
        // Sets the flag and returns true in one step, so a start by mistake would look successful
        // and be noticed at the end.
        const AppUpdateHelper::Launcher launcher{[&](const QString &) { return started = true; }, [](int) {}};
        QCOMPARE(AppUpdateHelper::openInstallerAndExit(QDir(AppUpdateHelper::updatesDir()).filePath("gone.exe"), verifier,
                                                       launcher),
                 QStringLiteral("فایل نصب پیدا نشد"));
        // An empty path gets the same answer as a file that is gone, and neither is reported as a
        // bad signature.
        QCOMPARE(AppUpdateHelper::openInstallerAndExit(QString(), verifier, launcher), QStringLiteral("فایل نصب پیدا نشد"));
        QVERIFY(!started);
    }
};

// Creates an application object without a GUI, which is enough for the event loop that sockets,
// processes and coroutines need here.
QTEST_GUILESS_MAIN(TestAppUpdate)
#include "tst_app_update.moc"
