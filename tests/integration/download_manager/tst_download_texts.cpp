// How downloads read on screen, and the manager's counts and filters, as tables of cases.

#include "common/download_texts.h"
#include "download_manager/download_manager_state.h"

#include <QTest>

namespace {

// U+2066 opens a left-to-right isolate and U+2069 closes it. A number or Latin unit between the
// two keeps its own order inside a Persian line and does not reorder its neighbours.
const QChar kLri(0x2066);
const QChar kPdi(0x2069);
// Builds the expected form of one isolated piece. The marks are invisible but count in QCOMPARE,
// so an expectation written without them fails against text that looks the same.
QString iso(const QString &s)
{
    return kLri + s + kPdi;
}

// Sets the fields that the cases vary; title, sizeLabel and the others keep their DownloadTask
// defaults, so a case that needs one sets it afterwards, as progressLine() does with sizeLabel.
DownloadTask task(const QString &id, DownloadTaskStatus status, qint64 received = 0, qint64 total = 0, double speed = 0)
{
    DownloadTask t;
    t.id = id;
    t.url = QStringLiteral("http://127.0.0.1/") + id;
    t.status = status;
    t.receivedBytes = received;
    t.totalBytes = total;
    t.speedBytesPerSec = speed;
    return t;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data fills the
// table that its partner then runs through row by row. The cases build their input in memory and
// compare what comes back, so none depends on another.
class TestDownloadTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The unit steps by 1024, one decimal is kept and a slash is the decimal sign: 1610612736 /
    // 1073741824 = 1.5 reads 1/5GB.
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0MB");
        // Zero and negative counts share one fixed text without a decimal.
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("0MB");
        QTest::newRow("half a kilobyte") << qint64(512) << QStringLiteral("0/5KB");
        // 1048575 / 1024 = 1023.999 rounds to 1024/0 and yet stays in KB, because the unit follows
        // from the byte count before rounding.
        QTest::newRow("just under a megabyte") << qint64(1048575) << QStringLiteral("1024/0KB");
        QTest::newRow("700 MiB") << qint64(734003200) << QStringLiteral("700/0MB");
        QTest::newRow("one and a half GiB") << qint64(1610612736) << QStringLiteral("1/5GB");
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(download_texts::sizeText(bytes), text);
    }

    // A speed of zero reads in KB where a size of zero reads in MB. The "/s" is not part of
    // speedText(); speedAndTimeRow() expects it added later.
    void speeds_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << 0.0 << QStringLiteral("0KB");
        QTest::newRow("slow") << 2048.0 << QStringLiteral("2/0KB");
        QTest::newRow("fast") << 1572864.0 << QStringLiteral("1/5MB");
    }
    void speeds()
    {
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(download_texts::speedText(speed), text);
    }

    void timesLeft_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << QStringLiteral("چند ثانیه");
        QTest::newRow("seconds") << qint64(45) << QStringLiteral("45 ثانیه");
        // Below an hour, minutes are rounded to the nearest: 90 / 60 = 1.5 gives 2, while 89 / 60
        // = 1.48 gives 1.
        QTest::newRow("90 s rounds up") << qint64(90) << QStringLiteral("2 دقیقه");
        QTest::newRow("89 s rounds down") << qint64(89) << QStringLiteral("1 دقیقه");
        // 3599 / 60 = 59.98 would round to 60 minutes; the text stops at 59 until the hour form
        // takes over at 3600.
        QTest::newRow("3599 s stays under the hour") << qint64(3599) << QStringLiteral("59 دقیقه");
        QTest::newRow("whole hour") << qint64(3600) << QStringLiteral("1 ساعت");
        // 3700 s is one hour and 100 s. The rest, 100 / 60 = 1.67, is cut to 1 minute here, not
        // rounded as it is below the hour.
        QTest::newRow("hour and minute") << qint64(3700) << QStringLiteral("1 ساعت و 1 دقیقه");
    }
    void timesLeft()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(download_texts::timeText(seconds), text);
    }

    // The progress line with its isolated pieces; the total falls back to the service's size.
    void progressLine()
    {
        // Percentage, received size and total are isolated one by one, while the brackets and the
        // Persian word between them stay outside the marks.
        QCOMPARE(download_texts::progressText(task(QStringLiteral("1"), DownloadTaskStatus::Queued, 0, 734003200)),
                 iso(QStringLiteral("0%")) + QStringLiteral(" (") + iso(QStringLiteral("0MB")) + QStringLiteral(" از ")
                     + iso(QStringLiteral("700/0MB")) + QStringLiteral(")"));
        // A total of 0 means unknown, so sizeLabel takes its place and is shown as given, with its
        // point and not a slash.
        DownloadTask labelled = task(QStringLiteral("2"), DownloadTaskStatus::Paused, 1048576, 0);
        labelled.sizeLabel = QStringLiteral("1.2 GB");
        QVERIFY(download_texts::progressText(labelled).endsWith(iso(QStringLiteral("1.2 GB")) + QStringLiteral(")")));
        QVERIFY(download_texts::progressText(task(QStringLiteral("3"), DownloadTaskStatus::Paused, 10, 0))
                    .endsWith(iso(QStringLiteral("؟")) + QStringLiteral(")")));
        // A completed task reads 100 % even when its total was never learned.
        QVERIFY(download_texts::progressText(task(QStringLiteral("4"), DownloadTaskStatus::Completed, 10, 0))
                    .startsWith(iso(QStringLiteral("100%"))));
    }

    // Speed and time only for an active task; both joined by " · ".
    void speedAndTimeRow()
    {
        // 90 MiB at 1 MiB per second leaves 90 s, which rounds up to 2 minutes.
        const DownloadTask active = task(QStringLiteral("1"), DownloadTaskStatus::Active, 0, 90 * 1048576, 1048576);
        QCOMPARE(download_texts::speedAndTime(active), iso(QStringLiteral("1/0MB/s")) + QStringLiteral(" · 2 دقیقه مانده"));
        // The numbers equal those of the active task, so the status alone empties the row.
        const DownloadTask paused = task(QStringLiteral("2"), DownloadTaskStatus::Paused, 0, 90 * 1048576, 1048576);
        QCOMPARE(download_texts::speedAndTime(paused), QString());
        // Without a total there is no remaining time, and the speed stands alone without the
        // separator.
        const DownloadTask unknownTotal = task(QStringLiteral("3"), DownloadTaskStatus::Active, 10, 0, 2048);
        QCOMPARE(download_texts::speedAndTime(unknownTotal), iso(QStringLiteral("2/0KB/s")));
    }

    // The tray's short status by status.
    void shortStatuses()
    {
        // 425 / 1000 = 42.5 %, rounded to 43.
        QCOMPARE(download_texts::shortStatus(task(QStringLiteral("1"), DownloadTaskStatus::Active, 425, 1000)), iso(QStringLiteral("43%")));
        QCOMPARE(download_texts::shortStatus(task(QStringLiteral("2"), DownloadTaskStatus::Queued)), iso(QStringLiteral("0%")));
        QCOMPARE(download_texts::shortStatus(task(QStringLiteral("3"), DownloadTaskStatus::Paused, 5, 10)), QStringLiteral("توقف"));
        QCOMPARE(download_texts::shortStatus(task(QStringLiteral("4"), DownloadTaskStatus::Completed)), QStringLiteral("تکمیل"));
        QCOMPARE(download_texts::shortStatus(task(QStringLiteral("5"), DownloadTaskStatus::Error)), QStringLiteral("خطا"));
    }

    // Titles with Persian read as right-to-left lines; Latin-only titles stay as they are.
    void titles()
    {
        QCOMPARE(download_texts::titleLine(QStringLiteral("The Lost Mirror")), QStringLiteral("The Lost Mirror"));
        // U+200F is the right-to-left mark. Set first, it gives the line its direction although
        // the first visible letter is Latin.
        QCOMPARE(download_texts::titleLine(QStringLiteral("The Hidden Signal - فصل 1 - قسمت 3")),
                 QChar(0x200F) + QStringLiteral("The Hidden Signal - فصل 1 - قسمت 3"));
    }

    // The counts and the filtered lists ("active" counts and shows queued tasks too).
    void countsAndFilters()
    {
        DownloadManagerState s;
        // The ids fall from 6 to 1, so the joined ids below show which tasks passed and also that
        // filtering keeps the list's order.
        s.tasks = {task(QStringLiteral("6"), DownloadTaskStatus::Queued), task(QStringLiteral("5"), DownloadTaskStatus::Active),
                   task(QStringLiteral("4"), DownloadTaskStatus::Paused), task(QStringLiteral("3"), DownloadTaskStatus::Completed),
                   task(QStringLiteral("2"), DownloadTaskStatus::Error), task(QStringLiteral("1"), DownloadTaskStatus::Completed)};
        QCOMPARE(s.allCount(), 6);
        QCOMPARE(s.activeCount(), 2);
        QCOMPARE(s.completedCount(), 2);
        QCOMPARE(s.pausedCount(), 1);
        QCOMPARE(s.errorCount(), 1);
        // Changes the filter of the shared state, which keeps the last one set after the call.
        const auto ids = [&](DownloadFilter f) {
            s.filter = f;
            QStringList out;
            for (const DownloadTask &t : s.filteredTasks())
                out.append(t.id);
            return out.join(QLatin1Char(','));
        };
        QCOMPARE(ids(DownloadFilter::All), QStringLiteral("6,5,4,3,2,1"));
        QCOMPARE(ids(DownloadFilter::Active), QStringLiteral("6,5"));
        QCOMPARE(ids(DownloadFilter::Completed), QStringLiteral("3,1"));
        QCOMPARE(ids(DownloadFilter::Paused), QStringLiteral("4"));
        QCOMPARE(ids(DownloadFilter::Error), QStringLiteral("2"));
        // Index 4 holds task 2, the one failed task; without it the Error filter has nothing left
        // though five tasks remain.
        s.tasks.removeAt(4);
        s.filter = DownloadFilter::Error;
        QVERIFY(s.filteredEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDownloadTexts)
#include "tst_download_texts.moc"
