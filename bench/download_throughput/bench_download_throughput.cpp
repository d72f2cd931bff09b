// One 1 GiB file over loopback, fetched by the download engine (DownloadRepository, in a process
// of its own) and by `curl -o` from the same address, alternately, from two servers: the demo
// service (a generated file) and Debian's nginx (a sparse file). Prints the throughput of both,
// the engine's peak resident memory for 100 MiB and for 1 GiB (the body streams to disk, so the
// two should match), and "ratio: X" = the engine's throughput / curl's over all runs.
//
//   bench_download_throughput            the whole comparison
//   bench_download_throughput --fetch URL FOLDER   one download by the engine (used by the above)

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "demo_service.h"
#include "repository/download_repository.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Runs as two kinds of process. The parent in main prepares the sparse files, starts both servers
// and times child processes; the child, entered through --fetch, downloads one address and reports
// on its standard output. runEngine starts this same executable as that child, so each measured
// peak belongs to one download alone, while runCurl times curl in the same way. Both hand back a
// Result, and main keeps the fastest of each side per source. The servers must be up before the
// addresses are built, since these contain their ports.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kLarge = 1024 * kMiB;
constexpr qint64 kSmall = 100 * kMiB;
constexpr int kRounds = 3; // best of, each side going first in turn (the machine may be shared)

// VmHWM is the highest resident size the process has had so far, so it is read after the download.
// A line "VmHWM:   51200 kB" loses its six-character label, is trimmed and split at the space, and
// gives 51200. The result is -1 when the file or the field is missing.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Child mode: one download by the engine; prints "bytes=N kib=PEAK".
int fetch(const QString &url, const QString &folder)
{
    // Preferences, queue and downloaded file all live under the given folder, so a run depends
    // only on what that folder holds.
    PreferenceStore store(QDir(folder).filePath(QStringLiteral("preferences.json")));
    SharedPreferenceHelper prefs(&store, nullptr);
    DownloadRepository::Options options;
    options.queueFilePath = QDir(folder).filePath(QStringLiteral("download_queue.json"));
    options.defaultDirectory = QDir(folder).filePath(QStringLiteral("files"));
    DownloadRepository repo(&prefs, options);
    QEventLoop loop;
    DownloadTask last;
    // The signal carries the whole list; the queue starts empty, so the first task is the one
    // enqueued below. An empty list is skipped because first() needs an element. With loop as the
    // context object, the connection ends before repo is destroyed.
    QObject::connect(&repo, &DownloadRepository::tasksChanged, &loop, [&](const QList<DownloadTask> &tasks) {
        if (tasks.isEmpty())
            return;
        last = tasks.first();
        if (last.status == DownloadTaskStatus::Completed || last.status == DownloadTaskStatus::Error)
            loop.quit();
    });
    // waitFor runs events until the enqueue coroutine is done; the transfer itself is then awaited
    // by loop.exec(), which ends on Completed or Error.
    const DownloadTask task = QCoro::waitFor(repo.enqueue(url, QStringLiteral("bench"), 1, {}, {}, {}));
    loop.exec();
    if (last.status != DownloadTaskStatus::Completed) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(last.errorMessage));
        return 1;
    }
    // runEngine parses this line, so the field names and the single space between them must match
    // on both sides.
    std::printf("bytes=%lld kib=%lld\n", static_cast<long long>(QFileInfo(task.filePath).size()),
                static_cast<long long>(peakResidentKiB()));
    QFile::remove(task.filePath);
    return 0;
}

// Negative seconds mark a failed run, which is what a default Result stands for. peakKiB stays 0
// for curl, whose memory is not measured.
struct Result
{
    double seconds = -1;
    qint64 bytes = 0;
    qint64 peakKiB = 0;
};

Result runEngine(const QString &url, const QString &folder)
{
    // A queue file left from an earlier run would be loaded by the child, so each run begins with
    // an empty folder.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess p;
    QElapsedTimer t;
    t.start();
    // The clock covers the child's start and exit as well as the transfer; curl is timed the same
    // way.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fetch"), url, folder});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "engine run failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    Result r;
    r.seconds = t.nsecsElapsed() / 1e9;
    // "bytes=104857600 kib=51200" splits into two fields; cutting 6 and 4 characters leaves
    // 104857600 and 51200.
    for (const QByteArray &field : p.readAllStandardOutput().trimmed().split(' ')) {
        if (field.startsWith("bytes="))
            r.bytes = field.mid(6).toLongLong();
        else if (field.startsWith("kib="))
            r.peakKiB = field.mid(4).toLongLong();
    }
    QDir(folder).removeRecursively();
    return r;
}

Result runCurl(const QString &url, const QString &folder)
{
    // runEngine deletes the shared folder when it ends, so it has to be made again here.
    QDir().mkpath(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("curl.bin"));
    QProcess p;
    QElapsedTimer t;
    t.start();
    // With -f an HTTP error becomes a non-zero exit code instead of an error page saved as the
    // file.
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), out, url});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "curl failed (%d)\n", p.exitCode());
        return {};
    }
    Result r;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.bytes = QFileInfo(out).size();
    QFile::remove(out);
    return r;
}

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which frees
// the port for nginx to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// nginx on a loopback port serving root; stopped when the object goes.
class Nginx
{
public:
    bool start(const QString &root, const QString &work)
    {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (binary.isEmpty()) {
            std::fprintf(stderr, "no nginx (package nginx-light)\n");
            return false;
        }
        port = freePort();
        const QString conf = QDir(work).filePath(QStringLiteral("nginx.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // "daemon off" keeps nginx in the foreground, so m_process is the server itself and the
        // destructor can stop it. The pid, error log and temporary paths point into the work
        // folder. The first arg() replaces every %1 at once, then %2 takes the port and %3 the
        // root.
        f.write(QStringLiteral("daemon off;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                               "events { worker_connections 64; }\n"
                               "http {\n  access_log off;\n  sendfile on;\n  default_type application/octet-stream;\n"
                               "  client_body_temp_path %1/body; proxy_temp_path %1/proxy; fastcgi_temp_path %1/fastcgi;\n"
                               "  uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
                               "  server { listen 127.0.0.1:%2; root %3; }\n}\n")
                    .arg(work)
                    .arg(port)
                    .arg(root)
                    .toUtf8());
        // Closing flushes the buffered text, so nginx finds the whole configuration when it
        // starts.
        f.close();
        m_process.start(binary, {QStringLiteral("-c"), conf, QStringLiteral("-p"), work});
        if (!m_process.waitForStarted())
            return false;
        // A started process may not be listening yet, so the port is tried until it accepts. Each
        // failed try waits up to 100 ms and then sleeps 50 ms, which bounds the loop at roughly 15
        // s.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(100))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // nginx gets 5 s to end on the terminate request before it is killed; the last wait collects
    // the killed process. In main the object is declared after the temporary folder, so nginx
    // stops before its files are removed.
    ~Nginx()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    quint16 port = 0;

private:
    QProcess m_process;
};

// Growing an empty file by resize writes no data: it reads as zeros and takes almost no disk space
// where the file system supports holes.
bool sparseFile(const QString &path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

double mibPerSecond(const Result &r)
{
    return r.seconds > 0 ? r.bytes / double(kMiB) / r.seconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false\nvelmora.*.info=false"));
    const QStringList args = app.arguments();
    // This must come before any server is started, or every child would start its own. value()
    // gives an empty string for a missing argument.
    if (args.value(1) == QLatin1String("--fetch"))
        return fetch(args.value(2), args.value(3));

    // Only an unset or empty variable gets the built-in default, so a caller's own choice stays.
    if (qEnvironmentVariableIsEmpty("VELMORA_DEMO_BIN"))
        qputenv("VELMORA_DEMO_BIN", VELMORA_DEMO_BIN_DEFAULT);
    if (qEnvironmentVariableIsEmpty("VELMORA_DEMO_MEDIA_CACHE"))
        qputenv("VELMORA_DEMO_MEDIA_CACHE", VELMORA_DEMO_MEDIA_CACHE_DEFAULT);
    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("www"));
    const QString nginxWork = work.filePath(QStringLiteral("nginx"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(root);
    QDir().mkpath(nginxWork);
    if (!sparseFile(QDir(root).filePath(QStringLiteral("large.bin")), kLarge) || !sparseFile(QDir(root).filePath(QStringLiteral("small.bin")), kSmall))
        return 1;
    // nginx's worker may run as another user (www-data when started by root): it must read these.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // QTemporaryDir creates its folder for the owner alone, so the path down to the files is
    // opened too; on folders the execute bits permit passing through.
    for (const QString &path : {work.path(), root, QDir(root).filePath(QStringLiteral("large.bin")), QDir(root).filePath(QStringLiteral("small.bin"))})
        QFile::setPermissions(path, readable);
    DemoService demo;
    if (!demo.start()) {
        std::fprintf(stderr, "the demo service did not start: %s\n", qPrintable(demo.log()));
        return 1;
    }
    Nginx nginx;
    if (!nginx.start(root, nginxWork))
        return 1;

    struct Source
    {
        const char *name;
        QString large;
        QString small;
    };
    const QList<Source> sources{
        {"demo service", QStringLiteral("http://127.0.0.1:%1/files/large.bin?size=%2").arg(demo.mediaPort).arg(kLarge),
         QStringLiteral("http://127.0.0.1:%1/files/small.bin?size=%2").arg(demo.mediaPort).arg(kSmall)},
        {"nginx", QStringLiteral("http://127.0.0.1:%1/large.bin").arg(nginx.port), QStringLiteral("http://127.0.0.1:%1/small.bin").arg(nginx.port)},
    };
    double engineSeconds = 0;
    double curlSeconds = 0;
    for (const Source &source : sources) {
        Result bestEngine;
        Result bestCurl;
        for (int round = 0; round < kRounds; ++round) {
            Result c;
            Result e;
            // curl goes first in rounds 0 and 2, the engine in round 1.
            if (round % 2 == 0) {
                c = runCurl(source.large, out);
                e = runEngine(source.large, out);
            } else {
                e = runEngine(source.large, out);
                c = runCurl(source.large, out);
            }
            // Checked before the best is chosen, since a failed run's -1 would otherwise count as
            // the fastest. The size check keeps a short transfer from passing as a quick one.
            if (c.seconds < 0 || e.seconds < 0 || c.bytes != kLarge || e.bytes != kLarge) {
                std::fprintf(stderr, "%s: a run failed or fetched the wrong size\n", source.name);
                return 1;
            }
            // A negative best means that no round is stored yet, so the first one is always taken.
            // The whole Result is kept, so the peak printed later is that of the fastest engine
            // run.
            if (bestCurl.seconds < 0 || c.seconds < bestCurl.seconds)
                bestCurl = c;
            if (bestEngine.seconds < 0 || e.seconds < bestEngine.seconds)
                bestEngine = e;
        }
        // Serves the memory comparison only; its time enters neither sum.
        const Result small = runEngine(source.small, out);
        engineSeconds += bestEngine.seconds;
        curlSeconds += bestCurl.seconds;
        // Both sides fetched the same bytes, so the throughput ratio is the inverse ratio of the
        // times: curl 3 s and engine 4 s give 0.75.
        std::printf("%s, 1 GiB (best of %d): engine %.1f s (%.0f MiB/s), curl %.1f s (%.0f MiB/s), engine/curl %.2f\n",
                    source.name, kRounds, bestEngine.seconds, mibPerSecond(bestEngine), bestCurl.seconds, mibPerSecond(bestCurl),
                    bestCurl.seconds / bestEngine.seconds);
        std::printf("%s, engine peak resident memory: 100 MiB download %.1f MiB, 1 GiB download %.1f MiB\n", source.name,
                    small.peakKiB / 1024.0, bestEngine.peakKiB / 1024.0);
    }
    // Best times are summed over the sources before dividing, so the slower source weighs more:
    // curl 1.5 + 1.2 s against engine 2.0 + 1.0 s gives 0.90.
    std::printf("ratio: %.2f\n", curlSeconds / engineSeconds);
    return 0;
}
