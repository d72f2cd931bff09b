// The download manager of the real application against the demo service: a queue left by an
// earlier run (a finished film, a paused episode, a failed download) is shown with its counts;
// a paused download resumed from its tile runs with its speed and time left; the filters and the
// multi-selection; a failed download retried finishes and is announced by a desktop notification
// (a notification daemon runs on the test's display). Screenshots ("downloads_…") are kept in the
// build folder.

#include "app_run.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace shell_test;

namespace {

const QRgb kFrame = qRgb(0x0B, 0x0B, 0x0D);
const QRgb kAccent = qRgb(0xED, 0xC0, 0x43);  // the current filter, the progress of a running task
const QRgb kYellow = qRgb(0xF5, 0xC5, 0x18);  // a paused task's bar
const QRgb kRed = qRgb(0xF4, 0x50, 0x50);     // a failed task's bar and the delete chips

QJsonObject task(qint64 id, const QString &url, const QString &title, int postId, const QString &poster, const QString &quality,
                 const QString &size, const QString &file, const QString &status, qint64 received, qint64 total)
{
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("url"), url},
            {QStringLiteral("title"), title},
            {QStringLiteral("postId"), postId},
            {QStringLiteral("posterUrl"), poster},
            {QStringLiteral("quality"), quality},
            {QStringLiteral("sizeLabel"), size},
            {QStringLiteral("filePath"), file},
            {QStringLiteral("status"), status},
            {QStringLiteral("receivedBytes"), received},
            {QStringLiteral("totalBytes"), total},
            {QStringLiteral("createdAt"), QDateTime::currentDateTime().addSecs(-id % 1000).toString(Qt::ISODateWithMs)}};
}

} // namespace

class TestDownloadScreens : public QObject
{
    Q_OBJECT

    DemoService m_service;
    std::unique_ptr<AppRun> m_run;
    QProcess m_notices;

    QString media(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_service.mediaPort).arg(path); }

    // The queue an earlier run left, with the finished film's file in the downloads folder.
    void writeQueue(const QString &dataFolder, const QString &home)
    {
        const QString folder = home + QStringLiteral("/Documents/velmora");
        QDir().mkpath(folder);
        QDir().mkpath(dataFolder);
        const QString film = folder + QStringLiteral("/The Midnight Frontier 1080p.mp4");
        QFile f(film);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(3 * 1024 * 1024, 'x'));
        f.close();
        const qint64 base = QDateTime::currentMSecsSinceEpoch() * 1000;
        const QJsonArray tasks{
            task(base + 4, media(QStringLiteral("/files/retry.mp4?size=3000000")), QStringLiteral("The Lost Mirror"), 1003,
                 media(QStringLiteral("/img/poster/1003.jpg")), QStringLiteral("720p"), QStringLiteral("950 MB"), QString(),
                 QStringLiteral("error"), 0, 0),
            task(base + 3, media(QStringLiteral("/files/slow.mp4?size=734003200")),
                 QStringLiteral("The Hidden Signal - فصل 1 - قسمت 3"), 1002, media(QStringLiteral("/img/poster/1002.jpg")),
                 QStringLiteral("1080p - x265"), QStringLiteral("700 MB"), QString(), QStringLiteral("paused"), 220200960, 734003200),
            task(base + 2, media(QStringLiteral("/files/extra.mp4?size=2000000")), QStringLiteral("پشت صحنه"), 0, QString(),
                 QStringLiteral("480p"), QStringLiteral("2 MB"), QString(), QStringLiteral("queued"), 0, 0),
            task(base + 1, media(QStringLiteral("/files/film.mp4?size=3145728")), QStringLiteral("The Midnight Frontier"), 1001,
                 media(QStringLiteral("/img/poster/1001.jpg")), QStringLiteral("1080p"), QStringLiteral("3 MB"), film,
                 QStringLiteral("completed"), 3145728, 3145728),
        };
        QFile queue(dataFolder + QStringLiteral("/download_queue.json"));
        queue.open(QIODevice::WriteOnly);
        queue.write(QJsonDocument(tasks).toJson());
    }

    QImage shootWhen(const QString &name, const std::function<bool(const QImage &)> &ready, int ms = 20000)
    {
        return m_run->shootUntil(name, ms, ready);
    }

    // A tile's round action buttons sit at the left end of its title row.
    QPoint firstActionOfRow(const QImage &w, int y)
    {
        const auto runs = inkRuns(w, QRect(120, y - 14, 200, 28), Qt::Horizontal, 4);
        return runs.isEmpty() ? QPoint() : centreOf(runs.first(), y);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingWindowTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_service.start({QStringLiteral("--fault"), QStringLiteral("/files/slow.mp4=slow-body:262144")}),
                 qPrintable(m_service.log()));
        // The desktop's notification daemon, drawing on the test's display.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dunst"));
        if (!daemon.isEmpty()) {
            m_notices.start(daemon, {});
            m_notices.waitForStarted();
            QTest::qWait(500);
        }
    }

    void cleanupTestCase()
    {
        m_run.reset();
        m_notices.terminate();
        m_notices.waitForFinished(3000);
    }

    void manager()
    {
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        // Signed out (the downloads need no account): nothing of this run goes into the session's
        // keyring, which later tests read.
        m_run = std::make_unique<AppRun>(text, QJsonObject{}, false, QProcess::ForwardedChannels,
                                         [&](const QString &data) {
                                             writeQueue(data, QDir::cleanPath(QFileInfo(data).dir().absolutePath() + QStringLiteral("/..")));
                                         });
        QVERIFY(m_run->started());
        QVERIFY(!shootWhen(QStringLiteral("downloads_home"), [](const QImage &i) {
                     return countColour(i, QRect(0, 0, 1200, 54), kFrame) > 5000;
                 }, 30000).isNull());
        QTest::qWait(1500);

        // The sidebar's downloads entry.
        QVERIFY(m_run->click(QPoint(1239, 505))); // "دانلودها"
        // The pointer leaves the sidebar, which folds back.
        QVERIFY(m_run->hover(QPoint(500, 650)));
        QImage w = shootWhen(QStringLiteral("downloads_manager"), [](const QImage &i) {
            return countColour(i, QRect(100, 0, 1080, 720), kYellow) > 100 && countColour(i, QRect(100, 0, 1080, 720), kRed) > 100;
        });
        QVERIFY2(countColour(w, QRect(100, 0, 1080, 720), kYellow) > 100, "a paused task's bar");
        QTest::qWait(1500);
        w = m_run->shoot(QStringLiteral("downloads_manager"));
        const QRect firstBar(130, 404, 850, 10);   // the failed download's bar
        QVERIFY2(countColour(w, firstBar, kRed) > 150, "the failed download's bar");

        // The paused episode resumed from its tile: it runs slowly, with its speed and time left.
        QVERIFY(m_run->click(QPoint(132, 526)));
        QTest::qWait(4000);
        w = m_run->shoot(QStringLiteral("downloads_active"));
        QVERIFY2(countColour(w, QRect(130, 550, 850, 10), kYellow) < 20, "the episode no longer paused");

        // The failed film retried: it finishes, the tile turns to a finished one and the desktop
        // shows the notice.
        QVERIFY(m_run->click(QPoint(132, 380)));
        w = shootWhen(QStringLiteral("downloads_notification"), [&](const QImage &i) { return countColour(i, firstBar, kAccent) > 150; });
        QVERIFY2(countColour(w, firstBar, kAccent) > 150, "the retried download finished");
        QTest::qWait(1500);
        m_run->shoot(QStringLiteral("downloads_notification"));

        // "خطا": nothing failed any more, the empty state; then back to "همه".
        QVERIFY(m_run->click(QPoint(195, 247)));
        QTest::qWait(1200);
        m_run->shoot(QStringLiteral("downloads_filter_error_empty"));
        QVERIFY(m_run->click(QPoint(1003, 247)));
        QTest::qWait(800);

        // Multi-selection: the mode, then the first tile chosen.
        QVERIFY(m_run->click(QPoint(1032, 300)));
        QTest::qWait(600);
        QVERIFY(m_run->click(QPoint(499, 405)));
        QTest::qWait(1000);
        m_run->shoot(QStringLiteral("downloads_selection"));

        // Deleting the selection would remove a finished file from the disk: asked first;
        // "انصراف" keeps everything.
        QVERIFY(m_run->click(QPoint(699, 300)));
        const QRgb kDialog = qRgb(0x2B, 0x2B, 0x2B);
        w = shootWhen(QStringLiteral("downloads_bulk_delete_question"), [&](const QImage &i) {
            return countColour(i, QRect(400, 260, 480, 200), kDialog) > 3000;
        });
        QVERIFY2(countColour(w, QRect(400, 260, 480, 200), kDialog) > 3000, "the question before deleting finished files");
        QVERIFY(m_run->key(QStringLiteral("Escape")));
        QTest::qWait(800);
        QVERIFY(countColour(m_run->shoot(QStringLiteral("downloads_bulk_delete_kept")), QRect(400, 260, 480, 200), kDialog) < 500);
    }

    // Nothing answers: the start-up's offline dialog, its "دانلود ها" opens the manager, and a
    // downloaded film plays from its tile in the application's player without the service.
    void offlinePlayback()
    {
        m_run.reset();
        const QString clip = QDir(qEnvironmentVariable("VELMORA_DEMO_MEDIA_CACHE")).filePath(QStringLiteral("clip-480p-x264.mkv"));
        QVERIFY2(QFileInfo::exists(clip), qPrintable(clip));
        m_run = std::make_unique<AppRun>(QByteArray(), QJsonObject{}, false, QProcess::ForwardedChannels, [&](const QString &data) {
            const QString home = QDir::cleanPath(QFileInfo(data).dir().absolutePath() + QStringLiteral("/.."));
            const QString folder = home + QStringLiteral("/Documents/velmora");
            QDir().mkpath(folder);
            QDir().mkpath(data);
            const QString film = folder + QStringLiteral("/The Midnight Frontier.mkv");
            QFile::copy(clip, film);
            const qint64 size = QFileInfo(film).size();
            const QJsonArray tasks{task(QDateTime::currentMSecsSinceEpoch() * 1000, QStringLiteral("http://127.0.0.1:9/film.mkv"),
                                        QStringLiteral("The Midnight Frontier"), 1001, QString(), QStringLiteral("480p"),
                                        QStringLiteral("20 MB"), film, QStringLiteral("completed"), size, size)};
            QFile queue(data + QStringLiteral("/download_queue.json"));
            queue.open(QIODevice::WriteOnly);
            queue.write(QJsonDocument(tasks).toJson());
        });
        QVERIFY(m_run->started());
        const QRgb kBlue = qRgb(0x29, 0xB6, 0xF6);
        QImage w = shootWhen(QStringLiteral("downloads_offline_dialog"), [&](const QImage &i) {
            return countColour(i, QRect(440, 200, 400, 320), kBlue) > 500;
        }, 90000);
        // The button row under the text (the cloud above is drawn in the same blue).
        const QRect downloads = boxOfColour(w, QRect(440, 440, 400, 80), kBlue);
        QVERIFY2(downloads.width() > 40, "the offline dialog's \"دانلود ها\"");
        QVERIFY(m_run->click(downloads.center()));
        m_run->hover(QPoint(500, 650));
        // The finished film's bar, full in the accent colour.
        w = shootWhen(QStringLiteral("downloads_offline_manager"), [](const QImage &i) {
            return countColour(i, QRect(130, 404, 850, 10), kAccent) > 150;
        });
        QVERIFY2(countColour(w, QRect(130, 404, 850, 10), kAccent) > 150, "the finished film in the manager");
        QVERIFY(m_run->click(QPoint(176, 380))); // "پخش در پلیر برنامه"
        // The player: a picture of the film fills its middle (not the page, not a black screen).
        const auto picture = [](const QImage &i) {
            int lit = 0;
            for (int y = 150; y < 550; y += 4)
                for (int x = 200; x < 1080; x += 4)
                    lit += qRed(i.pixel(x, y)) + qGreen(i.pixel(x, y)) + qBlue(i.pixel(x, y)) > 90 ? 1 : 0;
            return lit > 10000;
        };
        w = shootWhen(QStringLiteral("downloads_offline_player"), picture, 60000);
        QVERIFY2(picture(w), "the downloaded film playing in the player");
        // Upright: the clip's time code sits in a dark box at its top-left corner, over the red
        // bar that runs down its left side.
        int dark = 0;
        for (int x = 20; x < 180; x += 4)
            dark += qRed(w.pixel(x, 8)) < 90 ? 1 : 0;
        const QRgb left = w.pixel(100, 520);
        QVERIFY2(dark > 30 && qRed(left) > 150 && qGreen(left) < 90, "the picture upside down");
    }
};

QTEST_MAIN(TestDownloadScreens)
#include "tst_download_screens.moc"
