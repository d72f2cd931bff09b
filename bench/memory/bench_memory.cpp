// The application's resident memory while a person browses, against the demo service on this
// machine's loopback, and how evenly its frames come while it scrolls.
//
// The application starts with a fresh home folder (no stored preferences but the service address,
// an empty picture cache) and is driven from outside with the pointer and the keyboard (xdotool),
// as a person would:
//   - the search from the header, the text "the" typed (more than 2,000 titles in the demo's
//     catalogue), its grid turned down with the wheel until no further page comes, then back up;
//   - three listings, each turned to its end and back: a genre's from the categories (header),
//     the newest films from the first home strip's "view all", the 250 best films (sidebar);
//   - the home page: its strips moved sideways with the sideways wheel and dragged.
// Figures (resident memory, VmRSS and VmHWM of /proc/<pid>/status):
//   - baseline: the home page shown with its pictures in ("Home page shown" in the debug log, then
//     the moment its picture requests have settled; the figure at the mark itself is printed too);
//   - the home page left alone for 30 s after the baseline: how far its own memory rises and
//     falls while the slider moves on (the settled figure lands somewhere on that swing);
//   - peak: the highest resident memory while browsing (the peak is reset after that wait);
//   - growth: peak − baseline (goal: at most 60 MB);
//   - settled: 5 s after returning home, minus the baseline (goal: at most 10 MB);
//   - the longest gap between two frames while the pages scroll, and the longest time the
//     interface thread was held up meanwhile, from the frame log the application writes with
//     VELMORA_FRAME_LOG=1 (a gap may also be a pause of the input; the held-up time is not).
// The last line is "ratio: X" with X = peak / baseline.
//
// Run inside a display with xdotool and ImageMagick's import (scripts/bench.sh runs it in the
// test session).

#include "app_run.h"
#include "common/bench_demo.h"
#include "common/bench_figures.h"
#include "demo_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace shell_test;
using bench::megabytes;
using bench::statusKb;

namespace {

constexpr int kStartTimeoutMs = 60000;
// One turn of the wheel: clicks 30 ms apart (about a second).
constexpr int kClicksPerTurn = 30;
// A grid is at its end when this many turns in a row brought no further page.
constexpr int kTurnsWithoutPage = 5;
constexpr qint64 kScrollBoundMs = 5 * 60 * 1000;
constexpr int kSettleMs = 5000;
// How long the home page is watched alone, with nothing done, before the browsing.
constexpr int kIdleSeconds = 30;

// Resets the process's resident-memory peak (VmHWM) to its current size.
bool resetPeak(qint64 pid)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The application under the pointer, with what its debug log says.
class Session
{
public:
    explicit Session(const QByteArray &address)
        : m_run(address, {}, false, QProcess::ForwardedOutputChannel)
    {
        QObject::connect(&m_run.process(), &QProcess::readyReadStandardError, [this] { read(); });
    }

    AppRun &run() { return m_run; }
    qint64 pid() { return m_run.process().processId(); }
    qint64 residentKb() { return statusKb(pid(), "VmRSS"); }
    qint64 peakKb() { return statusKb(pid(), "VmHWM"); }
    // The resident memory by kind: "anonymous a MB, files f MB" (heap, stacks and the graphics
    // driver's buffers are anonymous; the program's and libraries' code and fonts are files).
    QString residentKinds()
    {
        const qint64 rss = statusKb(pid(), "RssAnon");
        const qint64 file = statusKb(pid(), "RssFile");
        const qint64 shmem = statusKb(pid(), "RssShmem");
        return QStringLiteral("anonymous %1 MB, files %2 MB, shared %3 MB")
            .arg(megabytes(rss), 0, 'f', 1)
            .arg(megabytes(file), 0, 'f', 1)
            .arg(megabytes(shmem), 0, 'f', 1);
    }
    // The anonymous resident memory by where it lies (/proc/<pid>/smaps): the main heap, the
    // heaps of other threads (glibc maps each in a region aligned to 64 MB), and the rest (large
    // blocks mapped alone, stacks, the script engine's heap, the graphics driver's buffers and
    // compiled shaders).
    QString anonymousParts()
    {
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid()));
        if (!smaps.open(QIODevice::ReadOnly))
            return QStringLiteral("(smaps unreadable)");
        qint64 heap = 0, arenas = 0, other = 0;
        enum Kind { Heap, Arena, Other, File } kind = Other;
        const QList<QByteArray> lines = smaps.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.isEmpty() || words.first().isEmpty())
                continue;
            if (words.first().contains('-') && !words.first().endsWith(':')) {
                const QByteArray path = words.size() >= 6 ? words.at(5) : QByteArray();
                const quint64 start = words.first().left(words.first().indexOf('-')).toULongLong(nullptr, 16);
                if (path == "[heap]")
                    kind = Heap;
                else if (!path.isEmpty() && !path.startsWith("[anon") && path != "[stack]")
                    kind = File;
                else
                    kind = (start % (64ull << 20)) == 0 ? Arena : Other;
                continue;
            }
            if (words.first() == "Rss:" && words.size() >= 2) {
                const qint64 kb = words.at(1).toLongLong();
                if (kind == Heap)
                    heap += kb;
                else if (kind == Arena)
                    arenas += kb;
                else if (kind == Other)
                    other += kb;
            }
        }
        return QStringLiteral("main heap %1 MB, threads' heaps %2 MB, other anonymous %3 MB")
            .arg(megabytes(heap), 0, 'f', 1)
            .arg(megabytes(arenas), 0, 'f', 1)
            .arg(megabytes(other), 0, 'f', 1);
    }
    bool homeShown() const { return m_homeShown; }
    // Requests for pages after the first of any listing or search, so far.
    int laterPages() const { return m_laterPages; }
    int searchPages() const { return m_searchPages; }
    qint64 requests() const { return m_requests; }
    qint64 longestGapMs() const { return m_longestGap; }
    qint64 framesWhileScrolling() const { return m_frames; }
    // While on, the frame log's runs count (the part's own longest gap starts again).
    void setScrolling(bool on)
    {
        m_scrolling = on;
        if (on) {
            m_partGap = 0;
            m_partStall = 0;
        }
    }
    qint64 partGapMs() const { return m_partGap; }
    qint64 longestStallMs() const { return m_longestStall; }
    qint64 partStallMs() const { return m_partStall; }
    // The application's last account of its heap after pages closed.
    QString lastHeap() const { return m_heap; }
    // The last lines of the application's log, for a failure's message.
    QString recentLog() const { return m_recent.join(QLatin1Char('\n')); }

    // Waits until the application has sent no request for quietMs (at most timeoutMs).
    void waitForQuiet(int quietMs, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 seen = -1;
        QElapsedTimer still;
        while (clock.elapsed() < timeoutMs) {
            QTest::qWait(100);
            if (m_requests != seen) {
                seen = m_requests;
                still.start();
            } else if (still.elapsed() >= quietMs) {
                return;
            }
        }
    }

    // Turns the wheel over a point until the view there is at its end (no further page for a
    // few turns, and at least minTurns turns), then as many turns back. Gives the turns down.
    int scrollToEndAndBack(QPoint over, int minTurns)
    {
        setScrolling(true);
        QElapsedTimer clock;
        clock.start();
        int turns = 0;
        int idleTurns = 0;
        int pages = m_laterPages;
        while ((idleTurns < kTurnsWithoutPage || turns < minTurns) && clock.elapsed() < kScrollBoundMs) {
            m_run.wheel(over, kClicksPerTurn);
            QCoreApplication::processEvents();
            ++turns;
            idleTurns = m_laterPages > pages ? 0 : idleTurns + 1;
            pages = m_laterPages;
        }
        for (int i = 0; i < turns + 2; ++i) {
            m_run.wheel(over, -kClicksPerTurn);
            QCoreApplication::processEvents();
        }
        QTest::qWait(800);
        setScrolling(false);
        return turns;
    }

    // Sideways wheel clicks (a trackpad's swipe) over a point: positive moves on to later cards.
    void swipe(QPoint over, int clicks)
    {
        m_run.hover(over);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"),
                                                      QString::number(qAbs(clicks)), QStringLiteral("--delay"),
                                                      QStringLiteral("30"), clicks > 0 ? QStringLiteral("7") : QStringLiteral("6")});
        QCoreApplication::processEvents();
    }

private:
    void read()
    {
        m_pending += m_run.process().readAllStandardError();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            line(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    void line(const QString &text)
    {
        m_recent.append(text);
        if (m_recent.size() > 40)
            m_recent.removeFirst();
        static const QRegularExpression request(QStringLiteral("\\b(GET|POST) \"([^\"]*)\""));
        static const QRegularExpression page(QStringLiteral("[?&]page=(\\d+)"));
        static const QRegularExpression frames(
            QStringLiteral("Frames: (\\d+) in \\d+ ms, longest frame gap (\\d+) ms, interface thread held up at most (\\d+) ms"));
        if (text.contains(QLatin1String("Heap after release:"))) {
            m_heap = text.mid(text.indexOf(QLatin1String("Heap after release:")));
            return;
        }
        if (text.contains(QLatin1String("Home page shown"))) {
            m_homeShown = true;
            return;
        }
        if (const auto m = frames.match(text); m.hasMatch()) {
            if (m_scrolling) {
                m_frames += m.captured(1).toLongLong();
                m_longestGap = std::max(m_longestGap, m.captured(2).toLongLong());
                m_partGap = std::max(m_partGap, m.captured(2).toLongLong());
                m_longestStall = std::max(m_longestStall, m.captured(3).toLongLong());
                m_partStall = std::max(m_partStall, m.captured(3).toLongLong());
            }
            return;
        }
        const auto r = request.match(text);
        if (!r.hasMatch())
            return;
        ++m_requests;
        const auto p = page.match(r.captured(2));
        const int number = p.hasMatch() ? p.captured(1).toInt() : 0;
        if (number > 1)
            ++m_laterPages;
        if (r.captured(2).contains(QLatin1String("/advanced_search")))
            m_searchPages = std::max(m_searchPages, number);
    }

    AppRun m_run;
    QByteArray m_pending;
    QStringList m_recent;
    QString m_heap;
    bool m_homeShown = false;
    bool m_scrolling = false;
    int m_laterPages = 0;
    int m_searchPages = 0;
    qint64 m_requests = 0;
    qint64 m_longestGap = 0;
    qint64 m_partGap = 0;
    qint64 m_longestStall = 0;
    qint64 m_partStall = 0;
    qint64 m_frames = 0;
};

// The header's three links (categories, search, home from left to right), or nothing.
QList<QPair<int, int>> headerLinks(AppRun &run)
{
    const QImage w = run.shoot(QStringLiteral("memory_header"));
    const auto links = w.isNull() ? QList<QPair<int, int>>() : inkRuns(w, QRect(300, 14, 600, 26), Qt::Horizontal, 16);
    if (links.size() != 3)
        std::fprintf(stderr, "the header's links were not found (%d runs)\n", int(links.size()));
    return links.size() == 3 ? links : QList<QPair<int, int>>();
}

bool openHeaderLink(AppRun &run, int index)
{
    const auto links = headerLinks(run);
    if (links.isEmpty())
        return false;
    run.click(centreOf(links.at(index), 27));
    QTest::qWait(2500);
    return true;
}

enum HeaderLink { Categories = 0, Search = 1, Home = 2 };

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QString missing = missingWindowTools(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    // The application inherits these: the home mark, the requests and the frame log.
    qputenv("QT_LOGGING_RULES", "velmora.ui.debug=true;velmora.net.debug=true");
    qputenv("VELMORA_FRAME_LOG", "1");

    DemoService service;
    if (!bench::startDemoService(service))
        return 1;
    const QByteArray address = fetch(service.linkUrl() + QStringLiteral("/"));

    Session session(address);
    if (!session.run().started() || !QTest::qWaitFor([&] { return session.homeShown(); }, kStartTimeoutMs)) {
        std::fprintf(stderr, "the home page did not show\n");
        return 1;
    }
    const qint64 atMark = session.residentKb();
    session.waitForQuiet(2000, 20000);
    const qint64 baseline = session.residentKb();
    const QString baselineKinds = session.residentKinds();
    const QString baselineParts = session.anonymousParts();
    if (baseline <= 0) {
        std::fprintf(stderr, "the application's memory cannot be read\n");
        return 1;
    }
    // The home page left alone first: its slider moves on every few seconds and the pictures of
    // the slides around the current one come and go, so its own memory rises and falls; the
    // settled figure lands somewhere on that swing.
    qint64 idleLow = baseline;
    qint64 idleHigh = baseline;
    for (int second = 0; second < kIdleSeconds; ++second) {
        QTest::qWait(1000);
        const qint64 now = session.residentKb();
        idleLow = std::min(idleLow, now);
        idleHigh = std::max(idleHigh, now);
    }
    if (!resetPeak(session.pid())) {
        std::fprintf(stderr, "the application's memory peak cannot be reset\n");
        return 1;
    }
    AppRun &run = session.run();
    run.shoot(QStringLiteral("memory_home")); // where the window is

    // The search.
    if (!openHeaderLink(run, Search))
        return 1;
    run.click(QPoint(700, 102));
    run.type(QStringLiteral("the"));
    if (!QTest::qWaitFor([&] { return session.searchPages() >= 1; }, 15000)) {
        std::fprintf(stderr, "the search gave no results; the application's log ended:\n%s\n", qPrintable(session.recentLog()));
        return 1;
    }
    QTest::qWait(1500);
    run.shoot(QStringLiteral("memory_search"));
    const int searchTurns = session.scrollToEndAndBack(QPoint(600, 450), 1);
    const int searchPages = session.searchPages();
    QStringList stages;
    QStringList gaps;
    QStringList stalls;
    const auto partDone = [&](const QString &name) {
        stages << QStringLiteral("%1 %2").arg(name).arg(megabytes(session.residentKb()), 0, 'f', 1);
        gaps << QStringLiteral("%1 %2").arg(name).arg(session.partGapMs());
        stalls << QStringLiteral("%1 %2").arg(name).arg(session.partStallMs());
    };
    partDone(QStringLiteral("search"));

    // A genre's listing from the categories.
    if (!openHeaderLink(run, Categories))
        return 1;
    run.click(QPoint(1030, 175));
    QTest::qWait(3000);
    run.shoot(QStringLiteral("memory_genre"));
    int pagesBefore = session.laterPages();
    const int genreTurns = session.scrollToEndAndBack(QPoint(600, 450), 1);
    const int genrePages = session.laterPages() - pagesBefore + 1;
    partDone(QStringLiteral("genre listing"));

    // The newest films: the first home strip's "view all", at the reading end of its heading.
    if (!openHeaderLink(run, Home))
        return 1;
    int archiveTurns = 0;
    int archivePages = 0;
    {
        const QImage home = run.shoot(QStringLiteral("memory_home_again"));
        const auto rows = inkRuns(home, QRect(20, 600, 200, 110), Qt::Vertical, 4);
        const auto cols = rows.isEmpty() ? QList<QPair<int, int>>()
                                         : inkRuns(home, QRect(20, rows.first().first, 200, rows.first().second - rows.first().first + 1),
                                                   Qt::Horizontal, 12);
        if (cols.isEmpty()) {
            std::fprintf(stderr, "the first strip's \"view all\" was not found\n");
            return 1;
        }
        run.click(centreOf(cols.first(), (rows.first().first + rows.first().second) / 2));
        QTest::qWait(3000);
        run.shoot(QStringLiteral("memory_archive"));
        pagesBefore = session.laterPages();
        archiveTurns = session.scrollToEndAndBack(QPoint(600, 450), 1);
        archivePages = session.laterPages() - pagesBefore + 1;
        partDone(QStringLiteral("newest films"));
    }

    // The 250 best films from the sidebar (its third entry signed out); the list is one request.
    int topTurns = 0;
    {
        const QImage frame = run.shoot(QStringLiteral("memory_sidebar"));
        const auto entries = inkRuns(frame, QRect(1215, 200, 50, 500), Qt::Vertical, 12);
        if (entries.size() < 5) {
            std::fprintf(stderr, "the sidebar's entries were not found\n");
            return 1;
        }
        run.click(QPoint(1240, (entries.at(2).first + entries.at(2).second) / 2));
        run.hover(QPoint(600, 700));
        QTest::qWait(3000);
        run.shoot(QStringLiteral("memory_top250"));
        topTurns = session.scrollToEndAndBack(QPoint(600, 450), 12);
        partDone(QStringLiteral("250 best films"));
    }

    // The home strips: the page turned down a strip at a time, each strip swiped to later cards
    // and back, and dragged.
    if (!openHeaderLink(run, Home))
        return 1;
    session.setScrolling(true);
    for (int strip = 0; strip < 6; ++strip) {
        run.wheel(QPoint(640, 400), strip == 0 ? 6 : 3);
        QTest::qWait(800);
        session.swipe(QPoint(640, 450), 40);
        session.swipe(QPoint(640, 450), -40);
        run.drag(QPoint(300, 450), QPoint(900, 450));
    }
    QTest::qWait(800);
    session.setScrolling(false);
    run.shoot(QStringLiteral("memory_home_strips"));
    partDone(QStringLiteral("home strips"));

    const qint64 peak = std::max(session.peakKb(), session.residentKb());

    // Back home; then some seconds with nothing to do.
    if (!openHeaderLink(run, Home))
        return 1;
    QTest::qWait(kSettleMs - 2500);
    const qint64 settled = session.residentKb();
    const QString settledKinds = session.residentKinds();
    const QString settledParts = session.anonymousParts();
    const QString settledHeap = session.lastHeap();
    QTest::qWait(10000);
    const qint64 later = session.residentKb();
    const QString laterParts = session.anonymousParts();

    std::printf("search \"the\": %d pages of results, turned down in %d turns of the wheel and back\n", searchPages,
                searchTurns);
    std::printf("genre listing: %d pages in %d turns; newest films: %d pages in %d turns; 250 best films: %d turns\n",
                genrePages, genreTurns, archivePages, archiveTurns, topTurns);
    std::printf("resident memory when the home page first showed: %.1f MB\n", megabytes(atMark));
    std::printf("baseline, the home page with its pictures in: %.1f MB\n", megabytes(baseline));
    std::printf("  the home page alone for %d s after it: %+.1f to %+.1f MB (its slider's pictures coming and going)\n",
                kIdleSeconds, megabytes(idleLow - baseline), megabytes(idleHigh - baseline));
    std::printf("  of which %s; settled: %s\n", qPrintable(baselineKinds), qPrintable(settledKinds));
    std::printf("  anonymous at the baseline: %s\n", qPrintable(baselineParts));
    std::printf("  anonymous when settled: %s\n", qPrintable(settledParts));
    std::printf("  anonymous 10 s later: %s\n", qPrintable(laterParts));
    std::printf("  the application's own account: %s\n", qPrintable(settledHeap));
    std::printf("resident memory after each part, in MB: %s\n", qPrintable(stages.join(QStringLiteral(", "))));
    std::printf("peak while browsing: %.1f MB\n", megabytes(peak));
    std::printf("growth (peak - baseline): %.1f MB (goal: at most 60 MB)\n", megabytes(peak - baseline));
    std::printf("settled, %d s back on the home page: %.1f MB, %+.1f MB over the baseline (goal: at most 10 MB); "
                "%d s later: %+.1f MB\n",
                kSettleMs / 1000, megabytes(settled), megabytes(settled - baseline), 10 + kSettleMs / 1000,
                megabytes(later - baseline));
    std::printf("longest gap between frames while scrolling: %lld ms (%lld frames); by part, in ms: %s\n",
                (long long)session.longestGapMs(), (long long)session.framesWhileScrolling(),
                qPrintable(gaps.join(QStringLiteral(", "))));
    std::printf("longest time the interface thread was held up while scrolling: %lld ms; by part, in ms: %s\n",
                (long long)session.longestStallMs(), qPrintable(stalls.join(QStringLiteral(", "))));
    std::printf("ratio: %.2f\n", double(peak) / double(baseline));
    return 0;
}
