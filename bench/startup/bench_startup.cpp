// How long the application takes from its process start to the first frame of the home page with
// its strips laid out, against the demo service on this machine's loopback, compared in the same
// run with a bare Qt Quick window (same Qt, same display, one line of text) from its process
// start to its first frame. Both are started as fresh processes, in turn, several times; the
// figures are the medians. Each start of the application has a fresh home folder (no stored
// preferences but the service address, an empty picture cache); each start of the bare window a
// fresh cache folder. The OpenGL driver's shader cache is one for the run, shared by both, as a
// machine has one: the first round fills it (its figures are printed with the others).
//
// The bare window is drawn by Qt's default renderer (OpenGL); the application by the renderer it
// chooses for the machine (Qt Quick's software renderer where OpenGL would be drawn by the
// processor, as under Xvfb). A second bare window, drawn by the software renderer, is timed too
// and printed beside the first, with the application's time against it: the "ratio" line is
// against the default bare window.
//
// The application says "Home page shown" in its debug log (velmora.ui) once that frame is on
// screen; the bare window is this program started with --bare-window [software].
//
// With VELMORA_BENCH_TRACE=1 the application's debug log of each start, up to the mark, is
// printed with each line's time since its process started: where the start spends its time.
//
// Run inside a display (scripts/bench.sh runs it under Xvfb).

#include "app_run.h"
#include "common/bench_demo.h"
#include "common/bench_figures.h"
#include "demo_service.h"
#include "platform/window_renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kTimeoutMs = 60000;

// The bare window: one line of text; prints "first frame" once its first frame is on screen.
int bareWindow(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[2], "software") == 0)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1280; height: 720; visible: true; color: \"#121216\"\n"
                    "  Text { anchors.centerIn: parent; text: \"Velmora\"; color: \"white\"; font.pixelSize: 24 } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        std::fprintf(stderr, "first frame\n");
        std::fflush(stderr);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    return app.exec();
}

// Starts `program` and gives the milliseconds until a line of its standard error contains
// `marker`; -1 when it does not come.
qint64 timeToMarker(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                    const QByteArray &marker)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray seen;
    qint64 elapsed = -1;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        seen += process.readAllStandardError();
        if (elapsed < 0 && seen.contains(marker)) {
            elapsed = clock.elapsed();
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    if (elapsed < 0)
        std::fprintf(stderr, "%s gave no \"%s\":\n%s\n", qPrintable(program), marker.constData(), seen.constData());
    else if (qEnvironmentVariableIntValue("VELMORA_BENCH_TRACE") == 1)
        std::fprintf(stderr, "-- %s, %lld ms:\n%s\n", qPrintable(program), (long long)elapsed, seen.constData());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs a display (scripts/bench.sh starts one)\n");
        return 1;
    }

    DemoService service;
    if (!bench::startDemoService(service))
        return 1;
    const QByteArray address = shell_test::fetch(service.linkUrl() + QStringLiteral("/"));

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    std::vector<qint64> bare;
    std::vector<qint64> bareSoftware;
    std::vector<qint64> home;
    // The OpenGL driver's shader cache (Mesa's, in the cache folder) is the machine's, not the
    // program's: one for the run, shared by both. Each process has a cache folder of its own,
    // fresh at every start, so neither finds its own earlier start's caches there.
    QTemporaryDir driverCache;
    base.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), driverCache.path());
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir bareCache;
        QProcessEnvironment bareEnv = base;
        bareEnv.insert(QStringLiteral("XDG_CACHE_HOME"), bareCache.path());
        bare.push_back(timeToMarker(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, bareEnv,
                                    "first frame"));
        bareSoftware.push_back(timeToMarker(QCoreApplication::applicationFilePath(),
                                            {QStringLiteral("--bare-window"), QStringLiteral("software")}, bareEnv,
                                            "first frame"));

        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/velmora"));
        QFile prefs(config + QStringLiteral("/velmora/preferences.json"));
        prefs.open(QIODevice::WriteOnly);
        prefs.write("{\"urlData\": \"" + address + "\"}");
        prefs.close();
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        if (qEnvironmentVariableIntValue("VELMORA_BENCH_TRACE") == 1) {
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
            env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} %{category}: %{message}"));
        } else {
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.ui.debug=true"));
        }
        home.push_back(timeToMarker(QStringLiteral(VELMORA_APP_BIN), {}, env, "Home page shown"));
    }
    if (std::count(bare.begin(), bare.end(), -1) || std::count(bareSoftware.begin(), bareSoftware.end(), -1)
        || std::count(home.begin(), home.end(), -1))
        return 1;

    const qint64 bareMs = bench::median(bare);
    const qint64 bareSoftwareMs = bench::median(bareSoftware);
    const qint64 homeMs = bench::median(home);
    const bool software = window_renderer::forThisMachine() == window_renderer::Renderer::Software;
    std::printf("bare Qt Quick window (Qt's default renderer), process start to first frame: %lld ms (median of %d: %s)\n",
                (long long)bareMs, kRounds, qPrintable(bench::joined(bare)));
    std::printf("bare Qt Quick window drawn by the software renderer: %lld ms (median of %d: %s)\n",
                (long long)bareSoftwareMs, kRounds, qPrintable(bench::joined(bareSoftware)));
    std::printf("application (drawn by %s), process start to the home page's first frame with its strips laid out: "
                "%lld ms (median of %d: %s)\n",
                software ? "the software renderer" : "OpenGL", (long long)homeMs, kRounds,
                qPrintable(bench::joined(home)));
    std::printf("application against the software-drawn bare window: %.2f\n",
                double(homeMs) / double(std::max<qint64>(bareSoftwareMs, 1)));
    std::printf("ratio: %.2f\n", double(homeMs) / double(std::max<qint64>(bareMs, 1)));
    return 0;
}
