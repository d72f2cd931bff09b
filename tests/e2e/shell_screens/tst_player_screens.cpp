// The player of the real application against the demo service, reached as a subscriber does who
// stopped a film or an episode part-way: the title page (the header's search, the first result),
// its "continue watching" button, the film playing from where it stopped with its controls, each
// small menu, the settings panel, a Persian subtitle line, the locked state; an episode of a
// series with the seasons modal; the film whose stream breaks off, with the player's message; and
// the player opened straight away by the developers' launch option, one player for the visit.
// Screenshots ("player_…") are kept in the build folder.

#include "app_run.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using namespace shell_test;

namespace {

const QRgb kFrame = qRgb(0x0B, 0x0B, 0x0D);
const QRgb kAccent = qRgb(0xED, 0xC0, 0x43); // the play button
// The demo films' picture: a blue-grey ground with an orange block.
const QRgb kFilmGround = qRgb(0x1D, 0x2B, 0x3A);
const QRgb kFilmBlock = qRgb(0xE0, 0xA0, 0x40);
const QRgb kBlue = qRgb(0x29, 0xB6, 0xF6);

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

// The control bar's buttons (y 664…704): the icons right of the centre group, left to right
// (a series' episodes, speed, subtitles, audio when two tracks, quality, settings, full screen).
QList<QPair<int, int>> rightButtons(const QImage &w)
{
    return inkRuns(w, QRect(760, 678, 500, 14), Qt::Horizontal, 8);
}
// The whole button row: the three groups' icons.
QList<QPair<int, int>> allButtons(const QImage &w)
{
    return inkRuns(w, QRect(0, 678, 1280, 14), Qt::Horizontal, 8);
}
constexpr int kButtonY = 684;
// A menu's current row: a blue tint over the menu's near-black ground.
const QRgb kCurrentRow = qRgb(28, 68, 89);
// White text (subtitles, titles): light in all three channels.
int whitePixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) > 215 && qGreen(c) > 215 && qBlue(c) > 215 ? 1 : 0;
        }
    return n;
}

// An answer of the demo service's API (loopback, its own certificate), its "result".
QJsonValue apiResult(const DemoService &service, const QString &path, const QUrlQuery &query = {})
{
    QUrl url(service.apiBase() + QStringLiteral("/api") + path);
    url.setQuery(query);
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setRawHeader("VELMORA-DESKTOP", "Windows");
    QNetworkReply *reply = nam.get(request);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("result"));
}

// The first object in a JSON tree whose "title" is the given one.
QJsonObject findTitled(const QJsonValue &v, const QString &title)
{
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("title")).toString() == title)
            return o;
        for (const QJsonValue &child : o) {
            const QJsonObject found = findTitled(child, title);
            if (!found.isEmpty())
                return found;
        }
    } else if (v.isArray()) {
        for (const QJsonValue &child : v.toArray()) {
            const QJsonObject found = findTitled(child, title);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

} // namespace

class TestPlayerScreens : public QObject
{
    Q_OBJECT

    DemoService m_service;
    std::unique_ptr<AppRun> m_run;
    QString m_key;

    // The application signed in as the subscriber, its history holding one stopped film (or an
    // episode: season, episode and type of a series).
    void start(qint64 postId, qint64 stoppedAtMs, int season = -1, int episode = -1, const QString &type = QStringLiteral("subtitle"))
    {
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        // One sign-in for the whole run: the account's device list stays within its limit.
        if (m_key.isEmpty())
            m_key = signInSubscriber(m_service);
        const QString key = m_key;
        QVERIFY(!key.isEmpty());
        const bool film = season < 0;
        const auto stored = [=](const QString &folder) {
            const auto db = VelmoraDatabase::open(folder + QStringLiteral("/velmora.db"));
            WatchDao(db.get()).insert(WatchData{.id = postId, .type = type, .quality = film ? QStringLiteral("480p WEB-DL") : QStringLiteral(""),
                                                .qualityCode = film ? QStringLiteral("480p-x264") : QStringLiteral(""), .time = stoppedAtMs,
                                                .duration = (film ? 90 : 35) * 60 * 1000, .season = season, .episode = film ? -1 : episode,
                                                .updatedAt = QDateTime::currentMSecsSinceEpoch(), .isSavedRemotely = true});
        };
        m_run = std::make_unique<AppRun>(text, QJsonObject{{QStringLiteral("apiKey"), key}}, true, QProcess::ForwardedChannels, stored);
        QVERIFY(m_run->started());
        const QImage home = m_run->shootUntil(QStringLiteral("player_home"), 90000,
                                              [](const QImage &i) { return countColour(i, QRect(0, 0, 1200, 54), kFrame) > 5000; });
        QVERIFY(!home.isNull());
        QTest::qWait(1500);
    }

    // The pointer moved over the video: the controls show (and stay for 5 s).
    QImage withControls(const QString &name)
    {
        m_run->hover(QPoint(600, 380));
        QTest::qWait(100);
        m_run->hover(QPoint(640, 400));
        return m_run->shootUntil(name, 10000, [](const QImage &i) { return allButtons(i).size() >= 9; });
    }

    // A small menu opened by the button whose icon is the run `button`: above it, its current
    // row highlighted in blue; a tap beside it closes it with no choice.
    void menuShowsAndCloses(const QString &name, const QPair<int, int> &button)
    {
        withControls(name + QStringLiteral("_before"));
        QVERIFY(m_run->click(centreOf(button, kButtonY)));
        const QRect above(qBound(0, (button.first + button.second) / 2 - 160, 960), 200, 320, 455);
        const QImage open = m_run->shootUntil(name, 10000, [&](const QImage &i) { return countColour(i, above, kCurrentRow) > 300; });
        QVERIFY2(countColour(open, above, kCurrentRow) > 300, qPrintable(name + QStringLiteral(": no menu with its current row above its button")));
        // Paused while open: the play icon (a filled white triangle) in the centre group.
        QVERIFY(m_run->click(QPoint(300, 250)));
        const QImage closed = m_run->shootUntil(name + QStringLiteral("_closed"), 10000,
                                                [&](const QImage &i) { return countColour(i, above, kCurrentRow) < 30; });
        QVERIFY2(countColour(closed, above, kCurrentRow) < 30, qPrintable(name + QStringLiteral(": still open")));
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

    // The film with its controls: the header's Latin title, the label line, the bottom bar's
    // three groups; each small menu over its button (a tap outside closes it); the settings
    // panel at the right edge (Space closes it); a Persian subtitle line over the video once the
    // controls hide; the locked state with the unlock button alone.
    void filmControlsMenusAndPanel()
    {
        start(1001, 5 * 60 * 1000);
        continueFromTitlePage(QStringLiteral("The Midnight Frontier"));
        QVERIFY(!m_run->shootUntil(QStringLiteral("player_film"), 90000, filmShows).isNull());
        QImage w = withControls(QStringLiteral("player_controls_film"));
        QVERIFY2(allButtons(w).size() >= 9, "the control bar");
        QVERIFY2(whitePixels(w, QRect(70, 20, 600, 50)) > 60, "the title in the header");
        // Film: speed, subtitles, audio (two tracks), quality, settings, full screen.
        QList<QPair<int, int>> right = rightButtons(w);
        QCOMPARE(right.size(), 6);
        // The progress row: the position at the left end, the duration at the right end.
        const auto times = inkRuns(w, QRect(0, 634, 1280, 20), Qt::Horizontal, 12);
        QVERIFY2(times.size() >= 2 && times.first().second < 120 && times.last().first > 1160, "the progress row");

        // Hovering the progress bar thickens it and shows the time at the pointer above it.
        m_run->hover(QPoint(640, 644));
        QTest::qWait(150);
        m_run->hover(QPoint(642, 644));
        w = m_run->shootUntil(QStringLiteral("player_progress_hover"), 10000,
                              [](const QImage &i) { return countColour(i, QRect(560, 596, 160, 36), qRgb(0x2B, 0x2B, 0x2B)) > 150; });
        QVERIFY2(countColour(w, QRect(560, 596, 160, 36), qRgb(0x2B, 0x2B, 0x2B)) > 150, "the hover time above the bar");
        QVERIFY2(!inkRuns(w, QRect(600, 604, 90, 16), Qt::Horizontal, 4).isEmpty(), "the hover time's text");

        menuShowsAndCloses(QStringLiteral("player_menu_speed"), right.at(0));
        menuShowsAndCloses(QStringLiteral("player_menu_subtitles"), right.at(1));
        menuShowsAndCloses(QStringLiteral("player_menu_audio"), right.at(2));
        menuShowsAndCloses(QStringLiteral("player_menu_quality"), right.at(3));

        // "بارگذاری از دستگاه", the subtitle menu's last row: the system's file chooser over the
        // player; Escape keeps the player, its cancel button closes it.
        withControls(QStringLiteral("player_subtitle_file_before"));
        QVERIFY(m_run->click(centreOf(right.at(1), kButtonY)));
        QTest::qWait(800);
        QVERIFY(m_run->click(centreOf(right.at(1), 630)));
        w = m_run->shootUntil(QStringLiteral("player_subtitle_file_chooser"), 15000,
                              [](const QImage &i) { return whitePixels(i, QRect(340, 160, 600, 400)) > 60000; });
        QVERIFY2(whitePixels(w, QRect(340, 160, 600, 400)) > 60000, "the file chooser over the player");
        QVERIFY(m_run->key(QStringLiteral("Escape")));
        QTest::qWait(1500);
        QVERIFY2(whitePixels(m_run->shoot(QStringLiteral("player_subtitle_file_escape")), QRect(340, 160, 600, 400)) > 60000,
                 "Escape left the player under the chooser");
        // The chooser's buttons: its lowest row of light boxes; cancel is the left one.
        QVERIFY(m_run->click(QPoint(410, 531)));
        w = m_run->shootUntil(QStringLiteral("player_subtitle_file_closed"), 15000, filmShows);
        QVERIFY2(filmShows(w), "the player after the chooser");

        // The settings panel: 433 wide at the right edge, its chips and sliders.
        withControls(QStringLiteral("player_settings_before"));
        QVERIFY(m_run->click(centreOf(right.at(4), kButtonY)));
        const QRect panel(860, 0, 420, 720);
        // Its current chips and the reset button's border are the accent colour.
        w = m_run->shootUntil(QStringLiteral("player_settings"), 10000,
                              [&](const QImage &i) { return countColour(i, panel, kAccent) > 300; });
        QVERIFY2(countColour(w, panel, kAccent) > 300, "the settings panel");
        QVERIFY2(countColour(w, QRect(0, 0, 840, 720), kAccent) < 20, "the panel spills over the video");
        QVERIFY(m_run->key(QStringLiteral("space")));
        w = m_run->shootUntil(QStringLiteral("player_settings_closed"), 10000,
                              [&](const QImage &i) { return countColour(i, panel, kAccent) < 20; });
        QVERIFY2(countColour(w, panel, kAccent) < 20, "Space closes the panel");

        // Playing on, the pointer still: the controls hide and the Persian line shows alone.
        QTest::qWait(500);
        m_run->hover(QPoint(640, 360));
        w = m_run->shootUntil(QStringLiteral("player_subtitle_fa"), 30000, [](const QImage &i) {
            return allButtons(i).isEmpty() && whitePixels(i, QRect(160, 520, 960, 160)) > 400;
        });
        QVERIFY2(allButtons(w).isEmpty(), "the controls hide while playing");
        QVERIFY2(whitePixels(w, QRect(160, 520, 960, 160)) > 400, "a subtitle line over the video");

        // Locked: no controls, the unlock button alone at the top-left corner.
        w = withControls(QStringLiteral("player_lock_before"));
        QVERIFY(m_run->click(centreOf(allButtons(w).first(), kButtonY)));
        m_run->hover(QPoint(640, 400));
        w = m_run->shootUntil(QStringLiteral("player_locked"), 10000, [](const QImage &i) {
            return allButtons(i).isEmpty() && !inkRuns(i, QRect(24, 24, 40, 40), Qt::Horizontal, 4).isEmpty();
        });
        QVERIFY2(allButtons(w).isEmpty(), "no controls while locked");
        QVERIFY2(!inkRuns(w, QRect(24, 24, 40, 40), Qt::Horizontal, 4).isEmpty(), "the unlock button");
        QVERIFY(m_run->click(QPoint(44, 44)));
        w = withControls(QStringLiteral("player_unlocked"));
        QVERIFY2(allButtons(w).size() >= 9, "the controls after unlocking");
    }

    // An episode of a series: the header's season and episode line, the episode buttons, and the
    // seasons modal over the player.
    void seriesEpisodeAndSeasonsModal()
    {
        const QString title = QStringLiteral("The Hidden Signal");
        const QJsonObject card = findTitled(apiResult(m_service, QStringLiteral("/advanced_search"), QUrlQuery{{QStringLiteral("s"), title}}), title);
        const qint64 id = card.value(QStringLiteral("id")).toInteger();
        QVERIFY2(id > 0, "the series in the catalogue");
        const QJsonArray seasons = apiResult(m_service, QStringLiteral("/post/%1").arg(id)).toObject().value(QStringLiteral("series_dlbox")).toArray();
        QVERIFY(!seasons.isEmpty());
        QString type;
        const QJsonObject items = seasons.first().toObject().value(QStringLiteral("items")).toObject();
        for (const QString &t : {QStringLiteral("dubbed"), QStringLiteral("subtitle"), QStringLiteral("screen"), QStringLiteral("native")})
            if (type.isEmpty() && !items.value(t).toArray().isEmpty())
                type = t == QStringLiteral("native") ? QStringLiteral("native_") : t;
        QVERIFY(!type.isEmpty());
        start(id, 60 * 1000, 0, 0, type);
        continueFromTitlePage(title);
        QImage w = m_run->shootUntil(QStringLiteral("player_series"), 90000, [](const QImage &i) { return countNear(i, QRect(0, 0, 1280, 720), kFilmGround) > 60000; });
        w = withControls(QStringLiteral("player_controls_series"));
        QVERIFY2(allButtons(w).size() >= 10, "the control bar with the episode buttons");
        QVERIFY2(!inkRuns(w, QRect(70, 50, 500, 12), Qt::Horizontal, 12).isEmpty(),
                 "the season and episode line");
        // Sought into the episode's last five minutes: "پخش قسمت بعد" above the progress row, at
        // the right, and the controls stay.
        QVERIFY(m_run->click(QPoint(1150, 644)));
        const QRect nextButton(960, 570, 300, 56);
        w = m_run->shootUntil(QStringLiteral("player_next_episode"), 20000,
                              [&](const QImage &i) { return countNear(i, nextButton, qRgb(0xDA, 0xDA, 0xE0)) > 400; });
        QVERIFY2(countNear(w, nextButton, qRgb(0xDA, 0xDA, 0xE0)) > 400, "the next-episode button");
        QTest::qWait(6000);
        w = m_run->shoot(QStringLiteral("player_next_episode_stays"));
        QVERIFY2(allButtons(w).size() >= 10, "the controls stay while the next-episode button shows");

        // The episodes button: the first of the right group.
        QVERIFY(m_run->click(centreOf(rightButtons(w).first(), kButtonY)));
        // The modal over the blurred player: the current episode's tile framed in the accent colour.
        const QRect modal(340, 80, 600, 560);
        w = m_run->shootUntil(QStringLiteral("player_seasons_modal"), 10000,
                              [&](const QImage &i) { return countColour(i, modal, kAccent) > 40; });
        QVERIFY2(countColour(w, modal, kAccent) > 40, "the seasons modal with the current episode");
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
