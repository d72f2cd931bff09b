// The download queue's records and file names: the queue file's JSON (old and new keys, bad
// records, unreadable files), derived values, and the rules that keep every file name safe and
// unique inside the downloads folder.

#include "data/local/download_task.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// JSON text written with single quotes (moc misreads raw strings).
QByteArray quoted(const char *text)
{
    // Every apostrophe is replaced, so the text cannot hold one of its own.
    return QByteArray(text).replace('\'', '"');
}
} // namespace

// Calls the naming rules, the derived values and the queue's JSON functions directly, without a
// repository or a network. uniquePaths() is the one case that sets up a file on disk, in a
// temporary folder; the others work on values in memory.
class TestDownloadFiles : public QObject
{
    Q_OBJECT

private slots:
    // The name comes from the last segment of the path, is decoded and then cleaned. Where nothing
    // usable is left, the fixed name "download" steps in.
    void fileNameForUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://cdn.example/movies/Film.1080p.mkv" << "Film.1080p.mkv";
        QTest::newRow("query ignored") << "https://cdn.example/a/b.mp4?token=1" << "b.mp4";
        QTest::newRow("percent decoded") << "https://cdn.example/%D9%81%DB%8C%D9%84%D9%85.mp4" << "فیلم.mp4";
        // Decoding %2F turns this one segment into ../../etc/passwd, and what follows the last
        // slash is kept. A cut made only before decoding would leave the climb in the name.
        QTest::newRow("encoded ../") << "https://cdn.example/x/..%2F..%2Fetc%2Fpasswd" << "passwd";
        // The backslash counts as a separator too, whatever platform the test runs on.
        QTest::newRow("encoded ..\\") << "https://cdn.example/x/..%5C..%5Cwin.ini" << "win.ini";
        QTest::newRow("only dots") << "https://cdn.example/x/..%2F.." << "download";
        QTest::newRow("empty segment") << "https://cdn.example/dir/" << "download";
        QTest::newRow("no path") << "https://cdn.example" << "download";
        QTest::newRow("unparsable") << "::not a url::" << "download";
        // Decoded, the name is a:b?c*"d|.mp4. Five characters become one underscore apiece, so the
        // star and the quote side by side give two.
        QTest::newRow("windows characters") << "https://cdn.example/a%3Ab%3Fc%2A%22d%7C.mp4" << "a_b_c__d_.mp4";
        QTest::newRow("control characters") << "https://cdn.example/a%0Ab%09.mp4" << "a_b_.mp4";
        // CON, NUL and COM1 are device names on Windows, in either letter case and also with an
        // extension. A leading underscore takes the name out of that set; console merely begins
        // with one and stays.
        QTest::newRow("reserved name") << "https://cdn.example/CON" << "_CON";
        QTest::newRow("reserved with extension") << "https://cdn.example/nul.mp4" << "_nul.mp4";
        QTest::newRow("reserved device number") << "https://cdn.example/com1.txt" << "_com1.txt";
        QTest::newRow("not reserved") << "https://cdn.example/console.mp4" << "console.mp4";
        // Decoded, the end reads ". . ", so dots and blanks have to be stripped together until
        // neither is left; removing one kind after the other would leave some behind.
        QTest::newRow("trailing dots and blanks") << "https://cdn.example/film.mp4.%20.%20" << "film.mp4";
        QTest::newRow("leading blanks") << "https://cdn.example/%20%20film.mp4" << "film.mp4";
        // The bytes FF FE are not valid UTF-8, so the segment keeps its percent form and is not
        // filled with replacement characters.
        QTest::newRow("not UTF-8") << "https://cdn.example/%FF%FE.mp4" << "%FF%FE.mp4";
    }

    void fileNameForUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(download_files::fileNameForUrl(url), name);
    }

    // The limit counts encoded bytes, not characters: 300 letters of two bytes make 600 bytes,
    // plus 4 for ".mkv". What is cut has to come out of the stem, so that the extension survives.
    void longNamesKeepTheirExtension()
    {
        const QString longStem = QString(300, QChar(0x0641)); // two UTF-8 bytes each
        const QString cleaned = download_files::cleanFileName(longStem + QStringLiteral(".mkv"));
        QVERIFY(cleaned.toUtf8().size() <= download_files::kMaxNameBytes);
        QVERIFY(cleaned.endsWith(QStringLiteral(".mkv")));
        QVERIFY(cleaned.startsWith(QChar(0x0641)));
        // A surrogate pair is never cut in half.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC");
        QString many;
        // One symbol takes four UTF-8 bytes and two UTF-16 units, so 120 of them make 480 bytes,
        // with no extension to keep.
        for (int i = 0; i < 120; ++i)
            many += emoji;
        const QString cut = download_files::cleanFileName(many);
        QVERIFY(cut.toUtf8().size() <= download_files::kMaxNameBytes);
        // A high surrogate at the end would mean that its low half was cut off.
        QVERIFY(!cut.back().isHighSurrogate());
        // Whole symbols take four bytes, so any other remainder shows a broken one.
        QCOMPARE(cut.toUtf8().size() % 4, 0);
    }

    // uniquePath() has to avoid two kinds of occupied path: those isTaken reports, which need not
    // exist on disk yet, and files that do exist. It tries the plain name first, then numbers
    // placed before the extension.
    void uniquePaths()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        QStringList taken;
        // Compared without regard to case, because on some file systems VIDEO.mp4 and video.mp4
        // are one file. Nothing is written for the first path, so this callback alone knows about
        // it.
        const auto isTaken = [&taken](const QString &p) { return taken.contains(p, Qt::CaseInsensitive); };

        const QString first = download_files::uniquePath(folder, QStringLiteral("video.mp4"), isTaken);
        QCOMPARE(first, QDir(folder).filePath(QStringLiteral("video.mp4")));
        taken << first;
        // Another task's file (even in other letter case), then a file of the user's own.
        QCOMPARE(download_files::uniquePath(folder, QStringLiteral("VIDEO.mp4"), isTaken), QDir(folder).filePath(QStringLiteral("VIDEO (1).mp4")));
        // Now video.mp4 is occupied through the list and video (1).mp4 on disk, so the next free
        // number is 2.
        QFile own(QDir(folder).filePath(QStringLiteral("video (1).mp4")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        QCOMPARE(download_files::uniquePath(folder, QStringLiteral("video.mp4"), isTaken), QDir(folder).filePath(QStringLiteral("video (2).mp4")));
        // No extension; a name that tries to leave the folder stays inside it.
        QCOMPARE(download_files::uniquePath(folder, QStringLiteral("README"), isTaken), QDir(folder).filePath(QStringLiteral("README")));
        // The name is reduced to its last part here as well, so the result does not depend on the
        // caller having cleaned it.
        const QString escaped = download_files::uniquePath(folder, QStringLiteral("../../x.mp4"), isTaken);
        QCOMPARE(escaped, QDir(folder).filePath(QStringLiteral("x.mp4")));
        QVERIFY(download_files::isDirectlyInside(folder, escaped));
        // Directly inside means that the parent is the folder itself: a path above it and one in a
        // subfolder both fail.
        QVERIFY(!download_files::isDirectlyInside(folder, QDir(folder).filePath(QStringLiteral("../x.mp4"))));
        QVERIFY(!download_files::isDirectlyInside(folder, QDir(folder).filePath(QStringLiteral("sub/x.mp4"))));
    }

    void derivedValues_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("eta"); // -1: none
        const int active = int(DownloadTaskStatus::Active);
        // A total of 0 means unknown, so progress stays at 0 and no time is estimated although the
        // speed is known.
        QTest::newRow("unknown total") << active << qint64(500) << qint64(0) << 100.0 << 0.0 << 0 << qint64(-1);
        // (1000 - 500) / 100 = 5 s.
        QTest::newRow("half") << active << qint64(500) << qint64(1000) << 100.0 << 0.5 << 50 << qint64(5);
        // 999 bytes at 100 per second take 9.99 s, rounded up to 10, while 0.1 % rounds down to 0.
        QTest::newRow("rounded up") << active << qint64(1) << qint64(1000) << 100.0 << 0.001 << 0 << qint64(10);
        // More bytes than the total are held at 1.0, 100 % and 0 s, not 120 % and a negative time.
        QTest::newRow("over the total") << active << qint64(1200) << qint64(1000) << 100.0 << 1.0 << 100 << qint64(0);
        QTest::newRow("no speed") << active << qint64(500) << qint64(1000) << 0.0 << 0.5 << 50 << qint64(-1);
        // 99.5 % rounds to 100, so a percentage of 100 does not prove that a task is complete. The
        // paused status rules out an estimate even with a speed set.
        QTest::newRow("paused") << int(DownloadTaskStatus::Paused) << qint64(995) << qint64(1000) << 100.0 << 0.995 << 100 << qint64(-1);
    }

    void derivedValues()
    {
        QFETCH(int, status);
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, speed);
        QFETCH(double, progress);
        QFETCH(int, percent);
        QFETCH(qint64, eta);
        DownloadTask t;
        t.status = DownloadTaskStatus(status);
        // withProgress() hands back the changed task, hence the assignment.
        t = t.withProgress(received, total, speed);
        QCOMPARE(t.progress(), progress);
        QCOMPARE(t.progressPercent(), percent);
        QCOMPARE(t.estimatedTimeRemaining().value_or(-1), eta);
    }

    // The rows describe a step from one old sample, taken at 10000 ms with 1000 bytes; elapsed and
    // moreBytes are added to those two.
    void smoothedSpeed_data()
    {
        QTest::addColumn<bool>("hasSample");
        QTest::addColumn<double>("oldSpeed");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("moreBytes");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("replaced"); // a new sample was taken
        QTest::newRow("first sample") << false << 0.0 << qint64(0) << qint64(5000) << 0.0 << true;
        // At 399 ms the old sample comes back untouched, its time and bytes included, so the new
        // bytes are not lost but counted in the next, longer interval.
        QTest::newRow("younger than 400 ms") << true << 300.0 << qint64(399) << qint64(90000) << 300.0 << false;
        // 1000 bytes in 500 ms are 2000 per second. An old speed of 0 is not blended in, which
        // would have given 2000 * 0.35 = 700.
        QTest::newRow("first measurement") << true << 0.0 << qint64(500) << qint64(1000) << 2000.0 << true;
        // 650 + 1050 = 1700: a new measurement moves the shown speed by about a third of the
        // difference.
        QTest::newRow("blended") << true << 1000.0 << qint64(1000) << qint64(3000) << 1000 * 0.65 + 3000 * 0.35 << true;
        // A falling count gives 0 and not a negative speed. The sample is still replaced, so the
        // next step measures from the lower count.
        QTest::newRow("bytes went back") << true << 0.0 << qint64(1000) << qint64(-500) << 0.0 << true;
    }

    void smoothedSpeed()
    {
        QFETCH(bool, hasSample);
        QFETCH(double, oldSpeed);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, moreBytes);
        QFETCH(double, speed);
        QFETCH(bool, replaced);
        std::optional<DownloadSpeedSample> sample;
        if (hasSample)
            sample = DownloadSpeedSample{10000, 1000, oldSpeed};
        const DownloadSpeedSample next = nextDownloadSpeed(sample, 1000 + moreBytes, 10000 + elapsed);
        QCOMPARE(next.speed, speed);
        if (replaced)
            QCOMPARE(next, (DownloadSpeedSample{10000 + elapsed, 1000 + moreBytes, speed}));
        else
            QCOMPARE(next, *sample);
    }

    // A field that gets lost in writing or reading shows up as a difference from the expected
    // task. A field left at its default here would not reveal its loss, so a new stored field
    // needs a value in this task.
    void queueRoundTrip()
    {
        DownloadTask t;
        t.id = QStringLiteral("1734000000000001");
        t.url = QStringLiteral("https://cdn.example/a.mkv");
        t.title = QStringLiteral("فیلم");
        t.postId = 42;
        t.quality = QStringLiteral("1080p");
        t.filePath = QStringLiteral("/downloads/a.mkv");
        t.status = DownloadTaskStatus::Error;
        t.receivedBytes = 10;
        t.totalBytes = 100;
        t.speedBytesPerSec = 55; // never stored
        t.createdAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
        t.etag = QStringLiteral("\"abc\"");
        t.lastModified = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
        t.fileStarted = true;
        t.errorMessage = QStringLiteral("Unexpected status 503");
        const QByteArray json = download_queue::toJson({t});
        const QJsonObject o = QJsonDocument::fromJson(json).array().at(0).toObject();
        QCOMPARE(o.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        // The date is written without a time zone and with six decimals: 890 ms becomes .890000.
        QCOMPARE(o.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-04T05:06:07.890000"));
        QVERIFY(!o.contains(QStringLiteral("speedBytesPerSec")));
        const auto read = download_queue::fromJson(json);
        QVERIFY(!read.unreadable);
        QCOMPARE(read.tasks.size(), 1);
        DownloadTask expected = t;
        expected.speedBytesPerSec = 0;
        QCOMPARE(read.tasks.at(0), expected);
    }

    void oldQueueFormat()
    {
        // Written before the validator and file-ownership keys existed; loose kinds as the old
        // reader took them.
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
        const QByteArray json = quoted("["
                                       "{'id':'1','url':'https://x/a.mp4','title':null,'postId':'17','posterUrl':null,'quality':'720p',"
                                       "'sizeLabel':'1 GB','filePath':'/d/a.mp4','status':'paused','receivedBytes':5,'totalBytes':null,"
                                       "'createdAt':'2025-12-31T23:59:59.123456'},"
                                       "{'id':'2','url':'https://x/b.mp4','title':'b','postId':3.9,'posterUrl':'','quality':'',"
                                       "'sizeLabel':'','filePath':'','status':'downloading','receivedBytes':0,'totalBytes':0,"
                                       "'createdAt':'yesterday'},"
                                       "{'id':'3','url':'https://x/c.mp4','postId':true,'status':'completed','createdAt':null}"
                                       "]");
        // The current time is passed in, so the record with the unreadable date gets a value the
        // test knows.
        const auto read = download_queue::fromJson(json, now);
        QVERIFY(!read.unreadable);
        QCOMPARE(read.skippedRecords, 0);
        QCOMPARE(read.tasks.size(), 3);
        const DownloadTask &a = read.tasks.at(0);
        QCOMPARE(a.title, QString());
        // Post ids are read loosely: the text '17' becomes 17, and in the next records 3.9 is cut
        // to 3 and true counts as 0.
        QCOMPARE(a.postId, 17);
        QCOMPARE(a.status, DownloadTaskStatus::Paused);
        QCOMPARE(a.totalBytes, 0);
        // Six decimals are read down to milliseconds, so .123456 becomes 123.
        QCOMPARE(a.createdAt, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 123)));
        QVERIFY(a.fileStarted); // an old task with a file: its file, as before
        QVERIFY(a.etag.isEmpty());
        const DownloadTask &b = read.tasks.at(1);
        QCOMPARE(b.postId, 3);
        QCOMPARE(b.status, DownloadTaskStatus::Queued); // unknown names read as queued
        QCOMPARE(b.createdAt, now);
        // With an empty path there is no file that could be the task's own.
        QVERIFY(!b.fileStarted);
        QCOMPARE(read.tasks.at(2).postId, 0);
        QCOMPARE(read.tasks.at(2).status, DownloadTaskStatus::Completed);
    }

    void badRecordsAreSkippedAlone_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("not an object") << QByteArray("42");
        // A present value of the wrong kind drops the record, whereas oldQueueFormat() shows that
        // a null title is accepted as empty.
        QTest::newRow("title a number") << QByteArray(quoted("{'id':'9','url':'https://x/z','title':5}"));
        // Byte counts are read more strictly than post ids: text and fractions both drop the
        // record.
        QTest::newRow("bytes as text") << QByteArray(quoted("{'id':'9','url':'https://x/z','receivedBytes':'5'}"));
        QTest::newRow("bytes fractional") << QByteArray(quoted("{'id':'9','url':'https://x/z','totalBytes':1.5}"));
        QTest::newRow("date a number") << QByteArray(quoted("{'id':'9','url':'https://x/z','createdAt':5}"));
        QTest::newRow("no address") << QByteArray(quoted("{'id':'9'}"));
        // Id 1 and the address ending in a.mp4 already belong to the record before it, and the
        // earlier record wins.
        QTest::newRow("repeated id") << QByteArray(quoted("{'id':'1','url':'https://x/other'}"));
        QTest::newRow("repeated address") << QByteArray(quoted("{'id':'8','url':'https://x/a.mp4'}"));
    }

    void badRecordsAreSkippedAlone()
    {
        QFETCH(QByteArray, record);
        // The record under test stands between two good ones, which shows that reading goes on
        // behind it.
        const QByteArray json = quoted("[{'id':'1','url':'https://x/a.mp4','status':'paused'},") + record
            + quoted(",{'id':'2','url':'https://x/b.mp4','status':'completed'}]");
        const auto read = download_queue::fromJson(json);
        QVERIFY(!read.unreadable);
        QCOMPARE(read.skippedRecords, 1);
        QCOMPARE(read.tasks.size(), 2);
        QCOMPARE(read.tasks.at(0).id, QStringLiteral("1"));
        QCOMPARE(read.tasks.at(1).id, QStringLiteral("2"));
    }

    // Here the document as a whole cannot be used: cut off, of the wrong top-level kind, or
    // without any bytes. This is reported apart from skippedRecords, so a caller can tell a lost
    // queue from a lost record.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("cut short") << QByteArray(quoted("[{'id':'1','url':'https://x/a.mp4','sta"));
        QTest::newRow("an object") << QByteArray(quoted("{'id':'1'}"));
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, json);
        const auto read = download_queue::fromJson(json);
        QVERIFY(read.unreadable);
        QVERIFY(read.tasks.isEmpty());
    }

    // The names must stand in the order of the enum's values, since the loop casts the index to a
    // status. They are also what the queue file holds, so a renamed one would make existing files
    // read as queued.
    void statusNames()
    {
        const QStringList names{"queued", "active", "paused", "completed", "error"};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(downloadStatusName(DownloadTaskStatus(i)), names.at(i));
            QCOMPARE(downloadStatusFromName(names.at(i)), DownloadTaskStatus(i));
        }
        // Matching is case-sensitive; the capital letter makes the name unknown, and unknown names
        // fall back to Queued.
        QCOMPARE(downloadStatusFromName(QStringLiteral("Completed")), DownloadTaskStatus::Queued);
    }
};

QTEST_GUILESS_MAIN(TestDownloadFiles)
#include "tst_download_files.moc"
