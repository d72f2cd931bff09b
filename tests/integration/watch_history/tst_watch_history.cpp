// The watch-history database on a real SQLite file: table shapes, the statements of each
// data-access object, the repository's save rules, overlapping saves, reopening, a process killed
// while saving, and paths that cannot hold a database.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "repository/video_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

// Everything a test needs over one open file.
struct History
{
    // Declared first because the data-access objects are built from its pointer: it is opened
    // before them and, as members are destroyed in reverse order, closed after them and the
    // repository.
    std::unique_ptr<VelmoraDatabase> db;
    WatchDao watch{nullptr};
    WatchedEpisodeDao watchedEpisodes{nullptr};
    WatchedMovieDao watchedMovies{nullptr};
    WatchingEpisodeDao watching{nullptr};
    std::unique_ptr<VideoRepository> repo;

    // Opening may throw DatabaseError, and then no History exists. The repository's first argument
    // is null; the cases call only its save, read and delete methods for the four tables.
    explicit History(const QString &path)
        : db(VelmoraDatabase::open(path))
        , watch(db.get())
        , watchedEpisodes(db.get())
        , watchedMovies(db.get())
        , watching(db.get())
        , repo(std::make_unique<VideoRepository>(nullptr, &watch, &watchedEpisodes, &watchedMovies, &watching))
    {
    }

    // Table name and condition go in as plain text, since SQL cannot bind them as values. A failed
    // query gives -1, so it cannot pass for an empty table where 0 is expected.
    int count(const QString &table, const QString &where = {}) const
    {
        QSqlQuery q(db->connection());
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // Gives the first column of the first row. A failed query or no row gives an invalid value,
    // which converts to 0 or an empty text; no case expects either of these from it.
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(db->connection());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
};

// Builds a row without pk, updatedAt or isSavedRemotely, which keep their defaults unless the case
// sets them. Films pass -1 for both season and episode.
WatchData progress(qint64 id, int season, int episode, qint64 time)
{
    WatchData row;
    row.id = id;
    row.type = QStringLiteral("subtitle");
    row.quality = QStringLiteral("1080p");
    row.qualityCode = QStringLiteral("fhd");
    row.time = time;
    row.duration = 5'400'000;
    row.season = season;
    row.episode = episode;
    row.audioTrack = 1;
    row.subtitleTrack = 0;
    return row;
}

// The child mode of the kill test: saves progress forever, printing each committed time.
int runWriter(const QString &path)
{
    History h(path);
    // There is no normal end: the parent kills the process. Every save has the same id, season and
    // episode, so one row is rewritten again and again with a rising time.
    for (qint64 i = 1;; ++i) {
        const auto state = QCoro::waitFor(h.repo->saveWatchData(progress(7, 0, 0, i * 1000)));
        if (!state.isSuccess())
            return 2;
        // Printed only after the save succeeded, so each number the parent reads stands for a
        // committed time of i * 1000.
        std::printf("%lld\n", static_cast<long long>(i));
        // Output to a pipe is collected in a buffer; without the flush the numbers would reach the
        // parent late and in large blocks.
        std::fflush(stdout);
    }
}

} // namespace

// Each case works on database files of its own, so the order of cases does not matter. Statements
// are tried on the data-access objects directly, save rules through the repository, and the
// results are often read back with plain SQL so that a fault in a read method cannot hide one in a
// write.
class TestWatchHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_fileNo = 0;

    // The counter rises with each call, giving case1, case2 and so on. None of these folders
    // exists yet, so opening the database has to create them.
    QString freshPath() { return m_dir.filePath(QStringLiteral("case%1/velmora.db").arg(++m_fileNo)); }

private Q_SLOTS:
    void tablesAreCreatedAsDeclared_data()
    {
        QTest::addColumn<QString>("table");
        // name:type:notnull:pk, in column order
        QTest::addColumn<QStringList>("columns");
        // For example, "pk:INTEGER:0:1" is a column pk of type INTEGER, not declared NOT NULL, and
        // first in the primary key.
        QTest::newRow("WatchData") << QStringLiteral("WatchData")
                                   << QStringList{"pk:INTEGER:0:1",        "id:INTEGER:1:0",
                                                  "type:TEXT:1:0",         "quality:TEXT:1:0",
                                                  "qualityCode:TEXT:1:0",  "time:INTEGER:1:0",
                                                  "duration:INTEGER:1:0",  "season:INTEGER:1:0",
                                                  "episode:INTEGER:1:0",   "audioTrack:INTEGER:1:0",
                                                  "subtitleTrack:INTEGER:1:0", "updatedAt:INTEGER:1:0",
                                                  "isSavedRemotely:INTEGER:1:0"};
        // Here pk is declared NOT NULL, unlike in WatchData and WatchingEpisode.
        QTest::newRow("WatchedEpisode") << QStringLiteral("WatchedEpisode")
                                        << QStringList{"pk:INTEGER:1:1",      "id:INTEGER:1:0", "season:INTEGER:1:0",
                                                       "episode:INTEGER:1:0", "type:TEXT:1:0",  "time:INTEGER:1:0"};
        QTest::newRow("WatchedMovie") << QStringLiteral("WatchedMovie")
                                      << QStringList{"id:INTEGER:1:1", "time:INTEGER:1:0"};
        QTest::newRow("WatchingEpisode") << QStringLiteral("WatchingEpisode")
                                         << QStringList{"pk:INTEGER:0:1",      "id:INTEGER:1:0",
                                                        "season:INTEGER:1:0",  "episode:INTEGER:1:0",
                                                        "time:INTEGER:1:0",    "duration:INTEGER:1:0",
                                                        "type:TEXT:1:0"};
    }
    void tablesAreCreatedAsDeclared()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        History h(freshPath());
        QSqlQuery q(h.db->connection());
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(`%1`)").arg(table)));
        QStringList seen;
        while (q.next()) {
            seen << QStringLiteral("%1:%2:%3:%4")
                        .arg(q.value("name").toString(), q.value("type").toString(), q.value("notnull").toString(),
                             q.value("pk").toString());
        }
        // Comparing the lists whole checks the column order too, and also catches extra or missing
        // columns.
        QCOMPARE(seen, columns);
        // table_info does not report AUTOINCREMENT. SQLite keeps the text of the CREATE statement,
        // so the rest of the declaration is checked there.
        const QString sql =
            h.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)).toString();
        QVERIFY2(sql.startsWith(QStringLiteral("CREATE TABLE `%1` (`").arg(table)), qPrintable(sql));
        // WatchedMovie has no pk column: the film's id is itself the key.
        if (table != QLatin1String("WatchedMovie"))
            QVERIFY2(sql.contains(QLatin1String("`pk` INTEGER PRIMARY KEY AUTOINCREMENT")), qPrintable(sql));
    }

    void connectionSettings()
    {
        History h(freshPath());
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        // SQLite holds foreign_keys and synchronous per connection, not in the file, so they have
        // to be asked over the very connection that open() set up.
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        // The names are listed because AUTOINCREMENT makes SQLite add a table of its own, which
        // would otherwise be counted.
        QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                         "('WatchData','WatchedEpisode','WatchedMovie','WatchingEpisode')"))
                     .toInt(),
                 4);
    }

    void watchDaoStatements()
    {
        History h(freshPath());
        // Rows map back field by field, negative film indexes and the flag included.
        WatchData film = progress(10, -1, -1, 90'000);
        film.updatedAt = 1000;
        film.isSavedRemotely = true;
        film.audioTrack = -1;
        // The new key is put back into the struct so that the whole row can be compared with what
        // is read.
        film.pk = h.watch.insert(film);
        QCOMPARE(h.watch.getData(10, -1, -1), std::optional<WatchData>(film));

        // getData: newest updatedAt first, then highest pk.
        WatchData a = progress(20, 0, 4, 1000);
        a.updatedAt = 500;
        a.pk = h.watch.insert(a);
        WatchData b = progress(20, 0, 4, 2000);
        b.updatedAt = 900;
        b.pk = h.watch.insert(b);
        WatchData c = progress(20, 0, 4, 3000);
        c.updatedAt = 900;
        c.pk = h.watch.insert(c);
        // a has updatedAt 500, while b and c share 900, so the tie is settled by the higher pk,
        // that of c.
        QCOMPARE(h.watch.getData(20, 0, 4)->pk, c.pk);
        QVERIFY(!h.watch.getData(20, 0, 5));

        // getLatestById: any season and episode, time 0 skipped.
        WatchData other = progress(20, 1, 0, 0);
        // This row is the newest by far but stands at time 0, so the latest progress is still c.
        // Once its time becomes 10 it wins.
        other.updatedAt = 5000;
        other.pk = h.watch.insert(other);
        QCOMPARE(h.watch.getLatestById(20)->pk, c.pk);
        other.time = 10;
        h.watch.update(other);
        QCOMPARE(h.watch.getLatestById(20)->pk, other.pk);
        QCOMPARE(h.watch.getData(20, 1, 0)->time, 10);

        // Unsent rows only.
        QCOMPARE(h.watch.getUnsavedRemotelyData().size(), 4);

        // Insert with an existing pk replaces that row.
        WatchData replaced = a;
        replaced.time = 4242;
        // The copy carries a's pk, so the insert returns that same key and the post still has four
        // rows.
        QCOMPARE(h.watch.insert(replaced), *a.pk);
        QCOMPARE(h.count("WatchData", "id = 20"), 4);
        QCOMPARE(h.scalar(QStringLiteral("SELECT time FROM WatchData WHERE pk = %1").arg(*a.pk)).toLongLong(), 4242);

        // b is kept although c would win in getData(), which shows that the given pk decides and
        // not the age. The row of season 1 is outside the given episode and stays.
        h.watch.deleteDuplicatesExcept(20, 0, 4, *b.pk);
        QCOMPARE(h.count("WatchData", "id = 20 AND season = 0 AND episode = 4"), 1);
        QCOMPARE(h.watch.getData(20, 0, 4)->pk, b.pk);

        // Deleting a post's data removes every season and episode and nothing of other posts.
        h.watch.deleteWithId(20);
        QCOMPARE(h.count("WatchData", "id = 20"), 0);
        // The film with id 10 is the one row left.
        QCOMPARE(h.count("WatchData"), 1);
        h.watch.deleteAll();
        QCOMPARE(h.count("WatchData"), 0);
    }

    void otherDaoStatements()
    {
        History h(freshPath());
        // WatchedMovie: an existing id gets the new time.
        h.watchedMovies.insert({5, 100});
        // The id is the key, so this replaces the first row: two films remain, and film 5 has time
        // 200.
        h.watchedMovies.insert({5, 200});
        h.watchedMovies.insert({6, 300});
        QCOMPARE(h.count("WatchedMovie"), 2);
        QCOMPARE(h.scalar(QStringLiteral("SELECT time FROM WatchedMovie WHERE id = 5")).toLongLong(), 200);

        // WatchedEpisode: rows of one post; the repository stamps the time.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The time is passed as 0, so a stored time not earlier than the moment noted above must
        // come from the repository.
        QVERIFY(QCoro::waitFor(h.repo->saveWatchedEpisode({std::nullopt, 5, 0, 1, "subtitle", 0})).isSuccess());
        QVERIFY(QCoro::waitFor(h.repo->saveWatchedEpisode({std::nullopt, 5, 1, 0, "subtitle", 0})).isSuccess());
        // This goes past the repository to another post, and must not turn up among the episodes
        // of post 5.
        h.watchedEpisodes.insert({std::nullopt, 6, 0, 0, "subtitle", 1});
        const auto episodes = QCoro::waitFor(h.repo->getWatchedEpisodes(5));
        QCOMPARE(episodes.data()->size(), 2);
        QCOMPARE(episodes.data()->at(1).season, 1);
        QVERIFY(episodes.data()->at(0).pk.has_value());
        QVERIFY(episodes.data()->at(0).time >= before);

        // WatchingEpisode: newest pk wins; update and delete by pk.
        WatchingEpisode w{std::nullopt, 9, 0, 2, 1000, 60000, "dubbed"};
        w.pk = h.watching.insert(w);
        WatchingEpisode w2 = w;
        // Without a pk the insert adds a second row for the same episode; with the copied pk it
        // would have replaced the first.
        w2.pk.reset();
        w2.time = 2000;
        w2.pk = h.watching.insert(w2);
        QCOMPARE(h.watching.getEpisode(9, 0, 2), std::optional<WatchingEpisode>(w2));
        w2.time = 3000;
        h.watching.update(w2);
        QCOMPARE(h.watching.getEpisode(9, 0, 2)->time, 3000);
        h.watching.deleteEpisode(w2);
        // With the newer row gone the older one shows again, so the delete went by pk and not by
        // episode.
        QCOMPARE(h.watching.getEpisode(9, 0, 2), std::optional<WatchingEpisode>(w));

        // The sign-out clearing empties every table.
        h.watchedEpisodes.deleteAll();
        h.watch.deleteAll();
        h.watching.deleteAll();
        h.watchedMovies.deleteAll();
        for (const char *table : {"WatchData", "WatchedEpisode", "WatchedMovie", "WatchingEpisode"})
            QCOMPARE(h.count(table), 0);
    }

    void saveWatchDataKeepsOneRow()
    {
        History h(freshPath());
        const auto first = QCoro::waitFor(h.repo->saveWatchData(progress(1, -1, -1, 10'000)));
        QVERIFY(first.isSuccess());
        QVERIFY(first.data()->updatedAt > 0);
        // Stamps count in milliseconds. Two saves within the same one would get equal stamps, and
        // the check for a later updatedAt would fail.
        QTest::qWait(2); // a later stamp
        WatchData again = progress(1, -1, -1, 20'000);
        again.isSavedRemotely = true;
        const auto second = QCoro::waitFor(h.repo->saveWatchData(again));
        QCOMPARE(h.count("WatchData"), 1);
        const auto stored = QCoro::waitFor(h.repo->getWatchData(1, -1, -1)).data();
        QCOMPARE(stored->time, 20'000);
        // The same pk means that the second save changed the existing row instead of deleting it
        // and adding a new one.
        QCOMPARE(stored->pk, first.data()->pk);
        QVERIFY(stored->updatedAt > first.data()->updatedAt);
        QVERIFY(stored->isSavedRemotely);

        // Rows left by an interrupted older save collapse into the newest one.
        WatchData stray = progress(1, -1, -1, 30'000);
        // The strays get the stored row's stamp and no pk, so the two inserts add real duplicates:
        // three rows of equal age, which the next save must bring down to one.
        stray.updatedAt = stored->updatedAt;
        h.watch.insert(stray);
        h.watch.insert(stray);
        QCOMPARE(h.count("WatchData"), 3);
        QVERIFY(QCoro::waitFor(h.repo->saveWatchData(progress(1, -1, -1, 40'000))).isSuccess());
        QCOMPARE(h.count("WatchData"), 1);
        QCOMPARE(h.scalar(QStringLiteral("SELECT time FROM WatchData")).toLongLong(), 40'000);
    }

    void playingFromTheStartHidesTheContinueOffer()
    {
        History h(freshPath());
        // The row is stored, yet a time of 0 is no progress to continue from, so the
        // latest-progress query finds nothing.
        QVERIFY(QCoro::waitFor(h.repo->saveWatchData(progress(3, 0, 1, 0))).isSuccess());
        QVERIFY(!QCoro::waitFor(h.repo->getLatestWatchData(3)).data());
        QVERIFY(QCoro::waitFor(h.repo->saveWatchData(progress(3, 0, 0, 50'000))).isSuccess());
        QCOMPARE(QCoro::waitFor(h.repo->getLatestWatchData(3)).data()->episode, 0);
        // The newer row of episode 1 at time 0 does not hide the older progress of episode 0.
        QVERIFY(QCoro::waitFor(h.repo->saveWatchData(progress(3, 0, 1, 0))).isSuccess());
        QCOMPARE(QCoro::waitFor(h.repo->getLatestWatchData(3)).data()->time, 50'000);
        // "From the start" on the same episode: no continue offer until new progress.
        QVERIFY(QCoro::waitFor(h.repo->saveWatchData(progress(3, 0, 0, 0))).isSuccess());
        // Both episodes now stand at time 0, so no row is left to offer, although the table still
        // holds them.
        QVERIFY(!QCoro::waitFor(h.repo->getLatestWatchData(3)).data());
        // Removes the rows of both episodes, since it goes by the post's id alone.
        QVERIFY(QCoro::waitFor(h.repo->deleteWatchDataWithId(3)).isSuccess());
        QCOMPARE(h.count("WatchData"), 0);
    }

    void saveWatchingEpisodeUpdatesInPlace()
    {
        History h(freshPath());
        const auto inserted = QCoro::waitFor(h.repo->saveWatchingEpisode({std::nullopt, 4, 1, 2, 1000, 60000, "dubbed"}));
        QVERIFY(inserted.data()->pk);
        // No pk is given, so the repository has to find the row by id, season and episode. The
        // type changes as well, which shows that it is not part of that match.
        const auto updated = QCoro::waitFor(h.repo->saveWatchingEpisode({std::nullopt, 4, 1, 2, 5000, 61000, "subtitle"}));
        QCOMPARE(updated.data()->pk, inserted.data()->pk);
        QCOMPARE(h.count("WatchingEpisode"), 1);
        const auto stored = QCoro::waitFor(h.repo->getWatchingEpisode(4, 1, 2)).data();
        QCOMPARE(stored, std::optional<WatchingEpisode>(WatchingEpisode{inserted.data()->pk, 4, 1, 2, 5000, 61000,
                                                                        "subtitle"}));
        // The row read back carries its pk, which the delete statement goes by.
        QVERIFY(QCoro::waitFor(h.repo->deleteWatchingEpisode(*stored)).isSuccess());
        QVERIFY(!QCoro::waitFor(h.repo->getWatchingEpisode(4, 1, 2)).data());
    }

    // Saves started together, and saves from two connections on two threads, leave one row.
    void overlappingSavesKeepOneRow()
    {
        const QString path = freshPath();
        {
            History h(path);
            // Both saves are started before either is awaited, so if they pause midway their steps
            // can interleave.
            auto t1 = h.repo->saveWatchData(progress(8, 2, 3, 1000));
            auto t2 = h.repo->saveWatchData(progress(8, 2, 3, 2000));
            QVERIFY(QCoro::waitFor(t1).isSuccess());
            QVERIFY(QCoro::waitFor(t2).isSuccess());
            QCOMPARE(h.count("WatchData"), 1);
        }
        // The thread gets its own copy of the path and opens its own History inside: a Qt database
        // connection may be used only in the thread that made it. The two writers therefore meet
        // in the file, not in a shared object.
        auto writer = [path](qint64 base) {
            return QThread::create([path, base] {
                History h(path);
                for (int i = 0; i < 150; ++i) {
                    // A failed QVERIFY would merely leave the lambda and let the thread end
                    // quietly, so a failed save stops the whole program instead.
                    if (!QCoro::waitFor(h.repo->saveWatchData(progress(8, 2, 3, base + i))).isSuccess())
                        qFatal("a save failed");
                    WatchingEpisode w{std::nullopt, 8, 2, 3, base + i, 1000, "dubbed"};
                    if (!QCoro::waitFor(h.repo->saveWatchingEpisode(w)).isSuccess())
                        qFatal("an episode save failed");
                }
            });
        };
        // The caller owns a thread made by QThread::create(). Both are waited for below, before
        // their pointers go, as a running QThread must not be destroyed.
        std::unique_ptr<QThread> a(writer(100'000));
        std::unique_ptr<QThread> b(writer(200'000));
        a->start();
        b->start();
        QVERIFY(a->wait());
        QVERIFY(b->wait());
        History h(path);
        QCOMPARE(h.count("WatchData"), 1);
        QCOMPARE(h.count("WatchingEpisode"), 1);
        const qint64 last = h.watch.getData(8, 2, 3)->time;
        // Each writer counts i from 0 to 149 and ends with base + 149, so whichever saved last
        // leaves 100149 or 200149. Any other time would mean that a final save was lost.
        QVERIFY2(last == 100'149 || last == 200'149, qPrintable(QString::number(last)));
    }

    void reopeningKeepsData()
    {
        const QString path = freshPath();
        std::optional<qint64> pk;
        {
            // The inner block closes the database, so the second History reads what reached the
            // disk.
            History h(path);
            pk = QCoro::waitFor(h.repo->saveWatchData(progress(11, 0, 0, 12'000))).data()->pk;
            h.watchedMovies.insert({11, 77});
        }
        History h(path);
        QCOMPARE(h.watch.getData(11, 0, 0)->pk, pk);
        QCOMPARE(h.count("WatchedMovie"), 1);
        // Opening an existing file must leave its schema version as it was.
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    // A writer killed at an arbitrary moment leaves a sound file with every save it reported.
    void killedWriterLosesNothingCommitted()
    {
        const QString path = freshPath();
        QProcess child;
        // The child is this same program; the variable set below makes main() run the writer
        // instead of the tests.
        child.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_WATCH_WRITER"), path);
        child.setProcessEnvironment(env);
        child.start();
        QVERIFY(child.waitForStarted());
        qint64 lastReported = 0;
        QByteArray pending;
        // Waits for at least 300 reported saves, so that the kill falls in the middle of steady
        // writing and not during the set-up.
        while (lastReported < 300) {
            QVERIFY2(child.waitForReadyRead(30'000), "the writer stopped reporting");
            pending += child.readAllStandardOutput();
            // Output arrives in arbitrary pieces, so only the part up to the last line end is
            // read. From "298\n299\n30" it takes 299 and keeps "30" until the rest of that number
            // comes.
            const qsizetype end = pending.lastIndexOf('\n');
            if (end < 0)
                continue;
            const QList<QByteArray> lines = pending.left(end).split('\n');
            // The numbers only rise, so the last complete line is enough.
            lastReported = lines.last().trimmed().toLongLong();
            pending = pending.mid(end + 1);
        }
        // On Unix this sends SIGKILL: the writer gets no chance to finish a save or close its
        // database.
        child.kill();
        QVERIFY(child.waitForFinished());

        History h(path);
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(h.count("WatchData"), 1);
        // The writer may have committed more saves between the last read and the kill, so the
        // stored time may be higher but never lower. A last report of 300 demands at least 300000.
        QVERIFY(h.watch.getData(7, 0, 0)->time >= lastReported * 1000);
    }

    void unusablePathsThrow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder under a file") << "underFile";
        QTest::newRow("path is a folder") << "folder";
        QTest::newRow("file is not a database") << "garbage";
        QTest::newRow("empty path") << "empty";
    }
    void unusablePathsThrow()
    {
        QFETCH(QString, kind);
        // Stays empty for the "empty" row, which none of the branches below handles.
        QString path;
        if (kind == QLatin1String("underFile")) {
            const QString file = m_dir.filePath(QStringLiteral("plain-file"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            // A folder cannot be created below a plain file, so this path can never come into
            // being.
            path = file + QStringLiteral("/sub/velmora.db");
        } else if (kind == QLatin1String("folder")) {
            path = m_dir.filePath(QStringLiteral("a-folder"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("garbage")) {
            path = m_dir.filePath(QStringLiteral("garbage/velmora.db"));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text does not begin with SQLite's file header, so the file exists and can be
            // opened but is no database. Leaving the block closes it, which puts the bytes on disk
            // before the open below.
            f.write(QByteArray(8192, 'z'));
        }
        // The flag tells a thrown DatabaseError from an open that went through. An exception of
        // another kind is not caught here and fails the case too.
        bool threw = false;
        try {
            auto db = VelmoraDatabase::open(path);
        } catch (const DatabaseError &e) {
            threw = true;
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(threw);
    }
};

// Written out instead of using a QTEST macro because the program has two roles: with the variable
// set it is the writer of the kill test, otherwise it runs the cases. The choice comes before
// qExec(), so the child never starts tests of its own.
int main(int argc, char **argv)
{
    // Created before either role begins, since the waits on coroutines need its event loop.
    QCoreApplication app(argc, argv);
    const QString writerPath = qEnvironmentVariable("VELMORA_WATCH_WRITER");
    if (!writerPath.isEmpty())
        return runWriter(writerPath);
    TestWatchHistory test;
    // Tells QtTest where this source lies, which the ready-made main macros would otherwise do.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watch_history.moc"
