// The player of the real application against the demo service, reached as a subscriber does who
// stopped a film part-way: the title page (the header's search, the first result), its
// "continue watching" button, the film playing from where it stopped; the film whose stream
// breaks off, with the player's message; and the player opened straight away by the developers'
// launch option, one player for the visit. Screenshots ("player_…") are kept in the build folder.

#include "app_run.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace shell_test;

namespace {

const QRgb kFrame = qRgb(0x0B, 0x0B, 0x0D);
const QRgb kAccent = qRgb(0xED, 0xC0, 0x43); // the play button
// The demo films' picture: a blue-grey ground with an orange block.
const QRgb kFilmGround = qRgb(0x1D, 0x2B, 0x3A);
const QRgb kFilmBlock = qRgb(0xE0, 0xA0, 0x40);

// Pixels of the area near a colour, every second row and column, with a looser tolerance than
// countColour (the video is scaled and converted from YUV).
int countNear(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            n += near(image.pixel(x, y), colour, 20) ? 1 : 0;
    return n;
}

// A frame of the film fills the window: its ground and its block, not one flat colour.
bool filmShows(const QImage &w)
{
    const QRect all(0, 0, 1280, 720);
    return countNear(w, all, kFilmGround) > 60000 && countNear(w, all, kFilmBlock) > 1500;
}

} // namespace

class TestPlayerScreens : public QObject
{
    Q_OBJECT

    DemoService m_service;
    std::unique_ptr<AppRun> m_run;

    // The application signed in as the subscriber, its history holding one stopped film.
    void start(qint64 filmId, qint64 stoppedAtMs)
    {
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        const QString key = signInSubscriber(m_service);
        QVERIFY(!key.isEmpty());
        const auto stored = [filmId, stoppedAtMs](const QString &folder) {
            const auto db = VelmoraDatabase::open(folder + QStringLiteral("/velmora.db"));
            WatchDao(db.get()).insert(WatchData{.id = filmId, .type = QStringLiteral("subtitle"), .quality = QStringLiteral("480p WEB-DL"),
                                                .qualityCode = QStringLiteral("480p-x264"), .time = stoppedAtMs, .duration = 90 * 60 * 1000,
                                                .updatedAt = QDateTime::currentMSecsSinceEpoch(), .isSavedRemotely = true});
        };
        m_run = std::make_unique<AppRun>(text, QJsonObject{{QStringLiteral("apiKey"), key}}, true, QProcess::ForwardedChannels, stored);
        QVERIFY(m_run->started());
        const QImage home = m_run->shootUntil(QStringLiteral("player_home"), 90000,
                                              [](const QImage &i) { return countColour(i, QRect(0, 0, 1200, 54), kFrame) > 5000; });
        QVERIFY(!home.isNull());
        QTest::qWait(1500);
    }

    // The header's search, the title typed, its first result opened, then the title page's
    // primary button ("continue watching"): the player.
    void continueFromTitlePage(const QString &title)
    {
        const QImage home = m_run->shoot(QStringLiteral("player_header"));
        const auto links = inkRuns(home, QRect(300, 14, 600, 26), Qt::Horizontal, 16);
        QCOMPARE(links.size(), 3);
        m_run->click(centreOf(links.at(1), 27));
        QTest::qWait(1500);
        m_run->click(QPoint(700, 102));
        m_run->type(title);
        QTest::qWait(3000);
        m_run->click(QPoint(1150, 300));
        const QImage page = m_run->shootUntil(QStringLiteral("player_title_page"), 90000, [](const QImage &i) {
            return countColour(i, QRect(0, 0, 1280, 720), kAccent) > 400 && countColour(i, QRect(400, 0, 500, 54), kFrame) < 4000;
        });
        // The primary button: the widest accent run in the lower part of the hero.
        QRect button;
        for (int y = 300; y < 715; ++y) {
            const auto runs = inkRuns(page, QRect(100, y, 1080, 1), Qt::Horizontal, 2);
            for (const auto &run : runs)
                if (run.second - run.first >= 80 && near(page.pixel((run.first + run.second) / 2, y), kAccent))
                    button = button.united(QRect(run.first, y, run.second - run.first + 1, 1));
        }
        QVERIFY2(!button.isEmpty(), "no play button on the title page");
        QTest::qWait(1000);
        m_run->click(button.center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = missingWindowTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
    }

    void cleanup() { m_run.reset(); }

    // The film plays on from where it stopped: a frame of it fills the window.
    void continuesTheStoppedFilm()
    {
        start(1001, 5 * 60 * 1000);
        continueFromTitlePage(QStringLiteral("The Midnight Frontier"));
        const QImage playing = m_run->shootUntil(QStringLiteral("player_film"), 90000, filmShows);
        QVERIFY2(filmShows(playing), "no frame of the film in the window");
    }

    // The stream breaks off a few seconds in: the player says so in Persian instead of a still
    // or black picture.
    void brokenStreamShowsItsMessage()
    {
        start(1037, 1000);
        continueFromTitlePage(QStringLiteral("The Northern Signal"));
        // The message: light text in the middle of the player's dark ground, no film frame.
        const QImage message = m_run->shootUntil(QStringLiteral("player_error"), 90000, [](const QImage &i) {
            return !filmShows(i) && countNear(i, QRect(0, 0, 1280, 720), qRgb(0x05, 0x05, 0x07)) > 150000
                && !inkRuns(i, QRect(200, 300, 880, 120), Qt::Horizontal, 20).isEmpty();
        });
        QVERIFY2(!filmShows(message) && !inkRuns(message, QRect(200, 300, 880, 120), Qt::Horizontal, 20).isEmpty(), "no message");
    }

    // The developer's launch option opens the player on a file by itself; the visit makes one
    // player (one mpv), however often the location is reported, and its first frame is logged.
    void launchOptionOpensOnePlayer()
    {
        const QString film = QDir(qEnvironmentVariable("VELMORA_DEMO_MEDIA_CACHE")).filePath(QStringLiteral("film-480p-x264.mkv"));
        QVERIFY2(QFileInfo::exists(film), qPrintable(film));
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        qputenv("VELMORA_OPEN_PLAYER", film.toUtf8());
        qputenv("QT_LOGGING_RULES", "velmora.player.debug=true");
        m_run = std::make_unique<AppRun>(text, QJsonObject{}, false, QProcess::SeparateChannels);
        qunsetenv("VELMORA_OPEN_PLAYER");
        qunsetenv("QT_LOGGING_RULES");
        QVERIFY(m_run->started());
        QByteArray log;
        const auto read = [&] { log += m_run->process().readAllStandardError(); };
        QVERIFY2(QTest::qWaitFor([&] { read(); return log.contains("First video frame shown"); }, 120000), log.right(2000).constData());
        QTest::qWait(2000);
        read();
        QCOMPARE(log.count("Opening the player"), 1);
        QCOMPARE(log.count("Player screen made"), 1);
        QCOMPARE(log.count("First video frame shown"), 1);
        const QImage playing = m_run->shootUntil(QStringLiteral("player_launch_option"), 60000, filmShows);
        QVERIFY2(filmShows(playing), "no frame of the film in the window");
    }
};

QTEST_MAIN(TestPlayerScreens)
#include "tst_player_screens.moc"
