// The download engine killed mid-flight: three concurrent downloads from the demo service behind a
// throttle, the engine's process (download_soak_worker) killed with SIGKILL at a random moment of
// each round and started again, then left to finish. After every kill the queue file must read
// back whole (a JSON list the engine takes without leaving a record out) and every file on the
// disk must be the beginning of its source; at the end every file must be the source (SHA-256).
// Prints the rounds, the figures and "ratio: X" = files matching / files expected; the status is
// 0 only when every check held.
//
//   bench_download_soak [--rounds 30] [--size 16777216] [--bandwidth 262144] [--seed N]
//                       [--kill-after 200:2000]   (the window of each kill in ms: after the
//                       worker's start in even rounds, after its downloads began in odd ones)

#include "common/bench_demo.h"
#include "data/local/download_task.h"
#include "src/download_pattern.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr qint64 kChunk = 1024 * 1024;
constexpr int kFiles = 3;
// The worker gets its downloads going well within this, even under sanitizers on a busy machine.
constexpr int kRunningLimitMs = 60 * 1000;

struct Settings
{
    int rounds = 30;
    qint64 size = 16 * kChunk;
    qint64 bandwidth = 256 * 1024; // bytes per second and connection
    quint64 seed = 0;
    int killFromMs = 200;
    int killToMs = 2000;
};

// What one look at the queue file and the files found.
struct Look
{
    bool queueExists = false;
    QString problem;           // empty when everything held
    qint64 bytesOnDisk = 0;    // of the queue's started files
    QStringList cutOffWrites;  // temporary files of queue writes that a kill cut off
    QHash<QString, QString> status; // by file name
};

QByteArray sourceSha256(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 offset = 0; offset < size; offset += kChunk)
        hash.addData(download_pattern::bytes(offset, qMin(kChunk, size - offset), 0));
    return hash.result().toHex();
}

QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Empty when the file holds the first bytes of the source and no more than the source has.
QString prefixProblem(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read").arg(QFileInfo(path).fileName());
    if (file.size() > size)
        return QStringLiteral("%1 has %2 bytes, more than the source's %3").arg(QFileInfo(path).fileName()).arg(file.size()).arg(size);
    for (qint64 offset = 0; offset < file.size(); offset += kChunk) {
        const QByteArray chunk = file.read(kChunk);
        const QByteArray expected = download_pattern::bytes(offset, chunk.size(), 0);
        if (chunk != expected) {
            qint64 at = 0;
            while (at < chunk.size() && chunk.at(at) == expected.at(at))
                ++at;
            return QStringLiteral("%1 differs from the source at byte %2").arg(QFileInfo(path).fileName()).arg(offset + at);
        }
    }
    return {};
}

Look look(const QString &queuePath, qint64 size)
{
    Look out;
    QFile queue(queuePath);
    out.queueExists = queue.exists();
    out.cutOffWrites = QFileInfo(queuePath).absoluteDir().entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(queuePath).fileName() + QLatin1Char('.'));
    if (!out.queueExists)
        return out;
    if (!queue.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("the queue file cannot be opened: ") + queue.errorString();
        return out;
    }
    const QByteArray json = queue.readAll();
    if (!QJsonDocument::fromJson(json).isArray()) {
        out.problem = QStringLiteral("the queue file is not a JSON list: ") + QString::fromUtf8(json.left(200));
        return out;
    }
    const download_queue::ReadResult read = download_queue::fromJson(json);
    if (read.unreadable || read.skippedRecords > 0 || read.tasks.size() > kFiles) {
        out.problem = QStringLiteral("the engine reads the queue file as %1 (%2 records left out, %3 tasks)")
                          .arg(read.unreadable ? QStringLiteral("unreadable") : QStringLiteral("readable"))
                          .arg(read.skippedRecords)
                          .arg(read.tasks.size());
        return out;
    }
    QStringList problems;
    for (const DownloadTask &t : read.tasks) {
        const QString name = QFileInfo(t.filePath).fileName();
        out.status.insert(name, downloadStatusName(t.status));
        if (!t.fileStarted || !QFileInfo(t.filePath).isFile())
            continue;
        const qint64 onDisk = QFileInfo(t.filePath).size();
        out.bytesOnDisk += onDisk;
        if (const QString problem = prefixProblem(t.filePath, size); !problem.isEmpty())
            problems << problem;
        else if (t.status == DownloadTaskStatus::Completed && onDisk != size)
            problems << QStringLiteral("%1 is completed with %2 of %3 bytes").arg(name).arg(onDisk).arg(size);
    }
    out.problem = problems.join(QStringLiteral("; "));
    return out;
}

// Waits for the worker's "running" line; false when it ended (or stayed silent) before.
bool waitForRunning(QProcess &process)
{
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    while (!out.contains("running\n")) {
        const qint64 left = kRunningLimitMs - waited.elapsed();
        if (left <= 0 || (!process.waitForReadyRead(int(left)) && process.state() != QProcess::Running))
            return out.contains("running\n") || process.readAllStandardOutput().contains("running\n");
        out += process.readAllStandardOutput();
    }
    return true;
}

// The service's answers to the soak's files, by status, and how many asked for a range: "requests:
// 41 (38 ranged), 200 x3, 206 x38".
QString requestFigures(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no request log)");
    QMap<int, int> byStatus;
    int all = 0;
    int ranged = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/files/soak-")))
            continue;
        ++all;
        ranged += o.value(QStringLiteral("range")).toString().isEmpty() ? 0 : 1;
        ++byStatus[o.value(QStringLiteral("status")).toInt()];
    }
    QStringList parts{QStringLiteral("%1 (%2 ranged)").arg(all).arg(ranged)};
    for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it)
        parts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

QString statusLine(const Look &l)
{
    QStringList parts;
    QStringList names = l.status.keys();
    names.sort();
    for (const QString &name : std::as_const(names))
        parts << name + QLatin1Char('=') + l.status.value(name);
    return parts.isEmpty() ? QStringLiteral("(empty)") : parts.join(QLatin1Char(' '));
}

bool parseSettings(const QCoreApplication &app, Settings &s)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rounds({QStringLiteral("rounds")}, QStringLiteral("Kills and restarts (30)."), QStringLiteral("n"));
    const QCommandLineOption size({QStringLiteral("size")}, QStringLiteral("Each file's size in bytes (16 MiB)."), QStringLiteral("bytes"));
    const QCommandLineOption bandwidth({QStringLiteral("bandwidth")}, QStringLiteral("The service's throttle per connection, bytes/s (256 KiB)."), QStringLiteral("bytes"));
    const QCommandLineOption seed({QStringLiteral("seed")}, QStringLiteral("The kills' random seed (default: the clock)."), QStringLiteral("n"));
    const QCommandLineOption window({QStringLiteral("kill-after")}, QStringLiteral("The kill's window in ms after the start (200:2000)."), QStringLiteral("from:to"));
    parser.addOptions({rounds, size, bandwidth, seed, window});
    parser.process(app);
    bool ok = true;
    const auto number = [&](const QCommandLineOption &o, auto fallback) -> decltype(fallback) {
        if (!parser.isSet(o))
            return fallback;
        bool good = false;
        const qlonglong v = parser.value(o).toLongLong(&good);
        ok = ok && good && v >= 0;
        return decltype(fallback)(v);
    };
    s.rounds = number(rounds, s.rounds);
    s.size = number(size, s.size);
    s.bandwidth = number(bandwidth, s.bandwidth);
    s.seed = parser.isSet(seed) ? number(seed, quint64(0)) : quint64(QDateTime::currentMSecsSinceEpoch());
    if (parser.isSet(window)) {
        const QStringList w = parser.value(window).split(QLatin1Char(':'));
        s.killFromMs = w.value(0).toInt();
        s.killToMs = w.value(1).toInt();
        ok = ok && w.size() == 2 && s.killFromMs >= 0 && s.killToMs >= s.killFromMs;
    }
    ok = ok && s.size >= 1 && s.bandwidth >= 1;
    if (!ok)
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings s;
    if (!parseSettings(app, s))
        return 2;

    DemoService service;
    if (!bench::startDemoService(service, {QStringLiteral("--bandwidth"), QString::number(s.bandwidth)}))
        return 2;
    QTemporaryDir dir;
    const QString queuePath = dir.filePath(QStringLiteral("support/download_queue.json"));
    const QString downloads = dir.filePath(QStringLiteral("downloads"));
    const QString worker = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("download_soak_worker"));
    const QStringList workerArguments{QStringLiteral("--queue"), queuePath, QStringLiteral("--downloads"), downloads,
                                      QStringLiteral("--base"), QStringLiteral("http://127.0.0.1:%1").arg(service.mediaPort),
                                      QStringLiteral("--size"), QString::number(s.size)};
    std::printf("seed: %llu\nfiles: %d x %lld bytes, throttle %lld bytes/s per connection, kills %d..%d ms after the start or after the downloads began, in turn\n",
                static_cast<unsigned long long>(s.seed), kFiles, static_cast<long long>(s.size),
                static_cast<long long>(s.bandwidth), s.killFromMs, s.killToMs);
    std::fflush(stdout);

    std::mt19937_64 random(s.seed);
    std::uniform_int_distribution<int> killAfter(s.killFromMs, s.killToMs);
    QStringList problems;
    int starts = 0;
    int kills = 0;
    int endedByThemselves = 0;
    bool queueSeen = false;
    QSet<QString> cutOffWrites; // seen after the kills
    QElapsedTimer clock;
    clock.start();

    const auto startWorker = [&](QProcess &process) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(worker, workerArguments);
        ++starts;
        return process.waitForStarted(30000);
    };

    for (int round = 1; round <= s.rounds && problems.isEmpty(); ++round) {
        QProcess process;
        if (!startWorker(process)) {
            problems << QStringLiteral("round %1: the worker did not start: %2").arg(round).arg(process.errorString());
            break;
        }
        // Every other kill counts from the start (it may meet the queue being loaded and
        // rewritten), the others from the worker's word that its downloads are under way.
        const bool fromStart = round % 2 == 0;
        const bool running = fromStart || waitForRunning(process);
        const int delay = killAfter(random);
        QString how;
        if (!running && process.state() == QProcess::Running) {
            problems << QStringLiteral("round %1: the worker did not get its downloads going in %2 s").arg(round).arg(kRunningLimitMs / 1000);
            process.kill();
            process.waitForFinished(-1);
            break;
        }
        if (!running || process.waitForFinished(delay)) {
            ++endedByThemselves;
            how = QStringLiteral("ended by itself (status %1)").arg(process.exitCode());
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                problems << QStringLiteral("round %1: the worker failed with status %2").arg(round).arg(process.exitCode());
        } else {
            process.kill(); // SIGKILL
            process.waitForFinished(-1);
            ++kills;
            how = QStringLiteral("killed %1 ms after its %2").arg(delay).arg(fromStart ? QStringLiteral("start") : QStringLiteral("downloads began"));
        }
        const Look l = look(queuePath, s.size);
        if (!l.problem.isEmpty())
            problems << QStringLiteral("round %1: %2").arg(round).arg(l.problem);
        if (queueSeen && !l.queueExists)
            problems << QStringLiteral("round %1: the queue file is gone").arg(round);
        queueSeen = queueSeen || l.queueExists;
        for (const QString &name : l.cutOffWrites)
            cutOffWrites.insert(name);
        std::printf("round %2d: %s; on disk %.1f MB; %s\n", round, qPrintable(how), double(l.bytesOnDisk) / 1e6, qPrintable(statusLine(l)));
        std::fflush(stdout);
    }

    // The last start runs until every download has finished (the throttle bounds its time).
    int completions = 0;
    QElapsedTimer finishing;
    finishing.start();
    if (problems.isEmpty()) {
        QProcess process;
        const int limitMs = int(qMin<qint64>(30 * 60 * 1000, 60 * 1000 + kFiles * s.size * 4000 / s.bandwidth));
        if (!startWorker(process))
            problems << QStringLiteral("the last start failed: %1").arg(process.errorString());
        else if (!process.waitForFinished(limitMs)) {
            process.kill();
            process.waitForFinished(-1);
            problems << QStringLiteral("the downloads did not finish within %1 s").arg(limitMs / 1000);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            problems << QStringLiteral("the last start failed with status %1").arg(process.exitCode());
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            completions += line.startsWith("completed ") ? 1 : 0;
    }
    const qint64 finishMs = finishing.elapsed();

    // Every finished file against the source, and what else the folder holds.
    const Look end = look(queuePath, s.size);
    if (!end.problem.isEmpty())
        problems << QStringLiteral("at the end: ") + end.problem;
    const QByteArray expected = sourceSha256(s.size);
    int matching = 0;
    const QStringList files = QDir(downloads).entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const bool same = end.status.value(name) == QLatin1String("completed") && fileSha256(QDir(downloads).filePath(name)) == expected;
        matching += same ? 1 : 0;
        if (!same)
            problems << QStringLiteral("%1 (%2) is not the source").arg(name, end.status.value(name, QStringLiteral("not in the queue")));
    }
    // Writes that a kill cut off leave temporary files; the next start removes them.
    const QStringList &leftovers = end.cutOffWrites;
    if (!leftovers.isEmpty())
        problems << QStringLiteral("files of cut-off queue writes are left beside the queue: ") + leftovers.join(QStringLiteral(", "));

    std::printf("kills: %d\nrestarts: %d (ended by themselves before their kill: %d)\n", kills, starts - 1, endedByThemselves);
    std::printf("bytes: %d files x %lld = %lld; files in the folder: %lld (%s)\n", kFiles, static_cast<long long>(s.size),
                static_cast<long long>(kFiles * s.size), static_cast<long long>(files.size()), qPrintable(files.join(QStringLiteral(", "))));
    std::printf("requests for the files: %s\n", qPrintable(requestFigures(service.requestLogPath())));
    std::printf("queue writes cut off by kills: %lld; their files left at the end: %lld\n",
                static_cast<long long>(cutOffWrites.size()), static_cast<long long>(leftovers.size()));
    std::printf("time: %.1f s in all, %.1f s for the last start to finish (%d completions reported)\n",
                double(clock.elapsed()) / 1000.0, double(finishMs) / 1000.0, completions);
    std::printf("sha-256 of the source: %s\n", expected.constData());
    for (const QString &p : std::as_const(problems))
        std::printf("PROBLEM: %s\n", qPrintable(p));
    std::printf("ratio: %.2f\n", double(matching) / double(kFiles));
    return problems.isEmpty() && matching == kFiles ? 0 : 1;
}
