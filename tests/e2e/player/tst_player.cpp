// The player's state holder driving real libmpv (no picture, no sound) over clips generated
// with ffmpeg, with a real watch-history file and the demo service receiving the reports.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "demo_service.h"
#include "mpv_player.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "player/player_controller.h"
#include "player/player_controls.h"
#include "player/player_texts.h"
#include "player_settings/player_settings.h"
#include "repository/app_repository.h"
#include "repository/video_repository.h"
#include "repository_test_support.h"
#include "stream_choice/stream_choice_controller.h"
#include "watch_history_support.h"
#include "subtitle_file.h"

#include <algorithm>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <mpv/render.h>

namespace {

// Titles of the demo catalogue (the service accepts reports for them); their files are ours.
constexpr qint64 kFilmId = 1002;
constexpr qint64 kSeriesId = 1011;
constexpr qint64 kClipMs = 12000;

// A Persian line with punctuation, brackets, a Latin word and digits.
const QString kPersianLine = QStringLiteral("«سلام»، این (Velmora) نسخهٔ ۲ است؛ 42 دقیقه!");

bool waitUntil(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

QJsonObject file(const QString &link, const QString &quality, const QString &code)
{
    return QJsonObject{{"name", quality}, {"link", link}, {"quality", quality}, {"quality_code", code},
                       {"main_quality", quality + " x264"}, {"encoder", "x264"}, {"size", "10 MB"}};
}

// Frames of an engine drawn by mpv's software renderer, as the video item would show them.
class SoftwareFrames
{
public:
    explicit SoftwareFrames(MpvPlayer &engine)
    {
        const char *api = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, engine.handle().get(), params) >= 0)
            engine.renderContextReady();
    }
    ~SoftwareFrames()
    {
        if (m_context)
            mpv_render_context_free(m_context);
    }
    bool isValid() const { return m_context; }

    QImage frame(QSize size = QSize(640, 360))
    {
        QImage image(size, QImage::Format_RGB32);
        int wh[2] = {size.width(), size.height()};
        size_t stride = size_t(image.bytesPerLine());
        const char *format = "bgr0"; // Format_RGB32 in memory on little-endian machines
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, wh},
                                     {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_update(m_context);
        if (mpv_render_context_render(m_context, params) < 0)
            return {};
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000;
        }
        return image;
    }

private:
    mpv_render_context *m_context = nullptr;
};

// Pixels of the area that differ clearly between two pictures.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    std::unique_ptr<RequestLog> m_log;
    DioHelper m_dio;
    VideoApiService m_videoApi{&m_dio};
    AppApiService m_appApi{&m_dio};
    std::unique_ptr<WatchHistory> m_history;
    VideoRepository *m_repo = nullptr;
    std::unique_ptr<PreferenceStore> m_store;
    MemorySecureStore m_secure;
    std::unique_ptr<SharedPreferenceHelper> m_prefs;
    std::unique_ptr<AppRepository> m_app;
    QString m_apiKey;
    QString m_clip;   // 12 s, two audio and two subtitle tracks, keyframes every 2 s
    QString m_clip2;  // the same as a second quality
    QString m_broken; // the first part of the clip only: ends in the middle

    struct Open
    {
        std::unique_ptr<MpvPlayer> engine;
        std::unique_ptr<PlayerController> controller;
    };

    Open open(const PlayerArgs &args, PlayerController::Limits limits = {})
    {
        Open o;
        o.engine = std::make_unique<MpvPlayer>(MpvPlayer::Options{MpvPlayer::VideoOutput::None, QStringLiteral("null")});
        o.controller = std::make_unique<PlayerController>(args, o.engine.get(), m_app.get(), m_repo);
        limits.tickMs = 3600000; // ticks are driven by the test
        o.controller->setLimits(limits);
        return o;
    }

    PlayerArgs film(const QString &link, bool autoResume = false, int filePosition = 0)
    {
        QJsonArray files{file(link, "1080", "1080p-x264"), file(m_clip2, "720", "720p-x264")};
        const QJsonObject json{{"id", kFilmId}, {"title", "The Demo Film فیلم"}, {"type", "movies"},
                               {"movies_dlbox", QJsonObject{{"subtitle", files}}}};
        PlayerArgs args;
        args.postDetails = PostDetails::fromJson(json);
        args.movieType = MovieType::subtitle;
        args.seasonIndex = filePosition;
        args.episodeIndex = -1;
        args.autoResume = autoResume;
        return args;
    }

    // Seasons of `episodes[i]` episodes each, every episode on the clip.
    PlayerArgs series(QList<int> episodes, int season, int episode)
    {
        QJsonArray seasons;
        for (int s = 0; s < episodes.size(); ++s) {
            QJsonArray list;
            for (int e = 0; e < episodes[s]; ++e)
                list.append(QJsonObject{{"name", QString::number(e + 1)}, {"link", m_clip}});
            QJsonObject group{{"quality", "1080"}, {"quality_code", "1080p-x264"}, {"main_quality", "1080p x264"},
                              {"episodes", list}};
            seasons.append(QJsonObject{{"name", QString::number(s + 1)}, {"items", QJsonObject{{"subtitle", QJsonArray{group}}}}});
        }
        const QJsonObject json{{"id", kSeriesId}, {"title", "The Demo Series"}, {"type", "series"}, {"series_dlbox", seasons}};
        PlayerArgs args;
        args.postDetails = PostDetails::fromJson(json);
        args.movieType = MovieType::subtitle;
        args.seasonIndex = season;
        args.episodeIndex = episode;
        return args;
    }

    int count(const QString &table, const QString &where = {}) const
    {
        QSqlQuery q(m_history->db->connection());
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    int reports()
    {
        int n = 0;
        for (const LoggedRequest &r : m_log->since())
            n += r.path.endsWith(QLatin1String("/save-play-status-data")) ? 1 : 0;
        return n;
    }

    void signIn(bool on)
    {
        currentApiKey = on ? m_apiKey : QString();
        TempDb::isLoggedIn().setValue(on);
    }

    static bool ffmpeg(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }

    WatchData storedRow(qint64 id, int season, int episode, qint64 time, qint64 duration, bool sent = false)
    {
        WatchData row;
        row.id = id;
        row.type = QStringLiteral("subtitle");
        row.quality = QStringLiteral("1080");
        row.qualityCode = QStringLiteral("1080p-x264");
        row.time = time;
        row.duration = duration;
        row.season = season;
        row.episode = episode;
        row.isSavedRemotely = sent;
        auto saved = QCoro::waitFor(m_repo->saveWatchData(row));
        return saved.data().value_or(row);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_service.start({"--request-log", m_service.requestLogPath()}), qPrintable(m_service.log()));
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
        m_history = std::make_unique<WatchHistory>(m_dir.filePath("velmora.db"), &m_videoApi);
        m_repo = m_history->repo.get();
        m_store = std::make_unique<PreferenceStore>(m_dir.filePath("preferences.json"));
        m_prefs = std::make_unique<SharedPreferenceHelper>(m_store.get(), &m_secure);
        m_app = std::make_unique<AppRepository>(&m_appApi, m_prefs.get());
        m_apiKey = demoApiKey(&m_dio, QStringLiteral("subscriber"));
        QVERIFY2(!m_apiKey.isEmpty(), "the subscriber's sign-in");

        // The clip: a Persian subtitle track (default) and an English one, Persian and English audio.
        const QString fa = m_dir.filePath("fa.srt");
        const QString en = m_dir.filePath("en.srt");
        QFile f(fa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("1\n00:00:00,000 --> 00:00:11,000\n" + kPersianLine + "\n").toUtf8());
        f.close();
        QFile e(en);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write("1\n00:00:00,000 --> 00:00:11,000\nEnglish line\n");
        e.close();
        m_clip = m_dir.filePath("clip.mkv");
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=10:duration=12",
                        "-f", "lavfi", "-i", "sine=frequency=440:duration=12",
                        "-f", "lavfi", "-i", "sine=frequency=660:duration=12", "-i", fa, "-i", en,
                        "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map", "4:s",
                        "-c:v", "libx264", "-preset", "ultrafast", "-g", "20", "-pix_fmt", "yuv420p",
                        "-c:a", "aac", "-b:a", "32k", "-ac", "1", "-c:s", "srt",
                        "-metadata:s:a:0", "language=per", "-metadata:s:a:1", "language=eng",
                        "-metadata:s:s:0", "language=per", "-metadata:s:s:1", "language=eng",
                        "-disposition:a:0", "default", "-disposition:a:1", "0",
                        "-disposition:s:0", "default", "-disposition:s:1", "0", m_clip}));
        m_clip2 = m_dir.filePath("clip-720.mkv");
        QVERIFY(QFile::copy(m_clip, m_clip2));
        // The first 40 % of the file's bytes: its header promises 12 s, the stream stops early.
        QFile whole(m_clip);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        m_broken = m_dir.filePath("broken.mkv");
        QFile cut(m_broken);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() * 2 / 5));
    }

    void init()
    {
        TempDb::resetForTesting();
        m_service.pointClientAt();
        signIn(true);
        m_history->watch->deleteAll();
        m_history->watchedEpisodes->deleteAll();
        QSqlQuery(m_history->db->connection()).exec(QStringLiteral("DELETE FROM WatchingEpisode"));
        QSqlQuery(m_history->db->connection()).exec(QStringLiteral("DELETE FROM WatchedMovie"));
        m_log->mark();
    }

    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // A stored row is milliseconds (a time below duration/1000 too) and never seeks past the
    // stream; the question is asked unless resuming automatically; "from the start" keeps the row
    // at time 0.
    void resume_data()
    {
        QTest::addColumn<qint64>("storedTime");
        QTest::addColumn<qint64>("storedDuration");
        QTest::addColumn<bool>("autoResume");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<qint64>("expectedMs");

        QTest::newRow("5 s into a 2-hour film") << qint64(5000) << qint64(7200000) << false << true << qint64(5000);
        QTest::newRow("provisional row, automatic") << qint64(4000) << qint64(0) << true << true << qint64(4000);
        QTest::newRow("answered from the start") << qint64(6000) << qint64(kClipMs) << false << false << qint64(0);
    }
    void resume()
    {
        QFETCH(qint64, storedTime);
        QFETCH(qint64, storedDuration);
        QFETCH(bool, autoResume);
        QFETCH(bool, answer);
        QFETCH(qint64, expectedMs);
        storedRow(kFilmId, -1, -1, storedTime, storedDuration);
        Open o = open(film(m_clip, autoResume));
        QSignalSpy asked(o.controller.get(), &PlayerController::resumeQuestionChanged);
        o.controller->start();
        if (!autoResume) {
            QVERIFY(waitUntil([&] { return o.controller->resumeQuestion(); }));
            o.controller->answerResume(answer);
        }
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCOMPARE(asked.isEmpty(), autoResume);
        QVERIFY(waitUntil([&] { return o.engine->position() >= expectedMs; }));
        QVERIFY2(o.engine->position() < expectedMs + 2500, qPrintable(QString::number(o.engine->position())));
        if (!answer) {
            const auto row = QCoro::waitFor(m_repo->getWatchData(kFilmId, -1, -1));
            QVERIFY(row.data());
            QCOMPARE(row.data()->time, 0);
        }
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The film played to its end is reported once and its row goes; a series episode's end
    // keeps the unsent progress of another episode; an error end counts nothing.
    void threshold_data()
    {
        QTest::addColumn<bool>("isSeries");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<int>("expectedReports");

        QTest::newRow("film to its end") << false << false << 1;
        QTest::newRow("episode to its end") << true << false << 1;
        QTest::newRow("stream that fails midway") << false << true << 0;
    }
    void threshold()
    {
        QFETCH(bool, isSeries);
        QFETCH(bool, broken);
        QFETCH(int, expectedReports);
        // Unsent progress of another episode of the series.
        storedRow(kSeriesId, 1, 0, 3000, kClipMs);
        PlayerArgs args = isSeries ? series({2, 1}, 0, 0) : film(broken ? m_broken : m_clip);
        Open o = open(args);
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        o.controller->setRate(4.0);
        if (broken) {
            QVERIFY(waitUntil([&] { return !o.controller->errorMessage().isEmpty(); }));
            QCOMPARE(o.controller->errorMessage(), player_texts::streamErrorMessage());
        } else {
            QVERIFY(waitUntil([&] { return o.controller->thresholdReached(); }));
        }
        QVERIFY(waitUntil([&] { return reports() >= expectedReports; }));
        QTest::qWait(300);
        QCOMPARE(reports(), expectedReports);
        QCOMPARE(o.controller->thresholdReached(), !broken);
        QCOMPARE(count("WatchData", QStringLiteral("id=%1 AND season=1 AND episode=0").arg(kSeriesId)), 1);
        if (isSeries)
            QCOMPARE(count("WatchedEpisode", QStringLiteral("id=%1 AND season=0 AND episode=0").arg(kSeriesId)), 1);
        QCoro::waitFor(o.controller->closeScreen());
        // Leaving after the report writes no row for the reported stream; after an error end the
        // progress stays (and is sent).
        QCOMPARE(count("WatchData", QStringLiteral("id=%1").arg(kFilmId)), broken ? 1 : 0);
    }

    // Progress is saved by the tick (not sent) and sent by the flush when leaving.
    void progress_written_and_flushed()
    {
        Open o = open(series({2}, 0, 1));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && o.engine->position() > 1500; }));
        QCoro::waitFor(o.controller->progressTick());
        const QString row = QStringLiteral("id=%1 AND season=0 AND episode=1").arg(kSeriesId);
        QCOMPARE(count("WatchData", row + " AND isSavedRemotely=0 AND time>1000"), 1);
        QCOMPARE(count("WatchingEpisode", row), 1);
        QCoro::waitFor(o.controller->progressTick());
        QCOMPARE(count("WatchData", row), 1);
        QCOMPARE(reports(), 0);
        QSignalSpy left(o.controller.get(), &PlayerController::leaveReady);
        o.controller->leave();
        QVERIFY(left.wait(20000));
        QCOMPARE(count("WatchData", row + " AND isSavedRemotely=1"), 1);
        QCOMPARE(reports(), 1);
        QCoro::waitFor(o.controller->closeScreen());
    }

    // A downloaded file plays to its end without a row or a request.
    void local_playback_writes_nothing()
    {
        Open o = open(PlayerArgs::localFile(m_clip, QString(), QStringLiteral("Local")));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && o.engine->position() > 1000; }));
        QVERIFY(o.controller->qualityLabels().isEmpty());
        QCoro::waitFor(o.controller->progressTick());
        o.controller->setRate(4.0);
        QSignalSpy done(o.engine.get(), &PlaybackEngine::completed);
        QVERIFY(done.wait(20000));
        QCoro::waitFor(o.controller->closeScreen());
        for (const char *table : {"WatchData", "WatchedEpisode", "WatchedMovie", "WatchingEpisode"})
            QCOMPARE(count(table), 0);
        QCOMPARE(m_log->since().size(), 0);
    }

    // The new quality opens where the old one was, at the same rate, playing again.
    void quality_switch_keeps_position_and_rate()
    {
        Open o = open(film(m_clip));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        o.controller->setRate(1.5);
        QVERIFY(waitUntil([&] { return o.engine->position() > 3000; }));
        o.controller->menuOpened();
        QVERIFY(waitUntil([&] { return !o.engine->isPlaying(); }));
        const qint64 at = o.engine->position();
        o.controller->chooseQuality(1);
        QCOMPARE(o.controller->qualityIndex(), 1);
        QCOMPARE(o.controller->qualityCode(), QStringLiteral("720p-x264"));
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QVERIFY2(o.engine->position() >= at - 500, qPrintable(QStringLiteral("%1 < %2").arg(o.engine->position()).arg(at)));
        QCOMPARE(o.engine->rate(), 1.5);
        QCoro::waitFor(o.controller->closeScreen());
    }

    // A menu closed without a choice resumes playback that ran before it opened.
    void menu_closed_without_choice_resumes()
    {
        Open o = open(film(m_clip));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        o.controller->menuOpened();
        QVERIFY(waitUntil([&] { return !o.engine->isPlaying(); }));
        o.controller->menuClosed();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // An episode switch while the first stream is still opening: the old stream's question and
    // seek never reach the new one.
    void episode_switch_drops_the_old_start()
    {
        storedRow(kSeriesId, 0, 0, 8000, kClipMs);
        Open o = open(series({2}, 0, 0));
        QSignalSpy asked(o.controller.get(), &PlayerController::resumeQuestionChanged);
        o.controller->start();
        o.controller->switchEpisode(0, 1, int(MovieType::subtitle));
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QTest::qWait(1000);
        QVERIFY(asked.isEmpty());
        QVERIFY2(o.engine->position() < 5000, qPrintable(QString::number(o.engine->position())));
        QCOMPARE(o.controller->episodeIndex(), 1);
        QCoro::waitFor(o.controller->closeScreen());
        // The switched episode's progress is its own row; the first episode's row is untouched.
        QCOMPARE(count("WatchData", QStringLiteral("id=%1 AND season=0 AND episode=0 AND time=8000").arg(kSeriesId)), 1);
    }

    // Next episode: within the season, into the next season, none after the last.
    void next_episode_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<int>("nextSeason");
        QTest::addColumn<int>("nextEpisode");

        QTest::newRow("within the season") << 0 << 0 << true << 0 << 1;
        QTest::newRow("last of season 1 of 2") << 0 << 1 << true << 1 << 0;
        QTest::newRow("last of the last season") << 1 << 0 << false << 1 << 0;
    }
    void next_episode()
    {
        QFETCH(int, season);
        QFETCH(int, episode);
        QFETCH(bool, hasNext);
        QFETCH(int, nextSeason);
        QFETCH(int, nextEpisode);
        Open o = open(series({2, 1}, season, episode));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCOMPARE(o.controller->hasNextEpisode(), hasNext);
        o.controller->playNextEpisode();
        QCOMPARE(o.controller->seasonIndex(), nextSeason);
        QCOMPARE(o.controller->episodeIndex(), nextEpisode);
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The default tracks are chosen once per stream: the user's choice and a subtitle loaded from
    // disk stay chosen when the track list changes.
    void default_tracks_once_per_stream()
    {
        Open o = open(film(m_clip));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && o.controller->tracksLoaded(); }));
        QCOMPARE(o.controller->usableSubtitleTracks().size(), 2);
        QCOMPARE(o.controller->currentSubtitleIndex(), 0);
        o.controller->selectAudioTrack(1);
        QVERIFY(waitUntil([&] { return o.controller->currentAudioIndex() == 1; }));
        const QString path = m_dir.filePath("extra.srt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:30,000\nExtra line\n");
        f.close();
        o.controller->loadSubtitleFile(QUrl::fromLocalFile(path).toString());
        QVERIFY(waitUntil([&] { return o.controller->usableSubtitleTracks().size() == 3 && o.controller->currentSubtitleIndex() == 2; }));
        QTest::qWait(500);
        QCOMPARE(o.controller->currentSubtitleIndex(), 2);
        QCOMPARE(o.controller->currentAudioIndex(), 1);
        QVERIFY(waitUntil([&] { return o.controller->subtitleLines() == QStringList{QStringLiteral("Extra line")}; }));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // One row per watched episode, also when the row exists before the player opens and the
    // episode is marked at its start and again at its end.
    void one_row_per_watched_episode()
    {
        WatchedEpisode before;
        before.id = kSeriesId;
        before.season = 0;
        before.episode = 1;
        before.type = QStringLiteral("subtitle");
        QVERIFY(QCoro::waitFor(m_repo->saveWatchedEpisode(before)).isSuccess());
        Open o = open(series({2}, 0, 1));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        o.controller->setRate(4.0);
        QVERIFY(waitUntil([&] { return o.controller->thresholdReached(); }));
        QTest::qWait(300);
        QCOMPARE(count("WatchedEpisode", QStringLiteral("id=%1 AND season=0 AND episode=1").arg(kSeriesId)), 1);
        QCOMPARE(o.controller->watchedEpisodes().size(), 1);
        QCoro::waitFor(o.controller->closeScreen());
        // A marking that meets the row before the player's own list has loaded keeps one row.
        QVERIFY(QCoro::waitFor(m_repo->saveWatchedEpisode(before)).isSuccess());
        QCOMPARE(count("WatchedEpisode", QStringLiteral("id=%1 AND season=0 AND episode=1").arg(kSeriesId)), 1);
    }

    // A missing link or an episode out of range: a message, no stream.
    void missing_link_message_data()
    {
        QTest::addColumn<PlayerArgs>("args");
        QTest::newRow("empty link") << film(QString());
        QTest::newRow("file position out of range") << film(m_clip, false, 7);
        QTest::newRow("season out of range") << series({1}, 3, 0);
        QTest::newRow("no seasons") << series({}, 0, 0);
    }
    void missing_link_message()
    {
        QFETCH(PlayerArgs, args);
        Open o = open(args);
        QCoro::waitFor(o.controller->start());
        QCOMPARE(o.controller->errorMessage(), player_texts::noLinkMessage());
        QCoro::waitFor(o.controller->closeScreen());
    }

    // Subtitle files in UTF-8 (with or without a byte-order mark) and in Windows-1256 show the
    // same Persian line.
    void subtitle_files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        auto srt = [](const QString &line) { return "1\n00:00:00,000 --> 00:00:30,000\n" + line + "\n"; };
        QStringEncoder cp1256("windows-1256");
        QVERIFY(cp1256.isValid());
        // Such files spell with the Arabic yeh and kaf, which Windows-1256 has (and no Persian digits).
        const QString line1256 = QStringLiteral("«سلام»، اين (Velmora) نسخه 2 است؛ 42 دقيقه گچپژ!");
        const QByteArray encoded = cp1256.encode(srt(line1256));
        QVERIFY(!cp1256.hasError());
        QTest::newRow("UTF-8") << srt(kPersianLine).toUtf8() << kPersianLine;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + srt(kPersianLine).toUtf8() << kPersianLine;
        QTest::newRow("Windows-1256") << encoded << line1256;
    }
    void subtitle_files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        const QString expected = line;
        const QString path = m_dir.filePath(QStringLiteral("%1.srt").arg(QTest::currentDataTag()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Open o = open(film(m_clip));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        o.controller->loadSubtitleFile(path);
        QVERIFY(waitUntil([&] { return o.controller->subtitleLines() == QStringList{expected}; }, 15000));
        QVERIFY(!o.engine->drawsSubtitles());
        QCoro::waitFor(o.controller->closeScreen());
    }

    // Skips stay inside the stream: forward near the end goes to the end, back near the start to 0.
    void controls_skips_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("label");
        QTest::newRow("forward in the middle") << qint64(1000) << true << QStringLiteral("00:11");
        QTest::newRow("forward 5 s before the end") << kClipMs - 5000 << true << QStringLiteral("00:12");
        QTest::newRow("back at 4 s") << qint64(4000) << false << QStringLiteral("00:00");
        QTest::newRow("back at 11 s") << qint64(11000) << false << QStringLiteral("00:01");
    }
    void controls_skips()
    {
        QFETCH(qint64, at);
        QFETCH(bool, forward);
        QFETCH(QString, label);
        Open o = open(film(m_clip));
        PlayerControls controls(o.controller.get());
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && qAbs(o.controller->duration() - kClipMs) < 500; }));
        o.controller->pause();
        o.controller->seek(at);
        QVERIFY(waitUntil([&] { return qAbs(o.controller->position() - at) < 300; }));
        QVERIFY(controls.key(forward ? Qt::Key_Right : Qt::Key_Left));
        QCOMPARE(controls.label(), label);
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The overlay hides while playing and the pointer rests (the cursor with it), shows again on
    // activity; Space with the settings open only closes them; while locked nothing but the
    // unlock acts and the cursor stays; picture modes go round with their names.
    void controls_visibility_lock_and_modes()
    {
        Open o = open(film(m_clip));
        PlayerControls controls(o.controller.get());
        controls.setTiming({300, 300});
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        controls.pointerActivity();
        QVERIFY(controls.controlsVisible());
        QVERIFY(waitUntil([&] { return !controls.controlsVisible(); }, 5000));
        QVERIFY(!controls.cursorVisible());
        controls.pointerActivity();
        QVERIFY(controls.controlsVisible() && controls.cursorVisible());
        // A resting pointer reported again and again is no activity; a moved one is.
        controls.pointerAt(10, 10);
        QVERIFY(waitUntil([&] {
            controls.pointerAt(10, 10);
            return !controls.controlsVisible();
        }, 5000));
        controls.pointerAt(11, 10);
        QVERIFY(controls.controlsVisible());

        controls.toggleSettings();
        QVERIFY(controls.key(Qt::Key_Space));
        QVERIFY(!controls.settingsOpen());
        QVERIFY(o.engine->isPlaying());
        QTest::qWait(600);
        QVERIFY(o.engine->isPlaying());

        controls.toggleLock();
        QVERIFY(controls.locked() && !controls.controlsVisible() && controls.cursorVisible());
        const QString label = controls.label();
        controls.key(Qt::Key_Space);
        controls.key(Qt::Key_Left);
        controls.pointerActivity();
        controls.togglePlayPause();
        QTest::qWait(500);
        QVERIFY(o.engine->isPlaying());
        QCOMPARE(controls.label(), label);
        QVERIFY(!controls.controlsVisible());
        controls.toggleLock();
        QVERIFY(!controls.locked());
        QVERIFY(controls.key(Qt::Key_Space));
        QVERIFY(waitUntil([&] { return !o.engine->isPlaying(); }));
        QCOMPARE(controls.playTooltip(), QStringLiteral("پخش | Space"));

        QStringList names;
        for (int i = 0; i < 5; ++i) {
            controls.nextPictureMode();
            names << controls.label();
        }
        QCOMPARE(names, (QStringList{QStringLiteral("برش"), QStringLiteral("کشیده"), QStringLiteral("ارتفاع تمام‌صفحه"),
                                     QStringLiteral("عرض تمام‌صفحه"), QStringLiteral("بهترین تناسب")}));
        QCOMPARE(controls.pictureMode(), int(PlayerControls::FitInside));
        QVERIFY(waitUntil([&] { return controls.label().isEmpty(); }, 5000));

        controls.key(Qt::Key_Return);
        QVERIFY(controls.fullScreen());
        QCOMPARE(controls.fullScreenTooltip(), QStringLiteral("خروج از تمام‌صفحه | Enter"));
        controls.close();
        QVERIFY(!controls.fullScreen());
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The spinner waits: a clip that opens within the delay shows none; with no delay the
    // opening's buffering shows it, and it goes once the picture plays.
    void controls_spinner_after_a_wait()
    {
        {
            Open o = open(film(m_clip));
            PlayerControls controls(o.controller.get());
            controls.setTiming({5000, 5000, 15000});
            bool shown = false;
            connect(&controls, &PlayerControls::changed, this, [&] { shown = shown || controls.spinnerShown(); });
            o.controller->start();
            QVERIFY(waitUntil([&] { return o.engine->isPlaying() && !o.controller->isBuffering(); }));
            QVERIFY(!shown);
            controls.close();
            QCoro::waitFor(o.controller->closeScreen());
        }
        Open o = open(film(m_clip));
        PlayerControls controls(o.controller.get());
        controls.setTiming({5000, 5000, 0});
        bool shown = false;
        connect(&controls, &PlayerControls::changed, this, [&] { shown = shown || controls.spinnerShown(); });
        o.controller->start();
        QVERIFY(waitUntil([&] { return shown; }));
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && !controls.spinnerShown(); }));
        controls.close();
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The progress bar and the volume slider: a point of their width is a time or a volume.
    void controls_bar_and_volume()
    {
        Open o = open(film(m_clip));
        PlayerControls controls(o.controller.get());
        o.controller->start();
        QVERIFY(waitUntil([&] { return qAbs(o.controller->duration() - kClipMs) < 500; }));
        QCOMPARE(controls.durationText(), QStringLiteral("00:12"));
        QCOMPARE(controls.hoverTime(0.25), QStringLiteral("00:03"));
        controls.seekToFraction(0.5);
        QCOMPARE(controls.label(), QStringLiteral("00:06"));
        controls.seekToFraction(1.7);
        QCOMPARE(controls.label(), QStringLiteral("00:12"));
        QCOMPARE(PlayerControls::progressTarget(0.5, 5399999), qint64(2699500));
        controls.setVolumeAt(60);
        QVERIFY(waitUntil([&] { return o.controller->volume() == 50; }));
        controls.toggleMute();
        QVERIFY(waitUntil([&] { return o.controller->volume() == 0; }));
        controls.toggleMute();
        QVERIFY(waitUntil([&] { return o.controller->volume() == 100; }));
        QCOMPARE(PlayerControls::sliderVolume(2), 0);
        QCOMPARE(PlayerControls::sliderVolume(130), 100);
        controls.chooseSpeed(0);
        QVERIFY(waitUntil([&] { return controls.speedIndex() == 0; }));
        QCOMPARE(controls.speedOptions().at(controls.speedIndex()), QStringLiteral("0.5x"));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // The small menus: each opens paused, lists its rows with the current one, and resumes after a
    // choice or a tap outside; a listed speed is stored, 0.5x is not; the subtitle menu turns
    // subtitles off and asks for a file; the quality menu switches and resumes by itself; nothing
    // opens while locked.
    void controls_menus()
    {
        m_app->setVideoSpeed(1);
        Open o = open(film(m_clip));
        PlayerControls &controls = *qobject_cast<PlayerControls *>(o.controller->controlsObject());
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && o.controller->tracksLoaded(); }));
        QVERIFY(controls.subtitleButtonShown() && controls.audioButtonShown() && controls.qualityButtonShown());

        controls.openMenu(QStringLiteral("speed"));
        QCOMPARE(controls.menu(), QStringLiteral("speed"));
        QVERIFY(waitUntil([&] { return !o.engine->isPlaying(); }));
        QCOMPARE(controls.menuRows(), (QStringList{"0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "2.0x", "3.0x"}));
        QCOMPARE(controls.menuCurrent(), 2);
        controls.chooseMenuRow(4);
        QVERIFY(controls.menu().isEmpty());
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && qAbs(o.engine->rate() - 1.5) < 0.001; }));
        QCOMPARE(m_app->getVideoSpeed(), 3);
        controls.openMenu(QStringLiteral("speed"));
        QCOMPARE(controls.menuCurrent(), 4);
        controls.chooseMenuRow(0);
        QVERIFY(waitUntil([&] { return qAbs(o.engine->rate() - 0.5) < 0.001; }));
        QCOMPARE(m_app->getVideoSpeed(), 3); // 0.5x is for this player only

        // Two text tracks (the Persian one chosen by default), off, from the device.
        controls.openMenu(QStringLiteral("subtitles"));
        QCOMPARE(controls.menuRows().size(), 4);
        QCOMPARE(controls.menuRows().mid(2), (QStringList{QStringLiteral("خاموش"), QStringLiteral("بارگذاری از دستگاه")}));
        QCOMPARE(controls.menuCurrent(), 0);
        controls.chooseMenuRow(2);
        QVERIFY(waitUntil([&] { return o.engine->currentSubtitleTrack() == QLatin1String("no") && o.engine->isPlaying(); }));
        controls.openMenu(QStringLiteral("subtitles"));
        QCOMPARE(controls.menuCurrent(), 2);
        QSignalSpy fileAsked(&controls, &PlayerControls::subtitleFileRequested);
        controls.chooseMenuRow(3);
        QCOMPARE(fileAsked.size(), 1);
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));

        controls.openMenu(QStringLiteral("audio"));
        QCOMPARE(controls.menuRows().size(), 2);
        QCOMPARE(controls.menuCurrent(), 0);
        controls.chooseMenuRow(1);
        QVERIFY(waitUntil([&] { return o.controller->currentAudioIndex() == 1 && o.engine->isPlaying(); }));

        // A tap outside: no choice, playing again.
        controls.openMenu(QStringLiteral("quality"));
        QCOMPARE(controls.menuRows(), o.controller->qualityLabels());
        QCOMPARE(controls.menuRows().size(), 2);
        QCOMPARE(controls.menuCurrent(), 0);
        QVERIFY(waitUntil([&] { return !o.engine->isPlaying(); }));
        controls.dismissMenu();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCOMPARE(o.controller->qualityIndex(), 0);
        controls.openMenu(QStringLiteral("quality"));
        controls.chooseMenuRow(1);
        QVERIFY(controls.menu().isEmpty());
        QCOMPARE(o.controller->qualityIndex(), 1);
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));

        controls.toggleLock();
        controls.openMenu(QStringLiteral("speed"));
        QVERIFY(controls.menu().isEmpty());
        QTest::qWait(300);
        QVERIFY(o.engine->isPlaying());
        QCoro::waitFor(o.controller->closeScreen());
        m_app->setVideoSpeed(1);
    }

    // The stored speed plays from the start; the screen's settings are the controller's.
    void stored_speed_plays()
    {
        m_app->setVideoSpeed(3);
        Open o = open(film(m_clip));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && qAbs(o.engine->rate() - 1.5) < 0.001; }));
        QCOMPARE(o.controller->settings()->speedIndex(), 3);
        QCOMPARE(qobject_cast<PlayerControls *>(o.controller->controlsObject())->speedIndex(), 4);
        QCoro::waitFor(o.controller->closeScreen());
        m_app->setVideoSpeed(1);
    }

    // The seasons modal of the player: where the player is, the watched marks from the history,
    // and a chosen episode played; a film has none.
    void seasons_modal()
    {
        Open f = open(film(m_clip));
        QVERIFY(!f.controller->createSeasonsModal());
        Open o = open(series({2, 2}, 0, 0));
        o.controller->start();
        QVERIFY(waitUntil([&] { return o.engine->isPlaying() && o.controller->watchedEpisodes().size() == 1; }));
        auto *modal = qobject_cast<StreamChoiceController *>(o.controller->createSeasonsModal());
        QVERIFY(modal);
        QVERIFY(modal->isSeasonsModal());
        // The first season's card: its tiles with the watched and current marks.
        const auto tile = [&](int position) {
            const QVariantMap season = modal->view().value(QStringLiteral("seasons")).toList().value(0).toMap();
            const QVariantMap card = season.value(QStringLiteral("sections")).toList().value(0).toMap();
            return card.value(QStringLiteral("tiles")).toList().value(position).toMap();
        };
        QVERIFY(tile(0).value(QStringLiteral("watched")).toBool());
        QVERIFY(tile(0).value(QStringLiteral("current")).toBool());
        QVERIFY(!tile(1).value(QStringLiteral("watched")).toBool());
        QVERIFY(!tile(1).value(QStringLiteral("current")).toBool());
        modal->selectEpisode(1, 1, int(MovieType::subtitle));
        QCOMPARE(o.controller->seasonIndex(), 1);
        QCOMPARE(o.controller->episodeIndex(), 1);
        QVERIFY(waitUntil([&] { return o.engine->isPlaying(); }));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // In an episode's last five minutes with a next episode, the button shows and keeps the
    // controls up; locking hides it, pausing too.
    void controls_next_episode_button()
    {
        Open o = open(series({2, 1}, 0, 0));
        PlayerControls controls(o.controller.get());
        controls.setTiming({200, 200});
        o.controller->start();
        QVERIFY(waitUntil([&] { return controls.nextEpisodeShown(); }));
        QTest::qWait(600);
        QVERIFY(controls.controlsVisible());
        controls.toggleLock();
        QVERIFY(!controls.nextEpisodeShown());
        controls.toggleLock();
        QVERIFY(waitUntil([&] { return controls.nextEpisodeShown(); }));
        o.controller->pause();
        QVERIFY(waitUntil([&] { return !controls.nextEpisodeShown(); }));
        QCoro::waitFor(o.controller->closeScreen());
    }

    // A bitmap subtitle track (the demo film's presentation-graphics captions, at 1-4 s of every
    // 10 s) is drawn by mpv into the frame: the caption's area changes, the rest does not; a
    // text track leaves the frame to the application's own layer.
    void bitmap_subtitles_drawn_by_mpv()
    {
        MpvPlayer engine(MpvPlayer::Options{MpvPlayer::VideoOutput::RenderApi, QStringLiteral("null")});
        QVERIFY(engine.isValid());
        SoftwareFrames frames(engine);
        QVERIFY(frames.isValid());
        engine.open(QStringLiteral("http://127.0.0.1:%1/media/movies/1001/dubbed/480p-x264.mkv").arg(m_service.mediaPort), 2000, false);
        QVERIFY(waitUntil([&] { return engine.subtitleTracks().size() == 3 && engine.duration() > 0; }));
        QCOMPARE(engine.duration() / 60000, 90);
        PlayerTrack bitmap;
        PlayerTrack text;
        for (const PlayerTrack &t : engine.subtitleTracks()) {
            if (isBitmapSubtitleCodec(t.codec))
                bitmap = t;
            else if (t.lang == QLatin1String("per"))
                text = t;
        }
        QCOMPARE(bitmap.codec, QStringLiteral("hdmv_pgs_subtitle"));
        QCOMPARE(bitmap.lang, QStringLiteral("per"));

        engine.setSubtitleTrack(QStringLiteral("no"));
        QImage plain;
        // The paused frame once it shows (its blue-grey background, no longer black).
        QVERIFY(waitUntil([&] { return engine.position() >= 1900 && !(plain = frames.frame()).isNull() && qBlue(plain.pixel(630, 10)) > 40; }));
        // The caption sits low and centred; the moving block is in the upper half.
        const QRect caption(160, 270, 320, 80);
        const QRect above(0, 0, 640, 200);
        engine.setSubtitleTrack(bitmap.id);
        QImage drawn;
        // Chosen while paused, it shows at once.
        QVERIFY(waitUntil([&] { return engine.drawsSubtitles() && changedPixels(plain, drawn = frames.frame(), caption) > 1000; }, 15000));
        QCOMPARE(changedPixels(plain, drawn, above), 0);

        engine.setSubtitleTrack(text.id);
        QVERIFY(waitUntil([&] { return !engine.drawsSubtitles() && engine.currentSubtitleTrack() == text.id; }));
        QTest::qWait(300);
        QCOMPARE(changedPixels(plain, frames.frame(), caption), 0);
        engine.stop();
    }

    // Changes go to mpv queued: a refused one is reported when mpv answers, and neither it nor a
    // refused command holds up the changes queued after it.
    void refused_changes_reported_later_ones_applied()
    {
        MpvPlayer engine(MpvPlayer::Options{MpvPlayer::VideoOutput::None, QStringLiteral("null")});
        QVERIFY(engine.isValid());
        engine.open(m_clip, 0, false);
        QVERIFY(waitUntil([&] { return engine.duration() > 0; }));
        // The replies come in no set order (mpv reads a subtitle file on a worker of its own).
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
        auto warned = [](const QString &start) {
            return std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString &w) { return w.startsWith(start); });
        };
        engine.setRate(-1);
        engine.addSubtitleFile(m_dir.filePath(QStringLiteral("missing.srt")), QStringLiteral("missing"));
        engine.setRate(1.25);
        engine.setVolume(40);
        const bool answered = waitUntil([&] {
            return engine.rate() == 1.25 && engine.volume() == 40 && warned(QStringLiteral("mpv property not set: \"speed\""))
                && warned(QStringLiteral("mpv command failed: \"sub-add\""));
        });
        qInstallMessageHandler(previous);
        QVERIFY2(answered, qPrintable(warnings.join(QLatin1Char('\n'))));
        engine.stop();
    }
};

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
