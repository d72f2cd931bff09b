// The title page of the real application against the demo service, reached as a user does (the
// header's search, the first result) and looked at through screenshots kept in the build folder:
// a film (a long summary, collapsed and expanded; comments with a spoiler and a reply) and a
// series; signed out, signed in without a subscription and with one; the report and watch-status
// dialogs; the gate's dialog in front of playback; the online-play chooser of a film and of a
// series, and the player's route it opens; the download chooser of a film (with its
// download-or-copy question) and of a series.

#include "app_run.h"

#include <QDir>
#include <QTest>
#include <memory>

using namespace shell_test;

namespace {

const QRgb kFrame = qRgb(0x0B, 0x0B, 0x0D);
const QRgb kAccent = qRgb(0xED, 0xC0, 0x43);   // the play button, the vote chosen
const QRgb kDialog = qRgb(0x2B, 0x2B, 0x2B);   // the dialogs' fill
const QRgb kRed = qRgb(0xF4, 0x50, 0x50);      // the report button
const QRgb kSheet = qRgb(0x14, 0x12, 0x18);    // the online-play chooser's fill

bool ink(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) > 3 * 70;
}

// The columns of the area that hold light pixels, runs closer than `gap` joined.
QList<QPair<int, int>> inkColumns(const QImage &image, const QRect &area, int gap)
{
    QList<QPair<int, int>> runs;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool any = false;
        for (int y = area.top(); y <= area.bottom() && !any; ++y)
            any = ink(image.pixel(x, y));
        if (!any)
            continue;
        if (!runs.isEmpty() && x - runs.last().second <= gap)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

} // namespace

class TestPostDetailsScreens : public QObject
{
    Q_OBJECT

    DemoService m_service;
    std::unique_ptr<AppRun> m_run;
    QHash<QString, QString> m_keys;

    QImage shootWhen(const QString &name, const std::function<bool(const QImage &)> &ready, int ms = 20000)
    {
        QImage w;
        (void)QTest::qWaitFor([&] { return !(w = m_run->shoot(name)).isNull() && ready(w); }, ms);
        return w;
    }

    // The application as this account (empty: signed out), on its home page.
    void start(const QString &user, QJsonObject prefs = {})
    {
        const QByteArray text = fetch(m_service.linkUrl() + QStringLiteral("/"));
        QVERIFY(!text.isEmpty());
        if (!user.isEmpty()) {
            // One sign-in per account for the whole run: each is a device, and the accounts allow
            // only a few.
            if (!m_keys.contains(user))
                m_keys.insert(user, signInAs(m_service, user));
            const QString key = m_keys.value(user);
            QVERIFY(!key.isEmpty());
            prefs.insert(QStringLiteral("apiKey"), key);
        }
        m_run = std::make_unique<AppRun>(text, prefs, !user.isEmpty());
        QVERIFY(m_run->started());
        const QImage w = shootWhen(QStringLiteral("post_details_home"), [](const QImage &i) {
            return countColour(i, QRect(0, 0, 1200, 54), kFrame) > 5000;
        }, 30000);
        QVERIFY(!w.isNull());
        QTest::qWait(1500);
    }

    // The header's search, the title typed, its first result opened; the page once its record
    // and pictures are there.
    QImage openTitle(const QString &title, const QString &shot)
    {
        // The header's three links (later on a loaded machine).
        QList<QPair<int, int>> links;
        (void)QTest::qWaitFor([&] {
            links = inkColumns(m_run->shoot(QStringLiteral("post_details_header")), QRect(300, 14, 600, 26), 16);
            return links.size() == 3;
        }, 15000);
        if (links.size() != 3) {
            m_run->shoot(QStringLiteral("post_details_header_missing"));
            return {};
        }
        m_run->click(QPoint((links.at(1).first + links.at(1).second) / 2, 27));
        QTest::qWait(1500);
        m_run->click(QPoint(700, 102));
        m_run->type(title);
        QTest::qWait(3000);
        const QImage results = m_run->shoot(QStringLiteral("post_details_search"));
        m_run->click(QPoint(1150, 300));
        // The title page: no header, the accent play button once the record is there.
        m_page = shootWhen(shot, [](const QImage &i) {
            return countColour(i, QRect(0, 0, 1280, 720), kAccent) > 400 && countColour(i, QRect(400, 0, 500, 54), kFrame) < 4000;
        });
        return m_page;
    }

    // The play button: the widest accent run in the lower half of the hero.
    QRect playButton(const QImage &w)
    {
        QRect box;
        for (int y = 300; y < 715; ++y) {
            int n = 0;
            int left = -1;
            int right = -1;
            for (int x = 100; x < 1180; ++x) {
                if (!near(w.pixel(x, y), kAccent))
                    continue;
                ++n;
                left = left < 0 ? x : left;
                right = x;
            }
            if (n >= 80)
                box = box.united(QRect(left, y, right - left + 1, 1));
        }
        return box;
    }

    // The action row's buttons, right to left (the play button first).
    QList<QPoint> actionButtons(const QImage &w)
    {
        const QRect play = playButton(w);
        const auto runs = inkColumns(w, QRect(100, play.center().y() - 6, play.right() - 100, 12), 24);
        QList<QPoint> out;
        for (auto it = runs.crbegin(); it != runs.crend(); ++it)
            out.append(QPoint((it->first + it->second) / 2, play.center().y()));
        return out;
    }

    // A modal dialog dims the page: the sidebar's band is much darker than on the page alone.
    QImage m_page;
    static double meanGray(const QImage &w, const QRect &area)
    {
        double sum = 0;
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                sum += qGray(w.pixel(x, y));
                ++n;
            }
        }
        return n ? sum / n : 0;
    }
    bool dialogShown(const QImage &w)
    {
        const QRect sidebar(1200, 60, 79, 640);
        return countColour(w, QRect(300, 100, 680, 520), kDialog) > 500 && meanGray(w, sidebar) < 0.75 * meanGray(m_page, sidebar);
    }

    // The online-play chooser: its sheet fills the middle of the window's lower part.
    static bool chooserShown(const QImage &w)
    {
        return countColour(w, QRect(300, 120, 680, 560), kSheet) > 40000;
    }

    // The download chooser's question: the dialog's fill over the dimmed sheet.
    static bool questionShown(const QImage &w)
    {
        return countColour(w, QRect(300, 150, 680, 420), kDialog) > 8000; // every other pixel counted
    }

    // A subscriber on a title page presses download (the button at `index` of the action row):
    // the download chooser, its first card opened. Null (and why) when a step fails.
    QString m_why;
    QImage openDownloadChooser(const QString &title, int index, const QString &kind)
    {
        start(QStringLiteral("subscriber"));
        QImage w = openTitle(title, QStringLiteral("post_download_%1_page").arg(kind));
        if (w.isNull()) {
            m_why = QStringLiteral("the title page did not open");
            return {};
        }
        QTest::qWait(2000);
        const auto buttons = actionButtons(m_run->shoot(QStringLiteral("post_download_%1_page").arg(kind)));
        if (buttons.size() <= index) {
            m_why = QStringLiteral("%1 action buttons").arg(buttons.size());
            return {};
        }
        m_run->click(buttons.at(index));
        // Until the sheet has faded in: a frame of its fade can pass for the access dialog.
        w = shootWhen(QStringLiteral("post_download_%1").arg(kind),
                      [this](const QImage &i) { return chooserShown(i) && !dialogShown(i); });
        if (!chooserShown(w) || dialogShown(w)) {
            m_why = QStringLiteral("no chooser, or the access dialog");
            return {};
        }
        m_run->click(QPoint(640, kFirstCardY));
        QTest::qWait(800);
        return m_run->shoot(QStringLiteral("post_download_%1_open").arg(kind));
    }

    // The chooser's rows: the first card sits under the title and the filter row.
    static constexpr int kFirstCardY = 239;

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingWindowTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
    }

    void cleanup() { m_run.reset(); }

    // Signed out: the film page with its long summary collapsed and expanded, the comments with
    // a spoiler and a reply; the play button asks to sign in first.
    void filmSignedOut()
    {
        start(QString());
        QImage w = openTitle(QStringLiteral("The Midnight Frontier"), QStringLiteral("post_details_film_signed_out"));
        QVERIFY(!w.isNull());
        QTest::qWait(2500);
        w = m_run->shoot(QStringLiteral("post_details_film_signed_out"));
        QVERIFY2(countColour(w, QRect(0, 0, 1280, 720), kRed) > 100, "the report button on the poster");
        const QRect play = playButton(w);
        QVERIFY2(play.width() > 100, "the play button");

        // "ادامه" under the collapsed summary: accent text above the vote row.
        const QRect toggle = boxOfColour(w, QRect(100, 200, 1000, play.top() - 260), kAccent);
        QVERIFY2(toggle.isValid(), "the summary's toggle");
        QVERIFY(m_run->click(toggle.center()));
        QTest::qWait(1200);
        w = m_run->shoot(QStringLiteral("post_details_summary_expanded"));
        QVERIFY2(playButton(w).top() > play.top() + 40, "the whole summary pushes the buttons down");
        const QRect less = boxOfColour(w, QRect(100, 200, 1000, playButton(w).top() - 260), kAccent);
        QVERIFY(m_run->click(less.center()));
        QTest::qWait(1000);
        w = m_run->shoot(QStringLiteral("post_details_summary_collapsed_again"));
        QCOMPARE(playButton(w).top(), play.top());

        // Play, signed out: the gate's dialog; a click outside closes it.
        QVERIFY(m_run->click(playButton(w).center()));
        w = shootWhen(QStringLiteral("post_details_access_signed_out"), [this](const QImage &i) { return dialogShown(i); });
        QVERIFY(dialogShown(w));
        QVERIFY(m_run->click(QPoint(200, 650)));
        QTest::qWait(800);
        QVERIFY(!dialogShown(m_run->shoot(QStringLiteral("post_details_access_closed"))));

        // The cast and the first comments (the composer; a spoiler hidden; replies under their
        // comment), then further down to "بیشتر" and the related titles.
        QVERIFY(m_run->wheel(QPoint(640, 500), 2));
        QTest::qWait(1500);
        m_run->shoot(QStringLiteral("post_details_cast_and_comments"));
        // The newest comment gives the ending away (hidden) and has a reply.
        QVERIFY(m_run->wheel(QPoint(640, 500), 1));
        QTest::qWait(1200);
        m_run->shoot(QStringLiteral("post_details_spoiler_and_reply"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(m_run->wheel(QPoint(640, 500), 2));
            QTest::qWait(1200);
            m_run->shoot(QStringLiteral("post_details_comments_%1").arg(i + 1));
        }
        QVERIFY(m_run->wheel(QPoint(640, 500), 12));
        QTest::qWait(1500);
        m_run->shoot(QStringLiteral("post_details_related"));

        // Back at the top: the poster's secondary click offers "ذخیره تصویر", which opens the
        // save dialog on the pictures folder with the title's file name; accepting it saves there.
        QVERIFY(m_run->wheel(QPoint(640, 400), -40));
        QTest::qWait(1500);
        w = m_run->shoot(QStringLiteral("post_details_save_poster_page"));
        const QRect report = boxOfColour(w, QRect(0, 60, 1280, 200), kRed);
        QVERIFY2(report.isValid(), "the report button on the poster");
        const QDir pictures(m_run->homeFile(QStringLiteral("Pictures")));
        QVERIFY(QDir().mkpath(pictures.path()));
        const QPoint poster(report.right() + 14 - 154, report.top() - 14 + 234);
        QVERIFY(m_run->click(poster, 3));
        QTest::qWait(800);
        m_run->shoot(QStringLiteral("post_details_poster_menu"));
        // The menu opens at the pointer, its one row beside it.
        QVERIFY(m_run->click(poster + QPoint(90, 20)));
        QTest::qWait(2000);
        w = m_run->shoot(QStringLiteral("post_details_save_poster_dialog"));
        // The dialog sits in the middle of the window at its fixed size: "ذخیره" is the second
        // button of its last row, left of the file-type box.
        QVERIFY2(countColour(w, QRect(340, 280, 600, 170), qRgb(0xFF, 0xFF, 0xFF)) > 15000, "the save dialog's file list");
        QVERIFY(m_run->click(QPoint(521, 532)));
        QTest::qWait(1500);
        m_run->shoot(QStringLiteral("post_details_save_poster_done"));
        QVERIFY2(QTest::qWaitFor([&] { return !pictures.entryList(QDir::Files).isEmpty(); }, 15000),
                 "the poster saved in the pictures folder");
        QVERIFY(pictures.entryList(QDir::Files).constFirst().endsWith(QStringLiteral(".jpg")));
    }

    // Signed in without a subscription: the series page; play asks for a subscription; the
    // watch-status dialog with season and episode.
    void seriesWithoutSubscription()
    {
        start(QStringLiteral("guest"));
        QImage w = openTitle(QStringLiteral("The Hidden Signal"), QStringLiteral("post_details_series_no_subscription"));
        QVERIFY(!w.isNull());
        QTest::qWait(2500);
        w = m_run->shoot(QStringLiteral("post_details_series_no_subscription"));
        const auto buttons = actionButtons(w);
        // Play, the episodes, download and watch status on the first row.
        QVERIFY2(buttons.size() >= 4, qPrintable(QStringLiteral("%1 buttons").arg(buttons.size())));
        QVERIFY(m_run->click(buttons.at(0)));
        w = shootWhen(QStringLiteral("post_details_access_no_subscription"), [this](const QImage &i) { return dialogShown(i); });
        QVERIFY(dialogShown(w));
        QVERIFY(m_run->click(QPoint(200, 650)));
        QTest::qWait(800);
        QVERIFY(m_run->click(buttons.at(3)));
        w = shootWhen(QStringLiteral("post_details_watch_status_dialog"), [this](const QImage &i) { return dialogShown(i); });
        QVERIFY(dialogShown(w));
        // "دارم می‌بینم" from the status drop-down: the season and episode drop-downs appear.
        QVERIFY(m_run->click(QPoint(640, 352)));
        QTest::qWait(600);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTest::qWait(800);
        m_run->shoot(QStringLiteral("post_details_watch_status_watching"));
    }

    // A subscriber: the series page; play goes through the gate to the placeholder message; the
    // report dialog and its first validation message.
    void seriesSubscriber()
    {
        start(QStringLiteral("subscriber"));
        QImage w = openTitle(QStringLiteral("The Hidden Signal"), QStringLiteral("post_details_series_subscriber"));
        QVERIFY(!w.isNull());
        QTest::qWait(2500);
        w = m_run->shoot(QStringLiteral("post_details_series_subscriber"));
        QVERIFY(m_run->click(playButton(w).center()));
        w = shootWhen(QStringLiteral("post_online_play_series"),
                      [this](const QImage &i) { return chooserShown(i) && !dialogShown(i); });
        QVERIFY2(chooserShown(w), "the online-play chooser");
        QVERIFY2(!dialogShown(w), "a subscriber is not asked");
        // The first season, then its first version: the episode tiles.
        QVERIFY(m_run->click(QPoint(640, kFirstCardY)));
        QTest::qWait(600);
        QVERIFY(m_run->click(QPoint(640, kFirstCardY + 60)));
        QTest::qWait(800);
        m_run->shoot(QStringLiteral("post_online_play_series_episodes"));
        QVERIFY(m_run->key(QStringLiteral("Escape")));
        QTest::qWait(800);
        w = m_run->shoot(QStringLiteral("post_online_play_series_closed"));
        QVERIFY2(!chooserShown(w), "Escape closes the chooser with nothing");

        const QRect report = boxOfColour(w, QRect(0, 60, 1280, 200), kRed);
        QVERIFY(report.isValid());
        QVERIFY(m_run->click(report.center()));
        w = shootWhen(QStringLiteral("post_details_report_dialog"), [this](const QImage &i) { return dialogShown(i); });
        QVERIFY(dialogShown(w));
        QTest::qWait(800);
        m_run->shoot(QStringLiteral("post_details_report_dialog"));
    }

    // A subscriber who prefers 1080: the film's chooser opens filtered to a 1080 quality; a
    // version card opened, its first "پخش" leaves the title page for the player's route.
    void filmOnlinePlay()
    {
        start(QStringLiteral("subscriber"), QJsonObject{{QStringLiteral("defaultPlaybackQuality"), 1}});
        QImage w = openTitle(QStringLiteral("The Lost Mirror"), QStringLiteral("post_online_play_film_page"));
        QVERIFY(!w.isNull());
        QTest::qWait(2000);
        QVERIFY(m_run->click(playButton(m_run->shoot(QStringLiteral("post_online_play_film_page"))).center()));
        w = shootWhen(QStringLiteral("post_online_play_film"), [](const QImage &i) { return chooserShown(i); });
        QVERIFY2(chooserShown(w), "the online-play chooser");
        QVERIFY(m_run->click(QPoint(640, kFirstCardY)));
        w = shootWhen(QStringLiteral("post_online_play_film_open"), [](const QImage &i) {
            return boxOfColour(i, QRect(300, 260, 680, 420), kAccent).width() > 40;
        });
        const QRect play = boxOfColour(w, QRect(300, 260, 680, 420), kAccent);
        QVERIFY2(play.width() > 40, "the first file's play button");
        QVERIFY(m_run->click(play.center()));
        // The player's route: the chooser and the title page are gone.
        w = shootWhen(QStringLiteral("post_online_play_player_route"), [](const QImage &i) {
            return !chooserShown(i) && countColour(i, QRect(0, 0, 1280, 720), kAccent) < 50;
        });
        QVERIFY(!chooserShown(w));
        QVERIFY(countColour(w, QRect(0, 0, 1280, 720), kAccent) < 50);
    }

    // The film's download chooser: its first version card open, "دانلود" asks download or copy;
    // Escape dismisses the question; asked again, "دانلود" queues the file and, the chooser
    // closed, the page shows the downloads tray.
    void filmDownloadChooser()
    {
        QImage w = openDownloadChooser(QStringLiteral("The Lost Mirror"), 1, QStringLiteral("film"));
        QVERIFY2(!w.isNull(), qPrintable(QStringLiteral("the download chooser over the film: ") + m_why));
        w = shootWhen(QStringLiteral("post_download_film_open"), [](const QImage &i) {
            return boxOfColour(i, QRect(300, 260, 680, 420), kAccent).width() > 40;
        });
        const QRect download = boxOfColour(w, QRect(300, 260, 680, 420), kAccent);
        QVERIFY2(download.width() > 40, "the first file's download button");
        QVERIFY(m_run->click(download.center()));
        w = shootWhen(QStringLiteral("post_download_download_or_copy"), [](const QImage &i) { return questionShown(i); });
        QVERIFY2(questionShown(w), "the download-or-copy question");
        QVERIFY(m_run->key(QStringLiteral("Escape")));
        QTest::qWait(800);
        w = m_run->shoot(QStringLiteral("post_download_question_dismissed"));
        QVERIFY(!questionShown(w));
        QVERIFY2(chooserShown(w), "dismissing the question keeps the chooser");

        // Asked again, "دانلود": the file is queued; the chooser stays until closed, then the
        // page shows the downloads tray at its bottom-left corner.
        QVERIFY(m_run->click(download.center()));
        w = shootWhen(QStringLiteral("post_download_download_or_copy_again"), [](const QImage &i) { return questionShown(i); });
        const QRect queue = boxOfColour(w, QRect(400, 280, 480, 180), kAccent);
        QVERIFY2(queue.width() > 40, "the question's download button");
        QVERIFY(m_run->click(queue.center()));
        QTest::qWait(1000);
        QVERIFY2(chooserShown(m_run->shoot(QStringLiteral("post_download_queued"))), "queueing keeps the chooser");
        QVERIFY(m_run->key(QStringLiteral("Escape")));
        QTest::qWait(800);
        const QRect trayArea(20, 400, 380, 300);
        w = shootWhen(QStringLiteral("post_details_downloads_tray"), [&](const QImage &i) {
            return !chooserShown(i) && countColour(i, trayArea, qRgb(0x17, 0x17, 0x1C)) > 2000;
        });
        QVERIFY(!chooserShown(w));
        QVERIFY2(countColour(w, trayArea, qRgb(0x17, 0x17, 0x1C)) > 2000, "the downloads tray");
    }

    // The series' download chooser: the first season, its first version card with the episode
    // tiles, their copy icons and the two bulk buttons.
    void seriesDownloadChooser()
    {
        QImage w = openDownloadChooser(QStringLiteral("The Hidden Signal"), 2, QStringLiteral("series"));
        QVERIFY2(!w.isNull(), qPrintable(QStringLiteral("the download chooser over the series: ") + m_why));
        QVERIFY(m_run->click(QPoint(640, kFirstCardY + 60)));
        w = shootWhen(QStringLiteral("post_download_series_episodes"), [](const QImage &i) {
            return boxOfColour(i, QRect(300, 300, 680, 400), kAccent).width() > 100;
        });
        QVERIFY2(boxOfColour(w, QRect(300, 300, 680, 400), kAccent).width() > 100, "\"دانلود تمامی لینک ها\" under the tiles");
    }
};

QTEST_MAIN(TestPostDetailsScreens)
#include "tst_post_details_screens.moc"
