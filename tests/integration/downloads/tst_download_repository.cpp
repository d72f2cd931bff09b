// The download queue against the demo service's generated files and fault switches: whole and
// resumed downloads checked byte for byte, ignored and mismatched ranges, a file changed on the
// server (If-Range), missing lengths, error statuses, short and stalled bodies, pause, resume and
// delete during a run, the concurrency limit and its order, unique file names, the queue file
// across restarts, progress throttling and the downloads folder's fallback.

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "demo_service.h"
#include "fixture_server.h"
#include "src/download_pattern.h"
#include "repository/download_repository.h"

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Typed as qint64, like the byte counts it is compared with.
constexpr qint64 kMiB = 1024 * 1024;

// JSON text written with single quotes (moc misreads raw strings).
QByteArray quoted(const char *text)
{
    // Every apostrophe is replaced, so the text cannot hold one of its own.
    return QByteArray(text).replace('\'', '"');
}

// One repository over a throw-away queue file, downloads folder and preference file.
struct Harness
{
    // Builds the chain in order of need: the preference store, the helper over it, then the
    // repository that uses the helper. The two paths replace whatever the caller's options held,
    // so a case can set a time-out or a hook but stays inside the temporary folder.
    explicit Harness(DownloadRepository::Options options = {})
    {
        store = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs/preferences.json")));
        prefs = std::make_unique<SharedPreferenceHelper>(store.get(), nullptr);
        // The parameter hides the member of the same name, hence this->.
        this->options = std::move(options);
        this->options.queueFilePath = queuePath();
        this->options.defaultDirectory = downloads();
        // init() is left to the case, so that a case can first write a queue file for the
        // repository to find.
        open();
    }
    // Puts a new repository over the same files, as a restart would. The new one is built before
    // the old one is destroyed, so a case that needs the old one closed first calls repo.reset(),
    // as queueSurvivesARestart() does.
    void open() { repo = std::make_unique<DownloadRepository>(prefs.get(), options); }
    // Composes the path and creates nothing; a case that writes the queue file itself has to make
    // the folder first.
    QString queuePath() const { return dir.filePath(QStringLiteral("support/download_queue.json")); }
    QString downloads() const { return dir.filePath(QStringLiteral("downloads")); }

    // QCoro::waitFor() runs an event loop until the coroutine ends, so the transfer may already be
    // under way when this returns. Post id, quality and size label are fixed; cases that look at
    // such fields call repo->enqueue() themselves.
    DownloadTask enqueue(const QString &url, const QString &title = QStringLiteral("عنوان"))
    {
        return QCoro::waitFor(repo->enqueue(url, title, 7, QString(), QStringLiteral("1080p"), QStringLiteral("1 GB")));
    }
    // An unknown id gives a default task, so status and byte counts can be polled without a check.
    // To find out whether a task is gone, ask repo->task() itself.
    DownloadTask get(const QString &id) const { return repo->task(id).value_or(DownloadTask{}); }
    DownloadTaskStatus status(const QString &id) const { return get(id).status; }

    // Members are destroyed in reverse order, so the repository goes first, then the helper and
    // the store it was built on, and the folder is removed last. Keep this order when adding
    // members.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<SharedPreferenceHelper> prefs;
    DownloadRepository::Options options;
    std::unique_ptr<DownloadRepository> repo;
};

// Compares a file with the service's pattern, which can be computed for any offset, so no
// reference copy is needed. Each chunk is checked against the pattern at its own offset, which
// exposes a part that a resume repeated, skipped or shifted. The generation selects the version of
// the server's file: 0, or 1 after the change-etag switch.
bool sameAsGenerated(const QString &path, qint64 size, quint64 generation)
{
    QFile f(path);
    // The size is compared first, so a file with the right start and extra bytes behind it fails
    // too.
    if (!f.open(QIODevice::ReadOnly) || f.size() != size)
        return false;
    qint64 offset = 0;
    while (offset < size) {
        const QByteArray chunk = f.read(kMiB);
        // An empty read before the end means that reading failed. Without this check the offset
        // would stand still and the loop would not end.
        if (chunk.isEmpty() || chunk != download_pattern::bytes(offset, chunk.size(), generation))
            return false;
        offset += chunk.size();
    }
    return true;
}

} // namespace

// One demo service runs for the whole class, and the download cases put their own Harness in front
// of it. A case sets faults or a bandwidth limit through the service's control address, drives the
// repository, and then compares up to three things: the task's state, the bytes on disk and the
// service's request log. The service outlives a case, so init() resets its switches in between.
class TestDownloadRepository : public QObject
{
    Q_OBJECT

private:
    DemoService m_demo;
    QTemporaryDir m_logDir;
    // Carries the control calls and the direct requests of generatedFileServesRanges(), apart from
    // the repository's own traffic.
    QNetworkAccessManager m_control;
    // Counts on through all cases without a reset, which is what keeps the names made by fileUrl()
    // fresh.
    int m_names = 0;

    // Sends one control request and waits in a local event loop, so the service has answered
    // before the case goes on. Other events, running downloads included, are handled during the
    // wait. The result is the body alone; addFaults() searches it for an error.
    QByteArray control(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(m_demo.linkUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = m_control.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return answer;
    }
    // A rule reads path=fault, with an argument after a colon and times=1 after a comma where
    // needed. With times=1 the fault is used up by one request, so a later resume of the same path
    // meets a normal answer without any clearing.
    void addFaults(const QStringList &rules)
    {
        const QByteArray answer = control("POST", QStringLiteral("/control/faults"), {{QStringLiteral("rules"), QJsonArray::fromStringList(rules)}});
        QVERIFY2(!answer.contains("\"error\""), answer.constData());
    }
    // A fresh address each time, so switches and names of one case never meet another's.
    QString fileUrl(qint64 size, const QString &name = {})
    {
        // A name that is passed in is used as it stands. The request log grows over the whole run,
        // so a case that reads the log should pick a name no other case uses.
        const QString file = name.isEmpty() ? QStringLiteral("f%1.bin").arg(++m_names) : name;
        return QStringLiteral("http://127.0.0.1:%1/files/%2?size=%3").arg(m_demo.mediaPort).arg(file).arg(size);
    }
    // Drops the query and decodes the path, the form in which it is put into fault rules and
    // compared with the log.
    static QString pathOf(const QString &url) { return QUrl(url).path(); }
    // Adds the task, whose first answer breaks off after 1 MiB, and waits for its error.
    DownloadTask startCutShort(Harness &h, const QString &url)
    {
        // The fault has to be in place before the task is added, because the download may start at
        // once.
        addFaults({pathOf(url) + QStringLiteral("=drop-body:1048576,times=1")});
        const DownloadTask t = h.enqueue(url);
        // The QTRY macros leave a function with a plain return and cannot be used where a value is
        // returned. A time-out therefore gives a warning here, and the callers compare the status
        // again to fail the case.
        if (!QTest::qWaitFor([&] { return h.status(t.id) == DownloadTaskStatus::Error; }, 20000))
            qWarning() << "the cut-short download did not fail";
        return t;
    }
    // The request log's lines for a path, oldest first.
    QList<QJsonObject> requestsFor(const QString &path)
    {
        // The whole log is read anew at each call. A case that is interested in its latest
        // requests notes the size beforehand and skips that many, as resumeThatMustStartOver()
        // does.
        QList<QJsonObject> out;
        QFile log(m_logDir.filePath(QStringLiteral("requests.log")));
        if (!log.open(QIODevice::ReadOnly))
            return out;
        // The empty piece behind the last line break parses to an object without a path and is
        // passed over.
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("path")).toString() == path)
                out << o;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        // The option makes the service write the file that requestsFor() reads. If the service
        // does not start, its own output becomes the failure message, and Qt Test runs none of the
        // cases.
        QVERIFY2(m_demo.start({QStringLiteral("--request-log"), m_logDir.filePath(QStringLiteral("requests.log"))}), qPrintable(m_demo.log()));
    }

    // Qt Test calls this before each case and each row of a table. Without it a fault or limit
    // left by one case would reach the next; a bandwidth of 0 lifts the limit.
    void init()
    {
        control("DELETE", QStringLiteral("/control/faults"));
        control("POST", QStringLiteral("/control/bandwidth?bytes=0"));
    }

    // The service's generated file itself: its size, ranges, and If-Range by date or ETag.
    void generatedFileServesRanges()
    {
        // Runs one request to its end. The reply is already marked for deletion when it is
        // returned, and a later event loop may carry that out, so read it before the next call;
        // the ETag and date are copied for that reason.
        const auto send = [this](const QByteArray &verb, const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers) {
            QNetworkRequest request{QUrl(url)};
            for (const auto &[name, value] : headers)
                request.setRawHeader(name, value);
            // (A custom "HEAD" would wait for a body.)
            QNetworkReply *reply = verb == "HEAD" ? m_control.head(request) : m_control.get(request);
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            reply->deleteLater();
            return reply;
        };
        // Any range of the pattern is the same bytes, whatever its alignment.
        const QByteArray whole = download_pattern::bytes(0, 64, 3);
        // The lengths lie below, at and above 8 and the starts run from 0 to 19, so both ends fall
        // on and off an eight-byte border. sameAsGenerated() relies on this when it compares piece
        // by piece.
        for (int offset = 0; offset < 20; ++offset)
            for (int length : {0, 1, 7, 8, 9, 30})
                QCOMPARE(download_pattern::bytes(offset, length, 3), whole.mid(offset, length));
        // If two generations gave the same bytes, a new file joined to an old part would pass
        // unnoticed.
        QVERIFY(whole != download_pattern::bytes(0, 64, 4));

        const QString large = QStringLiteral("http://127.0.0.1:%1/files/big.bin").arg(m_demo.mediaPort);
        QNetworkReply *head = send("HEAD", large, {});
        QCOMPARE(head->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Without a size in the address the file has 1 GiB: 1024 * 1024 * 1024 = 1073741824.
        QCOMPARE(head->rawHeader("Content-Length"), QByteArray("1073741824"));
        const QByteArray etag = head->rawHeader("ETag");
        const QByteArray modified = head->rawHeader("Last-Modified");
        QVERIFY(!etag.isEmpty() && !modified.isEmpty());

        // A range without a start asks for the last bytes: 1073741824 - 10 = 1073741814, up to the
        // last index 1073741823.
        QNetworkReply *tail = send("GET", large, {{"Range", "bytes=-10"}});
        QCOMPARE(tail->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(tail->rawHeader("Content-Range"), QByteArray("bytes 1073741814-1073741823/1073741824"));
        QCOMPARE(tail->readAll(), download_pattern::bytes(1073741814, 10, 0));

        // Either validator may stand in If-Range. As long as it matches, the range is served with
        // 206.
        for (const QByteArray &validator : {etag, modified}) {
            QNetworkReply *r = send("GET", large, {{"Range", "bytes=1000-1009"}, {"If-Range", validator}});
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
            QCOMPARE(r->readAll(), download_pattern::bytes(1000, 10, 0));
        }
        const QString small = QStringLiteral("http://127.0.0.1:%1/files/small.bin?size=100").arg(m_demo.mediaPort);
        // A validator that does not match cancels the range, so the answer is 200 with all 100
        // bytes from the start.
        QNetworkReply *stale = send("GET", small, {{"Range", "bytes=10-"}, {"If-Range", "\"old\""}});
        QCOMPARE(stale->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(stale->readAll(), download_pattern::bytes(0, 100, 0));
        // The last index of 100 bytes is 99, so nothing can be served from 100 on. The 416 names
        // the real size behind the asterisk, by which a client can tell that its file is already
        // whole.
        QNetworkReply *past = send("GET", small, {{"Range", "bytes=100-"}});
        QCOMPARE(past->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 416);
        QCOMPARE(past->rawHeader("Content-Range"), QByteArray("bytes */100"));
        QNetworkReply *bad = send("GET", QStringLiteral("http://127.0.0.1:%1/files/x.bin?size=-1").arg(m_demo.mediaPort), {});
        QCOMPARE(bad->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    }

    void wholeDownloadAndItsRecord()
    {
        Harness h;
        QSignalSpy changes(h.repo.get(), &DownloadRepository::tasksChanged);
        // The 17 extra bytes keep the size off a MiB border, and the Persian name with a blank has
        // to come through the address unchanged to the disk.
        const QString url = fileUrl(3 * kMiB + 17, QStringLiteral("فیلم اول.mkv"));
        const DownloadTask t = h.enqueue(url);
        QCOMPARE(t.filePath, QDir(h.downloads()).filePath(QStringLiteral("فیلم اول.mkv")));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        const DownloadTask done = h.get(t.id);
        QCOMPARE(done.receivedBytes, 3 * kMiB + 17);
        QCOMPARE(done.totalBytes, 3 * kMiB + 17);
        QCOMPARE(done.speedBytesPerSec, 0.0);
        QVERIFY(!done.etag.isEmpty());
        QVERIFY(sameAsGenerated(done.filePath, 3 * kMiB + 17, 0));
        QVERIFY(!changes.isEmpty());
        // The signal carries the list itself, so the last one sent must already show the finished
        // state; a listener that does not ask again would otherwise stay behind.
        QCOMPARE(changes.last().at(0).value<QList<DownloadTask>>().at(0).status, DownloadTaskStatus::Completed);
        // The first request asked for no range.
        QVERIFY(!requestsFor(pathOf(url)).value(0).contains(QStringLiteral("range")));

        // The same address again: the finished task, nothing fetched.
        const qsizetype before = requestsFor(pathOf(url)).size();
        const DownloadTask again = h.enqueue(url);
        QCOMPARE(again.id, t.id);
        QCOMPARE(again.status, DownloadTaskStatus::Completed);
        // Leaves time for an unwanted second fetch to reach the log before the counts are
        // compared.
        QTest::qWait(300);
        QCOMPARE(requestsFor(pathOf(url)).size(), before);
    }

    // A connection dropped mid-body leaves an error that resumes with a range and If-Range.
    void resumeAfterDroppedConnection()
    {
        Harness h;
        const qint64 size = 4 * kMiB;
        const QString url = fileUrl(size);
        const DownloadTask t = startCutShort(h, url);
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Error);
        // The recorded count and the file's size must both be the 1 MiB that came before the
        // break, since the next range starts there.
        QCOMPARE(h.get(t.id).receivedBytes, kMiB);
        QCOMPARE(h.get(t.id).totalBytes, size);
        QCOMPARE(QFileInfo(t.filePath).size(), kMiB);

        // resume() returns once the task is queued again, not when the download is done, hence the
        // wait below.
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));
        // (Qt's network layer may repeat a request whose connection closed; the last one is ours.)
        const auto requests = requestsFor(pathOf(url));
        QVERIFY(requests.size() >= 2);
        QVERIFY(!requests.first().contains(QStringLiteral("range")));
        // 1048576 bytes fill the indexes 0 to 1048575, so the open range begins at 1048576.
        // If-Range carries the ETag kept from the earlier answer, so the rest is sent only if the
        // file is still the same.
        QCOMPARE(requests.last().value(QStringLiteral("range")).toString(), QStringLiteral("bytes=1048576-"));
        QCOMPARE(requests.last().value(QStringLiteral("ifRange")).toString(), h.get(t.id).etag);
    }

    // Each way a resumed answer can disagree with the part on the disk starts the file over, and
    // the file ends equal to what the server has now.
    void resumeThatMustStartOver_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("generation"); // the server's file after the switch
        QTest::addColumn<bool>("askedAgain"); // a second request without a range
        // A 200 brings the whole body, so this same answer can be written from byte 0 and no
        // second request is needed.
        QTest::newRow("range ignored (200)") << "ignore-range,times=1" << 0 << false;
        // The switch moves the server's file to generation 1. The old ETag no longer matches, the
        // new file arrives whole with a 200, and the new pattern is expected on disk.
        QTest::newRow("file changed (If-Range fails)") << "change-etag,times=1" << 1 << false;
        // A body that starts at another offset than the one asked for cannot be joined to the
        // part. It has to be dropped, and the file is asked for again without a range.
        QTest::newRow("Content-Range starts elsewhere") << "shift-range:100,times=1" << 0 << true;
        // The part is shorter than the server's file, so this 416 must not count as "already
        // complete", as it does in completeFileAnswered416().
        QTest::newRow("416 for a part") << "range-416,times=1" << 0 << true;
    }

    void resumeThatMustStartOver()
    {
        QFETCH(QString, fault);
        QFETCH(int, generation);
        QFETCH(bool, askedAgain);
        Harness h;
        const qint64 size = 3 * kMiB;
        const QString url = fileUrl(size);
        const DownloadTask t = startCutShort(h, url);
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Error);
        QCOMPARE(QFileInfo(t.filePath).size(), kMiB);

        // The log already holds the cut-short start; only the requests made after this point are
        // counted.
        const qsizetype before = requestsFor(pathOf(url)).size();
        addFaults({pathOf(url) + QLatin1Char('=') + fault});
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QCOMPARE(h.get(t.id).receivedBytes, size);
        QVERIFY(sameAsGenerated(t.filePath, size, quint64(generation)));
        const auto log = requestsFor(pathOf(url)).mid(before);
        QCOMPARE(log.size(), askedAgain ? 2 : 1);
        QCOMPARE(log.first().value(QStringLiteral("range")).toString(), QStringLiteral("bytes=1048576-"));
        // This is the tag of the file as it was before the switch, also in the row where the file
        // changes; 300000 is 3 * 1048576 in hexadecimal.
        QCOMPARE(log.first().value(QStringLiteral("ifRange")).toString(), QStringLiteral("\"f300000-g0\""));
        if (askedAgain)
            QVERIFY(!log.last().contains(QStringLiteral("range")));
    }

    // Without a length the size shows only at the end; the body's end completes the task.
    void noContentLength()
    {
        Harness h;
        QList<DownloadTask> seen;
        // Records the announced states as they pass, because the active phase is over by the time
        // the case can look.
        connect(h.repo.get(), &DownloadRepository::tasksChanged, this, [&seen](const QList<DownloadTask> &list) {
            if (!list.isEmpty())
                seen << list.first();
        });
        const qint64 size = 2 * kMiB + 5;
        const QString url = fileUrl(size);
        // The slowed body gives the run time to announce bytes while it is still active. Both
        // rules apply to the same single request.
        addFaults({pathOf(url) + QStringLiteral("=no-content-length,times=1"), pathOf(url) + QStringLiteral("=slow-body:4194304,times=1")});
        const DownloadTask t = h.enqueue(url);
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));
        // Unknown during the run, the total is filled in from the bytes received once the body has
        // ended.
        QCOMPARE(h.get(t.id).totalBytes, size);
        bool sawProgress = false;
        for (const DownloadTask &s : std::as_const(seen)) {
            if (s.status == DownloadTaskStatus::Active && s.receivedBytes > 0) {
                sawProgress = true;
                // Bytes are counted, but without a total no share can be worked out, so the
                // percentage stays at 0.
                QCOMPARE(s.progressPercent(), 0);
            }
        }
        // Without this the case would pass even if no active state with bytes had been recorded
        // and the comparison above had not run.
        QVERIFY(sawProgress);
    }

    // A body that ends (cleanly, no length) before the known total is an error, resumable.
    void shortBodyIsAnError()
    {
        Harness h;
        const qint64 size = 4 * kMiB;
        const QString url = fileUrl(size);
        const DownloadTask t = startCutShort(h, url);
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Error);
        // Without a length, a body that stops early looks like a normal end to the network layer.
        // Only the total known from the first answer reveals that 2 of the 4 MiB are still to
        // come.
        addFaults({pathOf(url) + QStringLiteral("=no-content-length,times=1"), pathOf(url) + QStringLiteral("=drop-body:1048576,times=1")});
        QCoro::waitFor(h.repo->resume(t.id));
        // The task has left its earlier error by the time resume() returns, so this waits for a
        // new one.
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Error, 20000);
        // 1 MiB from the first run and 1 MiB from the second: a failed run still adds to the part.
        QCOMPARE(h.get(t.id).receivedBytes, 2 * kMiB);
        QVERIFY(h.get(t.id).errorMessage.contains(QStringLiteral("ended")));
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));
    }

    void errorStatuses_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("503") << "http-5xx:503,times=1" << "Unexpected status 503";
        QTest::newRow("404 as 4xx") << "http-4xx:404,times=1" << "Unexpected status 404";
    }

    void errorStatuses()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Harness h;
        const QString url = fileUrl(kMiB);
        addFaults({pathOf(url) + QLatin1Char('=') + fault});
        const DownloadTask t = h.enqueue(url);
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Error, 20000);
        // A row with an empty message would leave the wording open and ask only that there is some
        // text.
        if (!message.isEmpty())
            QCOMPARE(h.get(t.id).errorMessage, message);
        QVERIFY(!h.get(t.id).errorMessage.isEmpty());
        // An error page never lands in the file.
        QVERIFY(!QFileInfo::exists(t.filePath) || QFileInfo(t.filePath).size() == 0);
        // The fault was good for one request, so the resume gets a normal answer.
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, kMiB, 0));
    }

    // A body that stops without closing fails after the receive time-out, and resumes.
    void stalledBody()
    {
        DownloadRepository::Options options;
        // Short enough to strike well within the 15 s that the case waits.
        options.receiveTimeoutMs = 1500;
        Harness h(options);
        const qint64 size = 2 * kMiB;
        const QString url = fileUrl(size);
        // After 65536 bytes the connection stays open without data, so neither a close nor a
        // network error arrives and the run can end only by the time-out.
        addFaults({pathOf(url) + QStringLiteral("=stall-body:65536,times=1")});
        const DownloadTask t = h.enqueue(url);
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Error, 15000);
        // What came before the stall is kept and counted, and the resume builds on it.
        QCOMPARE(h.get(t.id).receivedBytes, 65536);
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));
    }

    // Resuming a file that is already whole gets a 416 and completes; a longer file starts over.
    void completeFileAnswered416_data()
    {
        QTest::addColumn<qint64>("onDisk");
        QTest::newRow("whole") << qint64(kMiB);
        // The part has ten bytes more than the server's file. The 416 names a size the part does
        // not match, so the file is fetched anew and must end at exactly 1 MiB.
        QTest::newRow("longer than the server's") << qint64(kMiB + 10);
    }

    void completeFileAnswered416()
    {
        QFETCH(qint64, onDisk);
        Harness h;
        const QString url = fileUrl(kMiB);
        QVERIFY(QDir().mkpath(h.downloads()));
        const QString path = QDir(h.downloads()).filePath(QStringLiteral("whole.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written from the pattern, so the "whole" row holds the right content without any
        // transfer.
        f.write(download_pattern::bytes(0, onDisk, 0));
        f.close();
        DownloadTask t;
        t.id = QStringLiteral("1700000000000000");
        t.url = url;
        t.filePath = path;
        // Marks the file as the task's own. Without it the file would count as someone else's and
        // the task would move to a free name, as uniqueFileNames() shows.
        t.fileStarted = true;
        t.status = DownloadTaskStatus::Active;
        // Deliberately out of step with the disk, where at least 1 MiB lies. The size on disk has
        // to win: a range from 512 could be served and would bring no 416.
        t.receivedBytes = 512;
        t.totalBytes = kMiB;
        t.createdAt = QDateTime::currentDateTime();
        QVERIFY(QDir().mkpath(QFileInfo(h.queuePath()).absolutePath()));
        // Plays the queue file of an earlier run. It must be complete before init(), which reads
        // it.
        QFile queue(h.queuePath());
        QVERIFY(queue.open(QIODevice::WriteOnly));
        queue.write(download_queue::toJson({t}));
        queue.close();

        QCoro::waitFor(h.repo->init());
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Paused); // nothing starts by itself
        QCoro::waitFor(h.repo->resume(t.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(path, kMiB, 0));
        QCOMPARE(h.get(t.id).receivedBytes, kMiB);
    }

    void pauseResumeAndDeleteDuringARun()
    {
        Harness h;
        const qint64 size = 3 * kMiB;
        // At 2 MiB per second the 3 MiB take about 1.5 s, which leaves room to pause in the
        // middle.
        control("POST", QStringLiteral("/control/bandwidth?bytes=2097152"));
        const DownloadTask t = h.enqueue(fileUrl(size));
        QTRY_VERIFY_WITH_TIMEOUT(h.get(t.id).receivedBytes > 256 * 1024, 20000);
        QCoro::waitFor(h.repo->pause(t.id));
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Paused);
        // The first wait lets a last write land before the size is taken; the second one, of 400
        // ms, shows that nothing follows.
        QTest::qWait(100);
        const qint64 paused = QFileInfo(t.filePath).size();
        QTest::qWait(400);
        QCOMPARE(QFileInfo(t.filePath).size(), paused); // nothing more lands
        QCOMPARE(h.get(t.id).receivedBytes, paused);
        QCOMPARE(h.get(t.id).speedBytesPerSec, 0.0);

        // Quick pause and resume, again and again: one run at a time, one file, nothing spliced.
        QCoro::waitFor(h.repo->resume(t.id));
        // The waits are 60, 100, 140 and 180 ms, so the pauses meet the run at different stages.
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(60 + 40 * i);
            QCoro::waitFor(h.repo->pause(t.id));
            QCoro::waitFor(h.repo->resume(t.id));
            // Whether the new run has already begun depends on timing, so both states are right;
            // Paused would mean that the resume was lost.
            QVERIFY(h.status(t.id) == DownloadTaskStatus::Queued || h.status(t.id) == DownloadTaskStatus::Active);
        }
        control("POST", QStringLiteral("/control/bandwidth?bytes=0"));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 30000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));

        // Deleting a running task stops it, forgets it and removes its partial file for good.
        control("POST", QStringLiteral("/control/bandwidth?bytes=1048576"));
        const DownloadTask running = h.enqueue(fileUrl(size));
        QTRY_VERIFY_WITH_TIMEOUT(h.get(running.id).receivedBytes > 0, 20000);
        QCoro::waitFor(h.repo->deleteTask(running.id));
        QVERIFY(!h.repo->task(running.id));
        // The file may go a little after deleteTask() returns, so it is polled for. The 500 ms
        // that follow would expose a late write that creates the file again.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(running.filePath), 5000);
        QTest::qWait(500);
        QVERIFY(!QFileInfo::exists(running.filePath));
        // deleteMany: a paused and a completed task with their files, in order.
        const DownloadTask paused2 = h.enqueue(fileUrl(size));
        QTRY_VERIFY_WITH_TIMEOUT(h.get(paused2.id).receivedBytes > 0, 20000);
        QCoro::waitFor(h.repo->pause(paused2.id));
        QCoro::waitFor(h.repo->deleteMany({paused2.id, t.id}));
        // The running task was deleted before, so with these two gone the list has to be empty.
        QVERIFY(h.repo->tasks().isEmpty());
        QVERIFY(!QFileInfo::exists(paused2.filePath));
        QVERIFY(!QFileInfo::exists(t.filePath));
    }

    // With two slots, A, B and C added in that order: C and B run first, A waits; a larger
    // limit takes effect at once.
    void concurrencyLimitAndOrder()
    {
        Harness h;
        // Set before any task is added, so that no third download can slip in first.
        QCoro::waitFor(h.repo->setMaxConcurrentDownloads(2));
        // At 512 KiB per second a 1 MiB file needs at least about 2 s, so no slot falls free by
        // itself during the first checks.
        control("POST", QStringLiteral("/control/bandwidth?bytes=524288"));
        // Added one after the other without a turn of the event loop, as "download all" does.
        auto addA = h.repo->enqueue(fileUrl(kMiB, QStringLiteral("a.bin")), QStringLiteral("A"), 1, {}, {}, {});
        auto addB = h.repo->enqueue(fileUrl(kMiB, QStringLiteral("b.bin")), QStringLiteral("B"), 1, {}, {}, {});
        auto addC = h.repo->enqueue(fileUrl(kMiB, QStringLiteral("c.bin")), QStringLiteral("C"), 1, {}, {}, {});
        // A QCoro task can be moved but not copied. The three are awaited after all have been
        // started.
        const DownloadTask a = QCoro::waitFor(std::move(addA));
        const DownloadTask b = QCoro::waitFor(std::move(addB));
        const DownloadTask c = QCoro::waitFor(std::move(addC));
        // Waiting tasks are taken from the newest on, so C and B fill the two slots and A, the
        // oldest, is left over.
        QTRY_COMPARE(h.status(c.id), DownloadTaskStatus::Active);
        QCOMPARE(h.status(b.id), DownloadTaskStatus::Active);
        QCOMPARE(h.status(a.id), DownloadTaskStatus::Queued);
        QCOMPARE(h.repo->tasks().at(0).id, c.id); // newest first
        // The extra wait shows that A is held back and not merely slow to start.
        QTest::qWait(300);
        QCOMPARE(h.status(a.id), DownloadTaskStatus::Queued);
        // The limit is also saved in the preferences, so it does not end with this repository.
        QCOMPARE(h.prefs->getMaxConcurrentDownloads(), 2);

        QCoro::waitFor(h.repo->setMaxConcurrentDownloads(3));
        QTRY_COMPARE(h.status(a.id), DownloadTaskStatus::Active);
        // A lower limit stops nothing that runs.
        QCoro::waitFor(h.repo->setMaxConcurrentDownloads(1));
        // Three downloads now run under a limit of 1; the lower number can only hold back later
        // starts.
        QCOMPARE(h.status(a.id), DownloadTaskStatus::Active);
        QCOMPARE(h.status(b.id), DownloadTaskStatus::Active);
        QCOMPARE(h.prefs->getMaxConcurrentDownloads(), 1);
        // 99 lies above the allowed range and is brought down to 20.
        QCoro::waitFor(h.repo->setMaxConcurrentDownloads(99));
        QCOMPARE(h.repo->maxConcurrentDownloads(), 20);
        control("POST", QStringLiteral("/control/bandwidth?bytes=0"));
        for (const auto &t : {a, b, c}) {
            QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 30000);
            QVERIFY(sameAsGenerated(t.filePath, kMiB, 0));
        }
    }

    // Two addresses ending in one name never share a file, nor take over a file of the user's.
    void uniqueFileNames()
    {
        Harness h;
        QCoro::waitFor(h.repo->init());
        QVERIFY(QDir().mkpath(h.downloads()));
        const QString own = QDir(h.downloads()).filePath(QStringLiteral("clip.mp4"));
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
        f.close();
        const QString port = QString::number(m_demo.mediaPort);
        // All three addresses lead to the name clip.mp4, which the user's file already holds, so
        // they get the numbers 1, 2 and 3 in the order of adding. Their different sizes show
        // whether each body went to its own file.
        const DownloadTask first = h.enqueue(QStringLiteral("http://127.0.0.1:%1/files/one/clip.mp4?size=300000").arg(port));
        const DownloadTask second = h.enqueue(QStringLiteral("http://127.0.0.1:%1/files/two/clip.mp4?size=400000").arg(port));
        // A single arg() replaces the lowest marker, %1, and leaves the %2 of both %2F alone, so
        // the encoded slashes stay in the address. A second arg() would spoil them.
        const DownloadTask escaping = h.enqueue(QStringLiteral("http://127.0.0.1:%1/files/x/..%2F..%2Fclip.mp4?size=500000").arg(port));
        QCOMPARE(first.filePath, QDir(h.downloads()).filePath(QStringLiteral("clip (1).mp4")));
        QCOMPARE(second.filePath, QDir(h.downloads()).filePath(QStringLiteral("clip (2).mp4")));
        QCOMPARE(escaping.filePath, QDir(h.downloads()).filePath(QStringLiteral("clip (3).mp4")));
        for (const auto &[t, size] : {std::pair{first, 300000}, std::pair{second, 400000}, std::pair{escaping, 500000}}) {
            QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
            QVERIFY(sameAsGenerated(t.filePath, size, 0));
        }
        // Read again after all three downloads have finished, to show that none of them wrote into
        // it.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the user's own file"));
        f.close();

        // A file that appears at a queued task's path before its first byte is not the task's:
        // the task moves to a free name, and deleting the task leaves that file alone.
        control("POST", QStringLiteral("/control/bandwidth?bytes=262144"));
        // One slot and a slow blocker keep the next task queued: its path is chosen but nothing is
        // written yet, which is the moment another file can appear there. The blocker's 2 MiB at
        // 256 KiB per second last about 8 s.
        QCoro::waitFor(h.repo->setMaxConcurrentDownloads(1));
        const DownloadTask blocker = h.enqueue(fileUrl(2 * kMiB));
        QTRY_COMPARE(h.status(blocker.id), DownloadTaskStatus::Active);
        const DownloadTask later = h.enqueue(QStringLiteral("http://127.0.0.1:%1/files/later.mp4?size=1000").arg(port));
        QTest::qWait(50);
        QCOMPARE(h.status(later.id), DownloadTaskStatus::Queued);
        QFile intruder(later.filePath);
        QVERIFY(intruder.open(QIODevice::WriteOnly));
        intruder.write("someone else's");
        intruder.close();
        // Frees the only slot, so the waiting task starts now and meets the foreign file.
        QCoro::waitFor(h.repo->deleteTask(blocker.id));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(later.id), DownloadTaskStatus::Completed, 20000);
        // The local copy still holds the path chosen when the task was added, so the two can be
        // compared to show the move.
        QVERIFY(h.get(later.id).filePath != later.filePath);
        QVERIFY(sameAsGenerated(h.get(later.id).filePath, 1000, 0));
        QVERIFY(intruder.open(QIODevice::ReadOnly));
        QCOMPARE(intruder.readAll(), QByteArray("someone else's"));
    }

    // The same address again: a missing post id and poster are filled in, a failed task is
    // queued again, and nothing else changes.
    void enqueueSameAddressAgain()
    {
        Harness h;
        // Nothing listens on this port, so the task fails by itself and no fault rule is needed.
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1/film.mkv").arg(unusedLoopbackPort());
        const DownloadTask first = QCoro::waitFor(h.repo->enqueue(nowhere, QStringLiteral("فیلم"), 0, {}, QStringLiteral("720p"), {}));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(first.id), DownloadTaskStatus::Error, 20000);
        QVERIFY(!h.get(first.id).errorMessage.isEmpty());
        // Post id 0 and an empty poster count as missing and are filled in. Title and quality
        // already have values, so the new ones are ignored.
        const DownloadTask again = QCoro::waitFor(h.repo->enqueue(nowhere, QStringLiteral("other"), 12, QStringLiteral("http://p/1.jpg"), QStringLiteral("1080p"), {}));
        QCOMPARE(again.id, first.id);
        QCOMPARE(again.postId, 12);
        QCOMPARE(again.posterUrl, QStringLiteral("http://p/1.jpg"));
        QCOMPARE(again.title, QStringLiteral("فیلم"));
        QCOMPARE(again.quality, QStringLiteral("720p"));
        QCOMPARE(again.status, DownloadTaskStatus::Queued);
        QCOMPARE(h.repo->tasks().size(), 1);
        // The new attempt fails as well; waiting for that lets the next call meet a settled task.
        QTRY_COMPARE_WITH_TIMEOUT(h.status(first.id), DownloadTaskStatus::Error, 20000);
        // Both fields are filled by now, so 99 and the second poster change nothing: a value is
        // filled in once and not replaced.
        const DownloadTask third = QCoro::waitFor(h.repo->enqueue(nowhere, {}, 99, QStringLiteral("http://p/2.jpg"), {}, {}));
        QCOMPARE(third.postId, 12);
        QCOMPARE(third.posterUrl, QStringLiteral("http://p/1.jpg"));
        // Only web addresses are fetched.
        const DownloadTask local = h.enqueue(QStringLiteral("file:///etc/hostname"));
        // A file address does not make enqueue() fail; the task is listed and ends in Error with a
        // message of its own.
        QTRY_COMPARE(h.status(local.id), DownloadTaskStatus::Error);
        QCOMPARE(h.get(local.id).errorMessage, QStringLiteral("Not a web address"));
    }

    // Ids stay unique and increasing when many tasks are added at once.
    void idsUniqueAndIncreasing()
    {
        Harness h;
        QCoro::waitFor(h.repo->init());
        // Forty tasks added in quick succession can fall on the same clock reading, where an id
        // drawn from the time alone would repeat.
        for (int i = 0; i < 40; ++i) {
            const auto t = h.enqueue(QStringLiteral("http://127.0.0.1:1/none/%1.bin").arg(i));
            // Keeps downloads that cannot succeed from piling up while the rest are added.
            QCoro::waitFor(h.repo->pause(t.id));
        }
        const auto list = h.repo->tasks();
        QCOMPARE(list.size(), 40);
        // The list is newest first, so increasing ids must fall from front to back; they are
        // compared as numbers, not as text.
        for (qsizetype i = 1; i < list.size(); ++i)
            QVERIFY(list.at(i - 1).id.toLongLong() > list.at(i).id.toLongLong());
    }

    // Closing during a download leaves the task paused at the next start with its bytes, and it
    // resumes from there; the queue file is replaced whole at each write.
    void queueSurvivesARestart()
    {
        Harness h;
        const qint64 size = 3 * kMiB;
        control("POST", QStringLiteral("/control/bandwidth?bytes=1048576"));
        const QString url = fileUrl(size);
        const DownloadTask t = h.enqueue(url);
        // enqueue() has written the queue file by the time it returns, so its inode can be noted
        // here.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(h.queuePath()).constData(), &before), 0);
        QTRY_VERIFY_WITH_TIMEOUT(h.get(t.id).receivedBytes > 300 * 1024, 20000);
        // Destroys the repository in the middle of the run, as closing the program would. The
        // queue file is examined right after, so it has to be written by then.
        h.repo.reset();
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(h.queuePath()).constData(), &after), 0);
        QVERIFY(before.st_ino != after.st_ino); // written beside and renamed over, never in place
        // No temporary file may be left beside the queue after a normal close.
        QCOMPARE(QDir(QFileInfo(h.queuePath()).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("download_queue.json")});
        // Taken after the close, when no run writes to the file any more.
        const qint64 onDisk = QFileInfo(t.filePath).size();

        control("POST", QStringLiteral("/control/bandwidth?bytes=0"));
        // The new repository starts over the files left by the old one; the server's limit is
        // lifted first so that the rest arrives quickly.
        h.open();
        QCoro::waitFor(h.repo->init());
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Paused);
        // After a restart the count must equal the file's size, because the next range starts
        // there.
        QCOMPARE(h.get(t.id).receivedBytes, onDisk);
        // Leaves time for a download to start unasked, which must not happen.
        QTest::qWait(200);
        QCOMPARE(h.status(t.id), DownloadTaskStatus::Paused);
        // Enqueueing the paused address again queues it and keeps its part.
        const DownloadTask again = h.enqueue(url);
        QCOMPARE(again.id, t.id);
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY(sameAsGenerated(t.filePath, size, 0));
        // The range starts at the old size, so the part was kept and only the rest was fetched.
        QCOMPARE(requestsFor(pathOf(url)).last().value(QStringLiteral("range")).toString(),
                 QStringLiteral("bytes=%1-").arg(onDisk));
    }

    // A damaged record loses only itself (the file is kept aside); an unreadable file leaves an
    // empty queue and a backup.
    void damagedQueueFiles()
    {
        Harness h;
        QVERIFY(QDir().mkpath(QFileInfo(h.queuePath()).absolutePath()));
        // The first record has text where a byte count belongs and is dropped. The second is good
        // but was active, so it comes back as Paused.
        const QByteArray damaged = quoted("[{'id':'1','url':'https://x/a.mp4','status':'completed','receivedBytes':'lots'},\n"
"                                       {'id':'2','url':'https://x/b.mp4','status':'active','receivedBytes':5,'totalBytes':10}]");
        QFile q(h.queuePath());
        QVERIFY(q.open(QIODevice::WriteOnly));
        q.write(damaged);
        q.close();
        QCoro::waitFor(h.repo->init());
        QCOMPARE(h.repo->tasks().size(), 1);
        QCOMPARE(h.repo->tasks().at(0).id, QStringLiteral("2"));
        QCOMPARE(h.repo->tasks().at(0).status, DownloadTaskStatus::Paused);
        // The name of the backup ends in a part that is not fixed, hence the wildcard.
        const QStringList backups = QDir(QFileInfo(h.queuePath()).absolutePath()).entryList({QStringLiteral("download_queue.json.bad-*")});
        QCOMPARE(backups.size(), 1);
        QFile backup(QDir(QFileInfo(h.queuePath()).absolutePath()).filePath(backups.at(0)));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The backup holds the old file byte for byte, so the dropped record can still be
        // recovered by hand.
        QCOMPARE(backup.readAll(), damaged);
        QFile rewritten(h.queuePath());
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        // init() has also rewritten the queue without the bad record, so reading it again finds
        // nothing to skip.
        const auto read = download_queue::fromJson(rewritten.readAll());
        QCOMPARE(read.tasks.size(), 1);
        QCOMPARE(read.skippedRecords, 0);

        // A second harness has its own folder, so its backup is counted from zero.
        Harness broken;
        QVERIFY(QDir().mkpath(QFileInfo(broken.queuePath()).absolutePath()));
        QFile b(broken.queuePath());
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("[{\"id\":\"1\",\"url\"");
        b.close();
        QCoro::waitFor(broken.repo->init());
        QVERIFY(broken.repo->tasks().isEmpty());
        QCOMPARE(QDir(QFileInfo(broken.queuePath()).absolutePath()).entryList({QStringLiteral("download_queue.json.bad-*")}).size(), 1);
    }

    // A queue write cut off by a crash leaves its temporary file beside the queue: the next start
    // removes it and reads the queue, and leaves the backups and other files alone.
    void unfinishedQueueWritesRemoved()
    {
        Harness h;
        const QDir folder = QFileInfo(h.queuePath()).absoluteDir();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // The file is closed when the lambda returns, so the content is on disk before init()
        // looks at the folder.
        const auto write = [&](const QString &name, const QByteArray &content) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        write(QStringLiteral("download_queue.json"), quoted("[{'id':'5','url':'https://x/a.mp4','status':'active','receivedBytes':5,'totalBytes':10}]"));
        // An unfinished write is known by its form: the queue file's name, a dot and exactly six
        // letters or digits.
        const QStringList leftovers{QStringLiteral("download_queue.json.Ab12Cd"), QStringLiteral("download_queue.json.ZZZZZZ")};
        // These names miss that form in one way apiece: a backup, five characters, seven
        // characters, another file's name, and a hyphen among the six. A looser pattern would
        // delete files that are not leftovers.
        const QStringList kept{QStringLiteral("download_queue.json.bad-20261215101010123"), QStringLiteral("download_queue.json.Ab12C"),
                               QStringLiteral("download_queue.json.Ab12Cde"), QStringLiteral("other_queue.json.Ab12Cd"),
                               QStringLiteral("download_queue.json.Ab-2Cd")};
        // They hold a cut-off record with id 6, which could not be read in place of the queue's
        // own task without failing the checks below.
        for (const QString &name : leftovers + kept)
            write(name, quoted("[{'id':'6','url'"));
        QCoro::waitFor(h.repo->init());
        QCOMPARE(h.repo->tasks().size(), 1);
        QCOMPARE(h.repo->tasks().at(0).status, DownloadTaskStatus::Paused);
        QStringList expected = kept + QStringList{QStringLiteral("download_queue.json")};
        // entryList() returns the names sorted, so the expected list has to be sorted as well.
        expected.sort();
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    }

    // Progress reaches listeners at most every 200 ms per task; status changes at once.
    void progressThrottling()
    {
        Harness h;
        // 2 MiB at 1 MiB per second last about 2 s, room for some ten announcements at 200 ms. The
        // case asks for at least four, which leaves slack on a slow machine.
        control("POST", QStringLiteral("/control/bandwidth?bytes=1048576"));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> progressTimes;
        QList<qint64> speeds;
        connect(h.repo.get(), &DownloadRepository::tasksChanged, this, [&](const QList<DownloadTask> &list) {
            // Picks the announcements of an active task with bytes. Others are status changes,
            // which are sent at once and would spoil the measured gaps.
            if (!list.isEmpty() && list.first().status == DownloadTaskStatus::Active && list.first().receivedBytes > 0) {
                progressTimes << clock.elapsed();
                speeds << qint64(list.first().speedBytesPerSec);
            }
        });
        const DownloadTask t = h.enqueue(fileUrl(2 * kMiB));
        QTRY_COMPARE_WITH_TIMEOUT(h.status(t.id), DownloadTaskStatus::Completed, 20000);
        QVERIFY2(progressTimes.size() >= 4, qPrintable(QString::number(progressTimes.size())));
        // The limit of 195 ms leaves a little slack below 200 for rounding and delivery.
        for (qsizetype i = 1; i < progressTimes.size(); ++i)
            QVERIFY2(progressTimes.at(i) - progressTimes.at(i - 1) >= 195, qPrintable(QStringLiteral("%1 ms apart").arg(progressTimes.at(i) - progressTimes.at(i - 1))));
        // The smoothed speed settles near the server's limit.
        QVERIFY2(speeds.last() > 500 * 1024 && speeds.last() < 2 * 1024 * 1024, qPrintable(QString::number(speeds.last())));
    }

    void downloadsFolder()
    {
        Harness h;
        // No folder has been chosen yet, so the default one counts, and it exists once its path
        // has been asked for.
        QCOMPARE(QCoro::waitFor(h.repo->getDownloadsDirectoryPath()), h.downloads());
        QVERIFY(QFileInfo(h.downloads()).isDir());
        const QString chosen = h.dir.filePath(QStringLiteral("chosen/deeper"));
        // The blanks around the path are trimmed before it is saved, and both missing levels of
        // the folder are created.
        QCoro::waitFor(h.repo->setDownloadsDirectory(QStringLiteral("  ") + chosen + QStringLiteral(" ")));
        QCOMPARE(QCoro::waitFor(h.repo->getDownloadsDirectoryPath()), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
        QCOMPARE(h.prefs->getDownloadDirectory(), chosen);
        // Only the path given to the task matters here, not whether the download succeeds.
        const DownloadTask t = h.enqueue(QStringLiteral("http://127.0.0.1:1/f/a.bin"));
        QCOMPARE(QFileInfo(t.filePath).absolutePath(), chosen);

        // A folder below a file cannot exist: the default one is used, and listeners are told.
        QFile blocker(h.dir.filePath(QStringLiteral("a-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy unavailable(h.repo.get(), &DownloadRepository::downloadsDirectoryUnavailable);
        const QString impossible = h.dir.filePath(QStringLiteral("a-file/sub"));
        QCoro::waitFor(h.repo->setDownloadsDirectory(impossible));
        // One signal with two values: the folder that could not be used, then the one used in its
        // place.
        QCOMPARE(unavailable.size(), 1);
        QCOMPARE(unavailable.at(0).at(0).toString(), impossible);
        QCOMPARE(unavailable.at(0).at(1).toString(), h.downloads());
        QCOMPARE(QCoro::waitFor(h.repo->getDownloadsDirectoryPath()), h.downloads());
        // The failed path can still be asked for after the signal has passed, for a listener that
        // comes later.
        QCOMPARE(h.repo->directoryProblem(), impossible);
        QCOMPARE(h.get(t.id).filePath, t.filePath); // a task keeps its file

        // An empty path returns to the default folder and clears the remembered problem.
        QCoro::waitFor(h.repo->setDownloadsDirectory(QString()));
        QCOMPARE(h.prefs->getDownloadDirectory(), QString());
        QVERIFY(h.repo->directoryProblem().isEmpty());
    }

    void revealInFileManager()
    {
        QStringList shown;
        DownloadRepository::Options options;
        // Takes the place of the desktop's file manager, so the case sees the path handed over and
        // no window opens.
        options.reveal = [&shown](const QString &path) {
            shown << path;
            return true;
        };
        Harness h(options);
        QVERIFY(!QCoro::waitFor(h.repo->revealInFileManager(QString())));
        QVERIFY(!QCoro::waitFor(h.repo->revealInFileManager(h.dir.filePath(QStringLiteral("missing.mkv")))));
        // The empty path and the missing file were both turned down before the hook was called.
        QVERIFY(shown.isEmpty());
        const QString file = h.dir.filePath(QStringLiteral("here.mkv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QCoro::waitFor(h.repo->revealInFileManager(file)));
        QCOMPARE(shown, QStringList{file});
    }
};

QTEST_GUILESS_MAIN(TestDownloadRepository)
#include "tst_download_repository.moc"
