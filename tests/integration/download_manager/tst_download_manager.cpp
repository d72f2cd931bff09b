// The download manager's state holder over the real download engine, fetching from a loopback
// server into a temporary folder, with the completion notice behind it (its desktop replaced by
// a recorder): mirroring, enqueueing before the start, selection, bulk deletion, a list model that
// signals changed rows instead of resetting, playing a finished file, and announcements.

#include "download_manager/download_manager_bloc.h"
#include "post_download/downloads_tray_state.h"
#include "player/player_args.h"
#include "repository/download_repository.h"
#include "utils/download_completion_notifier.h"

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "fixture_server.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

class NoSecureStore : public SecureStore
{
public:
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{std::nullopt, false}; }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// What the completion notice asked of the desktop.
struct DesktopRecorder
{
    bool setUpWorks = true;
    bool soundWorks = true;
    int setUps = 0;
    int sounds = 0;
    QStringList shown; // "id|title|body"

    DownloadCompletionNotifier::Desktop desktop()
    {
        return {[this] {
                    ++setUps;
                    return setUpWorks;
                },
                [this](const QString &id, const QString &title, const QString &body) {
                    shown.append(id + QLatin1Char('|') + title + QLatin1Char('|') + body);
                    return true;
                },
                [this] {
                    ++sounds;
                    return soundWorks;
                }};
    }
};

DownloadTask completed(const QString &id, const QString &title, const QString &quality = {})
{
    DownloadTask t;
    t.id = id;
    t.url = QStringLiteral("http://127.0.0.1/") + id;
    t.title = title;
    t.quality = quality;
    t.status = DownloadTaskStatus::Completed;
    return t;
}

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FixtureServer m_server;
    NoSecureStore m_secure;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SharedPreferenceHelper> m_prefs;
    std::unique_ptr<DownloadRepository> m_engine;
    DesktopRecorder m_desktop;
    std::unique_ptr<DownloadCompletionNotifier> m_notifier;
    std::unique_ptr<DownloadManagerBloc> m_bloc;
    int m_run = 0;

    QString url(const QString &name) const { return m_server.baseUrl() + QStringLiteral("/") + name; }

    void enqueue(const QString &name, const QString &title)
    {
        QCoro::waitFor(m_bloc->enqueued(url(name), title, 7, QString(), QStringLiteral("1080p"), QStringLiteral("1 MB")));
    }

    DownloadTask taskNamed(const QString &title) const
    {
        for (const DownloadTask &t : m_bloc->state().tasks) {
            if (t.title == title)
                return t;
        }
        return {};
    }

    bool allDone() const
    {
        for (const DownloadTask &t : m_bloc->state().tasks) {
            if (t.status != DownloadTaskStatus::Completed)
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.setFallback([](const RecordedRequest &) {
            CannedResponse r;
            r.contentType = "video/mp4";
            r.body = QByteArray(256 * 1024, 'v');
            return r;
        });
    }

    void init()
    {
        ++m_run;
        const QString root = m_dir.filePath(QString::number(m_run));
        m_store = std::make_unique<PreferenceStore>(root + QStringLiteral("/prefs.json"));
        m_prefs = std::make_unique<SharedPreferenceHelper>(m_store.get(), &m_secure);
        DownloadRepository::Options options;
        options.queueFilePath = root + QStringLiteral("/download_queue.json");
        options.defaultDirectory = root + QStringLiteral("/downloads");
        options.reveal = [](const QString &) { return true; };
        m_engine = std::make_unique<DownloadRepository>(m_prefs.get(), options);
        m_desktop = DesktopRecorder{};
        m_notifier = std::make_unique<DownloadCompletionNotifier>(m_desktop.desktop());
        m_notifier->init();
        m_bloc = std::make_unique<DownloadManagerBloc>(m_engine.get(), m_notifier.get());
    }

    void cleanup()
    {
        m_bloc.reset();
        m_engine.reset();
        m_notifier.reset();
    }

    // An enqueue sent before the start loads the engine first and keeps the new task; the files
    // arrive, each finished download is announced once, with its quality in the body.
    void enqueueBeforeStartAndAnnounce()
    {
        QSignalSpy states(m_bloc.get(), &BlocBase::stateChanged);
        enqueue(QStringLiteral("first.mp4"), QStringLiteral("فیلم اول"));
        QVERIFY(m_bloc->state().initialized);
        QCOMPARE(m_bloc->state().enqueueTick, 1);
        QCOMPARE(m_bloc->state().allCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        QTRY_COMPARE(m_desktop.shown.size(), 1);
        const DownloadTask done = taskNamed(QStringLiteral("فیلم اول"));
        QCOMPARE(m_desktop.shown.at(0), QStringLiteral("download-done-%1|دانلود کامل شد|«فیلم اول» (1080p) با موفقیت دانلود شد").arg(done.id));
        QCOMPARE(m_desktop.sounds, 1);
        QVERIFY(QFile(done.filePath).size() == 256 * 1024);

        // Later lists (another download) never announce the first again.
        enqueue(QStringLiteral("second.mp4"), QStringLiteral("فیلم دوم"));
        QCOMPARE(m_bloc->state().enqueueTick, 2);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        QTRY_COMPARE(m_desktop.shown.size(), 2);
        QVERIFY(m_desktop.shown.at(1).contains(QStringLiteral("«فیلم دوم»")));
        QTest::qWait(300);
        QCOMPARE(m_desktop.shown.size(), 2);
    }

    // Downloads finished in an earlier run are never announced; a download deleted and fetched
    // again is.
    void primingAndAnnouncingAgain()
    {
        enqueue(QStringLiteral("old.mp4"), QStringLiteral("قدیمی"));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);

        // A new run over the same queue file: the finished download is only primed.
        const QString queue = m_engine->queueFilePath();
        const QString folder = QFileInfo(taskNamed(QStringLiteral("قدیمی")).filePath).path();
        m_bloc.reset();
        DownloadRepository::Options options;
        options.queueFilePath = queue;
        options.defaultDirectory = folder;
        m_engine = std::make_unique<DownloadRepository>(m_prefs.get(), options);
        m_desktop = DesktopRecorder{};
        m_notifier = std::make_unique<DownloadCompletionNotifier>(m_desktop.desktop());
        m_bloc = std::make_unique<DownloadManagerBloc>(m_engine.get(), m_notifier.get());
        QCoro::waitFor(m_bloc->started());
        QCOMPARE(m_bloc->state().completedCount(), 1);
        QVERIFY(m_notifier->primed());
        QTest::qWait(200);
        QCOMPARE(m_desktop.shown.size(), 0);

        // Deleted, then downloaded again: announced.
        const QString id = m_bloc->state().tasks.at(0).id;
        m_bloc->deleteTask(id);
        QTRY_COMPARE(m_bloc->state().allCount(), 0);
        enqueue(QStringLiteral("old.mp4"), QStringLiteral("قدیمی"));
        QTRY_VERIFY_WITH_TIMEOUT(allDone() && m_bloc->state().allCount() == 1, 10000);
        QTRY_COMPARE(m_desktop.shown.size(), 1);
    }

    // The sound and the notification fail each on its own.
    void soundAndNotificationFailAlone()
    {
        DesktopRecorder recorder;
        recorder.soundWorks = false;
        DownloadCompletionNotifier noSound(recorder.desktop());
        noSound.init();
        noSound.onTasksUpdated({});
        noSound.onTasksUpdated({completed(QStringLiteral("1"), QStringLiteral("الف"))});
        QCOMPARE(recorder.shown.size(), 1);
        QVERIFY(recorder.shown.at(0).endsWith(QStringLiteral("«الف» با موفقیت دانلود شد")));

        DesktopRecorder offline;
        offline.setUpWorks = false;
        DownloadCompletionNotifier noNotices(offline.desktop());
        noNotices.init();
        noNotices.onTasksUpdated({});
        noNotices.onTasksUpdated({completed(QStringLiteral("1"), QStringLiteral("الف"))});
        QCOMPARE(offline.sounds, 1);
        QCOMPARE(offline.shown.size(), 0);
        QCOMPARE(offline.setUps, 2); // set-up retried at the announcement
        // Once the desktop offers notifications, the next announcement shows.
        offline.setUpWorks = true;
        noNotices.onTasksUpdated({completed(QStringLiteral("1"), QStringLiteral("الف")), completed(QStringLiteral("2"), QStringLiteral("ب"), QStringLiteral(" 720p "))});
        QCOMPARE(offline.shown.size(), 1);
        QVERIFY(offline.shown.at(0).endsWith(QStringLiteral("«ب» (720p) با موفقیت دانلود شد")));
    }

    // Selection: a tap on an item enters selection mode; a deleted selected task leaves the
    // selection with the next list; "select all and delete" deletes every task whatever the filter.
    void selectionAndBulkDeletion()
    {
        QCoro::waitFor(m_bloc->started());
        for (const QString &name : {QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")})
            enqueue(name, name);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        const QString a = taskNamed(QStringLiteral("a.mp4")).id;
        const QString b = taskNamed(QStringLiteral("b.mp4")).id;
        m_bloc->toggleItem(a);
        m_bloc->toggleItem(b);
        QVERIFY(m_bloc->state().selectionMode);
        QCOMPARE(m_bloc->state().selectedCount(), 2);
        m_bloc->toggleItem(b);
        QCOMPARE(m_bloc->state().selectedIds, QSet<QString>{a});
        m_bloc->toggleItem(b);

        const QString pathA = taskNamed(QStringLiteral("a.mp4")).filePath;
        m_bloc->deleteTask(a);
        QTRY_COMPARE(m_bloc->state().allCount(), 2);
        QCOMPARE(m_bloc->state().selectedIds, QSet<QString>{b});
        QTRY_VERIFY(!QFile::exists(pathA));

        m_bloc->toggleSelectionMode();
        QVERIFY(!m_bloc->state().selectionMode);
        QVERIFY(m_bloc->state().selectedIds.isEmpty());

        // Finished files among those to delete: the view asks first.
        m_bloc->toggleItem(b);
        QCOMPARE(m_bloc->bulkDeleteQuestion(false), QStringLiteral("1 فایل دانلودشده هم از دستگاه پاک می‌شود. حذف شود؟"));
        QCOMPARE(m_bloc->bulkDeleteQuestion(true), QStringLiteral("2 فایل دانلودشده هم از دستگاه پاک می‌شود. حذف شود؟"));
        m_bloc->toggleSelectionMode();

        m_bloc->setFilter(int(DownloadFilter::Error));
        QVERIFY(m_bloc->state().filteredEmpty());
        QCoro::waitFor(m_bloc->selectAllAndDelete());
        QTRY_COMPARE(m_bloc->state().allCount(), 0);
        QVERIFY(!m_bloc->state().selectionMode);
    }

    // Progress changes rows; it never resets the list. New tasks come in at the top.
    void listModelChangesRows()
    {
        QCoro::waitFor(m_bloc->started());
        QAbstractItemModel *items = m_bloc->items();
        QSignalSpy resets(items, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(items, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(items, &QAbstractItemModel::dataChanged);
        enqueue(QStringLiteral("one.mp4"), QStringLiteral("one"));
        enqueue(QStringLiteral("two.mp4"), QStringLiteral("two"));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 2);
        QVERIFY(changed.size() > 0);
        QCOMPARE(items->rowCount(), 2);
        QCOMPARE(items->data(items->index(0, 0), DownloadTasksModel::TitleRole).toString(), QStringLiteral("two"));
        QCOMPARE(items->data(items->index(1, 0), DownloadTasksModel::StatusLineRole).toString(), QStringLiteral("دانلود تکمیل شده"));

        // The filter removes and brings back rows the same way.
        m_bloc->setFilter(int(DownloadFilter::Paused));
        QCOMPARE(items->rowCount(), 0);
        m_bloc->setFilter(int(DownloadFilter::Completed));
        QCOMPARE(items->rowCount(), 2);
        QCOMPARE(resets.size(), 0);
    }

    // The title page's tray: hidden until something is queued while the page is open (also a
    // file already in the queue), hidden again by its close button; it lists the four newest
    // downloads of the whole list, and its one action plays a finished file.
    void trayOfATitlePage()
    {
        QCoro::waitFor(m_bloc->started());
        for (const QString &name : {QStringLiteral("1.mp4"), QStringLiteral("2.mp4"), QStringLiteral("3.mp4"), QStringLiteral("4.mp4")})
            enqueue(name, name);
        DownloadsTrayState tray(m_bloc.get());
        QVERIFY(!tray.isVisible());
        enqueue(QStringLiteral("5.mp4"), QStringLiteral("5.mp4"));
        QVERIFY(tray.isVisible());
        tray.close();
        QVERIFY(!tray.isVisible());
        enqueue(QStringLiteral("5.mp4"), QStringLiteral("5.mp4"));
        QCOMPARE(m_bloc->state().allCount(), 5);
        QVERIFY2(tray.isVisible(), "queued again: the counter grew");

        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        const QAbstractItemModel *recent = m_bloc->recent();
        QCOMPARE(recent->rowCount(), 4);
        QStringList titles;
        for (int row = 0; row < recent->rowCount(); ++row)
            titles.append(recent->data(recent->index(row, 0), DownloadTasksModel::TitleRole).toString());
        QCOMPARE(titles, (QStringList{QStringLiteral("5.mp4"), QStringLiteral("4.mp4"), QStringLiteral("3.mp4"), QStringLiteral("2.mp4")}));
        QCOMPARE(recent->data(recent->index(0, 0), DownloadTasksModel::ShortStatusRole).toString(), QStringLiteral("تکمیل"));
        QCOMPARE(recent->data(recent->index(0, 0), DownloadTasksModel::ActionTipRole).toString(), QStringLiteral("پخش در پلیر برنامه"));

        QSignalSpy pushes(m_bloc.get(), &DownloadManagerBloc::pushRequested);
        m_bloc->primaryAction(recent->data(recent->index(0, 0), DownloadTasksModel::IdRole).toString());
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/player"));
    }

    // A finished file plays in the application's player; one deleted from the disk says so and
    // stays completed.
    void playingAFinishedDownload()
    {
        enqueue(QStringLiteral("play.mp4"), QStringLiteral("پخش"));
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 10000);
        const DownloadTask task = taskNamed(QStringLiteral("پخش"));
        QSignalSpy pushes(m_bloc.get(), &DownloadManagerBloc::pushRequested);
        QSignalSpy messages(m_bloc.get(), &DownloadManagerBloc::message);
        m_bloc->play(task.id);
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/player"));
        const auto args = pushes.at(0).at(1).value<PlayerArgs>();
        QVERIFY(args.isLocalPlayback());
        QCOMPARE(args.filePath, task.filePath);

        QVERIFY(QFile::remove(task.filePath));
        m_bloc->play(task.id);
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("فایل دانلود شده پیدا نشد"));
        QCOMPARE(taskNamed(QStringLiteral("پخش")).status, DownloadTaskStatus::Completed);
    }
};

QTEST_GUILESS_MAIN(TestDownloadManager)
#include "tst_download_manager.moc"
