// How long the player takes to show a stream: from opening "/player" to the stream's first frame
// on screen, for a local file and for the same file on the demo service (HTTP with byte ranges on
// this machine's loopback), compared in the same run with the mpv command-line player (the same
// mpv as the application's libmpv) opening the same file on the same display.
//
// The file: the demo's 90-minute film, 1080p x264, as the demo service generates it (the local
// file is the one it serves).
//
// The application starts with a fresh home folder and VELMORA_OPEN_PLAYER (README, Settings): three
// seconds after its main window shows, it opens "/player" on the file (a path as a downloaded file,
// an address as a film with that one file). Its debug log (velmora.player) says "Opening the
// player" just before the route opens, and "First video frame shown" after the window has swapped
// in the first frame its video item drew of the stream. The figure is the time between the two
// lines in the application's own clock (QT_MESSAGE_PATTERN's process time). It covers the player's
// screen, its mpv instance and render context (OpenGL, or mpv's software renderer where the
// application draws its window with Qt Quick's software renderer, as on a machine without a
// graphics device), the start-up's watch-history reads, opening the file, decoding and drawing
// its first frame.
//
// mpv starts idle (--idle with an IPC socket) with the options the application gives libmpv
// (hardware decoding auto-safe, no on-screen controller, no automatic subtitle files, no ytdl),
// --vo=gpu (OpenGL on the same display; --gpu-sw, because the display's renderer is Mesa's
// llvmpipe, which mpv otherwise refuses), a 1280 × 720 window like the application's, paused at
// the start as the application opens a stream. Once idle it is told "loadfile" over its socket. The
// figure is the time between its log's "Run command: loadfile" and "first video frame after
// restart shown" in mpv's own clock (--msg-time): mpv writes the latter once its video output has
// shown the frame. It covers mpv's window and OpenGL context, opening the file, decoding and
// showing the first frame.
//
// Each round starts every process afresh, the application and mpv in turn; the figures are the
// medians of the rounds. The OpenGL driver's shader cache is one for the run, shared by both, as a
// machine has one: the first round fills it (its figures are printed with the others). The last
// line is "ratio: X", the larger of the two ratios (application / mpv) of the local file and of the
// demo service's file.
//
// With VELMORA_BENCH_TRACE=1 each round prints the last lines of each process's log up to its
// second mark (the application's debug log of its velmora.* categories): where the time went.
//
// Run inside a display (scripts/bench.sh runs it under Xvfb).

#include "app_run.h"
#include "common/bench_demo.h"
#include "common/bench_figures.h"
#include "demo_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace shell_test;

namespace {

constexpr int kRounds = 7;
constexpr int kAppTimeoutMs = 120000;
constexpr int kMpvTimeoutMs = 60000;
const QString kFilmFile = QStringLiteral("film-1080p-x264.mkv");

// Reads a process's output (one channel) line by line until the markers have come, in order, or
// the time is up. Gives the time between the first and the last marker in milliseconds, read from
// the lines themselves: each starts with the process's clock in seconds, "[   1.234]".
class MarkedLines
{
public:
    MarkedLines(QProcess &process, QProcess::ProcessChannel channel, QList<QByteArray> markers)
        : m_process(process), m_channel(channel), m_markers(std::move(markers))
    {
        QObject::connect(&m_process, channel == QProcess::StandardError ? &QProcess::readyReadStandardError : &QProcess::readyReadStandardOutput,
                         &m_loop, [this] { read(); });
        QObject::connect(&m_process, &QProcess::finished, &m_loop, &QEventLoop::quit);
    }

    std::optional<qint64> elapsedMs(int timeoutMs)
    {
        read();
        if (m_stamps.size() < m_markers.size()) {
            QTimer::singleShot(timeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        if (m_stamps.size() < m_markers.size()) {
            std::fprintf(stderr, "no \"%s\" came; the last lines:\n%s\n", m_markers.value(m_stamps.size()).constData(),
                         m_recent.join('\n').constData());
            return std::nullopt;
        }
        return qint64((m_stamps.back() - m_stamps.front()) * 1000.0 + 0.5);
    }

private:
    void read()
    {
        m_pending += m_channel == QProcess::StandardError ? m_process.readAllStandardError() : m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            line(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    void line(const QByteArray &text)
    {
        // Only the process's own lines, stamped with its clock (not what its libraries print).
        static const QRegularExpression stamp(QStringLiteral("^\\[\\s*(\\d+\\.\\d+)\\]"));
        const QRegularExpressionMatch m = stamp.match(QString::fromUtf8(text));
        if (!m.hasMatch())
            return;
        m_recent.append(text);
        if (m_recent.size() > 30)
            m_recent.removeFirst();
        if (m_stamps.size() >= m_markers.size() || !text.contains(m_markers.at(m_stamps.size())))
            return;
        m_stamps.push_back(m.captured(1).toDouble());
        if (m_stamps.size() == m_markers.size()) {
            if (qEnvironmentVariableIntValue("VELMORA_BENCH_TRACE") == 1)
                std::fprintf(stderr, "--\n%s\n", m_recent.join('\n').constData());
            m_loop.quit();
        }
    }

    QProcess &m_process;
    QProcess::ProcessChannel m_channel;
    QList<QByteArray> m_markers;
    QEventLoop m_loop;
    QByteArray m_pending;
    QList<QByteArray> m_recent;
    std::vector<double> m_stamps;
};

// The application, fresh, opening the player on `target` by itself: milliseconds from opening
// "/player" to the stream's first frame on screen.
std::optional<qint64> applicationRound(const QByteArray &address, const QString &target)
{
    qputenv("VELMORA_OPEN_PLAYER", target.toUtf8());
    qputenv("QT_LOGGING_RULES", qEnvironmentVariableIntValue("VELMORA_BENCH_TRACE") == 1 ? "velmora.*.debug=true"
                                                                                     : "velmora.player.debug=true");
    qputenv("QT_MESSAGE_PATTERN", "[%{time process}] %{category}: %{message}");
    AppRun run(address, {}, false, QProcess::SeparateChannels);
    MarkedLines lines(run.process(), QProcess::StandardError, {"Opening the player", "First video frame shown"});
    if (!run.started())
        return std::nullopt;
    return lines.elapsedMs(kAppTimeoutMs);
}

// The options the application gives libmpv, for mpv alike.
const QStringList kSharedOptions{QStringLiteral("--hwdec=auto-safe"),          QStringLiteral("--keep-open=no"),
                                 QStringLiteral("--input-default-bindings=no"), QStringLiteral("--input-vo-keyboard=no"),
                                 QStringLiteral("--osc=no"),                    QStringLiteral("--sub-auto=no"),
                                 QStringLiteral("--sub-visibility=no"),         QStringLiteral("--ytdl=no"),
                                 QStringLiteral("--audio-display=no")};

// mpv, fresh and idle, told to load `target` paused: milliseconds from the command to the first
// frame shown.
std::optional<qint64> mpvRound(const QString &target)
{
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("mpv.sock"));
    QProcess mpv;
    // mpv writes its log to the standard output, warnings and errors to the standard error.
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    MarkedLines lines(mpv, QProcess::StandardOutput, {"Run command: loadfile", "first video frame after restart shown"});
    mpv.start(QStringLiteral("mpv"),
              QStringList{QStringLiteral("--no-config"), QStringLiteral("--idle=yes"),
                          QStringLiteral("--input-ipc-server=") + socketPath, QStringLiteral("--pause"),
                          QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-sw=yes"), QStringLiteral("--geometry=1280x720"),
                          QStringLiteral("--msg-time"), QStringLiteral("--msg-level=all=warn,cplayer=debug")}
                  + kSharedOptions);
    if (!mpv.waitForStarted())
        return std::nullopt;
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QLocalSocket::ConnectedState && clock.elapsed() < kMpvTimeoutMs
           && mpv.state() == QProcess::Running) {
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(200))
            QThread::msleep(50);
    }
    std::optional<qint64> ms;
    if (socket.state() == QLocalSocket::ConnectedState) {
        const QByteArray quoted = target.toUtf8().replace('\\', "\\\\").replace('"', "\\\"");
        socket.write("{\"command\": [\"loadfile\", \"" + quoted + "\", \"replace\"]}\n");
        socket.waitForBytesWritten(5000);
        ms = lines.elapsedMs(kMpvTimeoutMs);
        socket.write("{\"command\": [\"quit\"]}\n");
        socket.waitForBytesWritten(1000);
    } else {
        std::fprintf(stderr, "mpv's socket did not open\n");
    }
    if (!mpv.waitForFinished(5000)) {
        mpv.kill();
        mpv.waitForFinished();
    }
    return ms;
}

struct Source
{
    QString name;
    QString target;
    std::vector<qint64> application;
    std::vector<qint64> mpv;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs a display (scripts/bench.sh starts one)\n");
        return 1;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
        std::fprintf(stderr, "needs the mpv command-line player (scripts/install-deps.sh installs it)\n");
        return 1;
    }

    DemoService service;
    if (!bench::startDemoService(service))
        return 1;
    const QByteArray address = fetch(service.linkUrl() + QStringLiteral("/"));
    const QString local = QDir(qEnvironmentVariable("VELMORA_DEMO_MEDIA_CACHE")).filePath(kFilmFile);
    if (!QFileInfo::exists(local)) {
        std::fprintf(stderr, "the demo's film is missing: %s\n", qPrintable(local));
        return 1;
    }
    const QString remote = QStringLiteral("http://127.0.0.1:%1/media/movies/1001/subtitle/1080p-x264.mkv").arg(service.mediaPort);

    // The OpenGL driver's shader cache (Mesa's, in the cache folder) is the machine's, not a
    // program's: one for the run, shared by both. The application has a fresh cache folder at
    // every start, mpv the session's; without this, mpv would find the shaders of its earlier
    // rounds there and the application never would.
    QTemporaryDir driverCache;
    qputenv("MESA_SHADER_CACHE_DIR", driverCache.path().toUtf8());
    std::vector<Source> sources{{QStringLiteral("local file"), local, {}, {}},
                                {QStringLiteral("demo service (HTTP, loopback)"), remote, {}, {}}};
    for (int round = 0; round < kRounds; ++round) {
        for (Source &source : sources) {
            const std::optional<qint64> ours = applicationRound(address, source.target);
            const std::optional<qint64> theirs = mpvRound(source.target);
            if (!ours || !theirs)
                return 1;
            source.application.push_back(*ours);
            source.mpv.push_back(*theirs);
        }
    }

    double worst = 0;
    for (const Source &source : sources) {
        const qint64 ours = bench::median(source.application);
        const qint64 theirs = bench::median(source.mpv);
        const double ratio = double(ours) / double(std::max<qint64>(theirs, 1));
        worst = std::max(worst, ratio);
        std::printf("%s: application, opening \"/player\" to the first frame shown: %lld ms (median of %d: %s)\n",
                    qPrintable(source.name), (long long)ours, kRounds, qPrintable(bench::joined(source.application)));
        std::printf("%s: mpv, loadfile to the first frame shown: %lld ms (median of %d: %s)\n", qPrintable(source.name),
                    (long long)theirs, kRounds, qPrintable(bench::joined(source.mpv)));
        std::printf("%s: application / mpv: %.2f (goal: at most 1.2)\n", qPrintable(source.name), ratio);
    }
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
