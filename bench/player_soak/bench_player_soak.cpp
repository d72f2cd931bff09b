// The player's resident memory over episodes played back to back, as a viewer binges a series:
// the player's state holder (PlayerController) and its libmpv engine in this process, the video
// item drawing the frames into a real 1280 × 720 window (OpenGL on the display), a subscriber's
// watch history in a real SQLite file, and the demo service serving the series' details, its
// 35-minute episodes (HTTP with byte ranges) and taking the progress reports.
//
// Each episode: it plays for a few seconds, switches to another quality (the position kept), plays
// on, jumps to a few seconds before its end and plays there; then the next episode. The resident
// memory (VmRSS of /proc/self/status) is read at the same point of each episode, after the jump
// near the end, with a moment to settle. The figures are after the first episode (every one-time
// allocation made: mpv's decoders, the render context, the window's buffers, the database) and
// after the fourth; the last line is "ratio: X" with X = after the fourth / after the first
// (goal: at most 1.10). Each line also gives the allocator's account (glibc's mallinfo2): what its
// heaps hold in use and free, to tell a leak (in use grows) from pages kept by the allocator. The
// allocator is set as the application sets it (large blocks mapped alone, memory_release.cpp).
//
// Arguments: --episodes N plays N episodes (default 4; at least 2) and compares the last with the
// first.
//
// Run inside a display (scripts/bench.sh runs it under Xvfb).

#include "common/bench_demo.h"
#include "common/bench_figures.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "demo_service.h"
#include "mpv_player.h"
#include "mpv_video_item.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "player/player_controller.h"
#include "repository/app_repository.h"
#include "repository_test_support.h"
#include "watch_history_support.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kPlayMs = 5000;        // playing before the quality switch, and after it
constexpr int kNearEndMs = 6000;     // the jump: this far before the end
constexpr int kAtEndMs = 3000;       // playing there
constexpr int kSettleMs = 1500;      // before reading the memory
constexpr int kStreamWaitMs = 60000; // for a stream to start playing

// Whether the episodes the player walks through from the first (next episode: the same season's
// next, else the next season's first) are `episodes` playable ones, each in two qualities or more.
bool walkable(const QList<Season> &seasons, MovieType type, int episodes)
{
    int season = 0;
    int episode = 0;
    for (int played = 0; played < episodes; ++played) {
        if (season >= seasons.size() || episode >= seasons[season].items().getEpisodesCount())
            return false;
        const SeriesDownloadBox &box = seasons[season].items();
        const QStringList qualities = box.getAllQualities(type, episode);
        if (qualities.size() < 2)
            return false;
        for (int q = 0; q < qualities.size(); ++q) {
            if (box.getLink(type, episode, q).isEmpty())
                return false;
        }
        if (episode + 1 < box.getEpisodesCount()) {
            ++episode;
        } else {
            ++season;
            episode = 0;
        }
    }
    return true;
}

// The first seeded series the player can walk `episodes` episodes of, in qualities to switch
// between; its version type is set in `type`.
std::optional<PostDetails> findSeries(VideoRepository &videos, int episodes, MovieType &type)
{
    for (qint64 id = 1001; id <= 1520; ++id) {
        const DataState<PostDetails> read = QCoro::waitFor(videos.getPostDetails(id));
        if (!read.data() || !read.data()->isSeries() || !read.data()->seriesDlbox())
            continue;
        for (MovieType t : {MovieType::subtitle, MovieType::dubbed, MovieType::native_, MovieType::screen}) {
            if (walkable(*read.data()->seriesDlbox(), t, episodes)) {
                type = t;
                return read.data();
            }
        }
    }
    return std::nullopt;
}

// What the allocator's heaps hold: "heap in use a MB, free inside b MB, large blocks c MB".
QString heapLine()
{
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return QStringLiteral("heap in use %1 MB, free inside %2 MB, large blocks %3 MB")
        .arg(double(heap.uordblks) / 1e6, 0, 'f', 1)
        .arg(double(heap.fordblks) / 1e6, 0, 'f', 1)
        .arg(double(heap.hblkhd) / 1e6, 0, 'f', 1);
#else
    return QString();
#endif
}

bool waitUntil(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

// Playing, with a known duration, the position past `fromMs`.
bool playingPast(const PlayerController &player, qint64 fromMs)
{
    return player.isPlaying() && player.duration() > 0 && player.position() > fromMs;
}

} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // The allocator as the application sets it (memory_release.cpp): large blocks mapped alone.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs a display (scripts/bench.sh starts one)\n");
        return 1;
    }
    int episodes = 4;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--episodes")); at >= 0 && at + 1 < args.size())
        episodes = std::max(2, args.at(at + 1).toInt());

    DemoService service;
    if (!bench::startDemoService(service))
        return 1;
    ConnectionChecker::setOverride(true);
    service.pointClientAt();
    QTemporaryDir dir;
    DioHelper dio;
    VideoApiService videoApi(&dio);
    AppApiService appApi(&dio);
    WatchHistory history(dir.filePath(QStringLiteral("velmora.db")), &videoApi);
    PreferenceStore store(dir.filePath(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    SharedPreferenceHelper prefs(&store, &secure);
    AppRepository appRepository(&appApi, &prefs);
    currentApiKey = demoApiKey(&dio, QStringLiteral("subscriber"));
    if (currentApiKey.isEmpty()) {
        std::fprintf(stderr, "the subscriber's sign-in failed\n");
        return 1;
    }
    TempDb::isLoggedIn().setValue(true);

    MovieType type = MovieType::subtitle;
    const std::optional<PostDetails> series = findSeries(*history.repo, episodes, type);
    if (!series) {
        std::fprintf(stderr, "no series of %d episodes in two qualities in the demo catalogue\n", episodes);
        return 1;
    }

    QQuickWindow window;
    window.resize(1280, 720);
    window.setColor(Qt::black);
    window.show();
    MpvPlayer engine(MpvPlayer::Options{});
    auto *video = new MpvVideoItem(window.contentItem());
    video->setSize(QSizeF(1280, 720));
    video->setPlayer(&engine);
    PlayerArgs playerArgs;
    playerArgs.postDetails = *series;
    playerArgs.movieType = type;
    playerArgs.seasonIndex = 0;
    playerArgs.episodeIndex = 0;
    auto player = std::make_unique<PlayerController>(playerArgs, &engine, &appRepository, history.repo.get());
    player->start();

    std::vector<qint64> residentKb;
    for (int episode = 0; episode < episodes; ++episode) {
        const QString where = QStringLiteral("season %1, episode %2").arg(player->seasonIndex() + 1).arg(player->episodeIndex() + 1);
        if (!waitUntil([&] { return playingPast(*player, 0); }, kStreamWaitMs)) {
            std::fprintf(stderr, "%s did not start playing: playing %d, buffering %d, at %lld of %lld ms; %s\n", qPrintable(where),
                         player->isPlaying(), player->isBuffering(), (long long)player->position(), (long long)player->duration(),
                         qPrintable(player->errorMessage()));
            return 1;
        }
        QTest::qWait(kPlayMs);
        const int quality = (player->qualityIndex() + 1) % std::max<qsizetype>(1, player->qualityLabels().size());
        const qint64 before = player->position();
        player->switchQuality(quality, true);
        if (!waitUntil([&] { return player->qualityIndex() == quality && playingPast(*player, before); }, kStreamWaitMs)) {
            std::fprintf(stderr, "%s did not play on after the quality switch\n", qPrintable(where));
            return 1;
        }
        QTest::qWait(kPlayMs);
        const qint64 nearEnd = player->duration() - kNearEndMs;
        player->seek(nearEnd);
        if (!waitUntil([&] { return playingPast(*player, nearEnd); }, kStreamWaitMs)) {
            std::fprintf(stderr, "%s did not play on near its end\n", qPrintable(where));
            return 1;
        }
        QTest::qWait(kAtEndMs);
        QTest::qWait(kSettleMs);
        residentKb.push_back(bench::statusKb(0, "VmRSS"));
        std::printf("after %s (%s, %s): resident %.1f MB (anonymous %.1f MB, files %.1f MB; %s), frames drawn %d\n",
                    qPrintable(where), qPrintable(player->qualityCode()), qPrintable(movieTypeName(type)),
                    bench::megabytes(residentKb.back()), bench::megabytes(bench::statusKb(0, "RssAnon")),
                    bench::megabytes(bench::statusKb(0, "RssFile")), qPrintable(heapLine()), video->framesDrawn());
        std::fflush(stdout);
        if (episode + 1 < episodes) {
            if (!player->hasNextEpisode()) {
                std::fprintf(stderr, "no episode after %s\n", qPrintable(where));
                return 1;
            }
            player->playNextEpisode();
        }
    }
    QCoro::waitFor(player->closeScreen());
    player.reset();
    ConnectionChecker::setOverride(std::nullopt);

    const qint64 first = residentKb.front();
    const qint64 last = residentKb.back();
    std::printf("series %lld, %d episodes\n", (long long)series->id(), episodes);
    std::printf("resident memory after the first episode: %.1f MB\n", bench::megabytes(first));
    std::printf("resident memory after episode %d: %.1f MB (%+.1f MB)\n", episodes, bench::megabytes(last),
                bench::megabytes(last - first));
    std::printf("ratio: %.3f\n", double(last) / double(std::max<qint64>(first, 1)));
    return 0;
}
