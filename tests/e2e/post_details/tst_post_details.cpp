// PostDetailsBloc against the demo service with a real watch-history file: the three loads and
// their failures, answers applied to the state current when they arrive, comments paging and
// posting, votes, watchlist and watch status with their failures, the progress refresh, nothing
// after close; ReportCubit; the media access gate; the continue-watching rules; the poster file.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "post_details/continue_watch.h"
#include "post_details/media_access.h"
#include "post_details/post_details_bloc.h"
#include "post_details/post_details_screen_controller.h"
#include "post_details/post_details_texts.h"
#include "post_details/report_cubit.h"
#include "repository/app_repository.h"
#include "repository/video_repository.h"
#include "repository_test_support.h"
#include "watch_history_support.h"
#include "utils/poster_file.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Runs the event loop while it polls, so network answers and the bloc's pending work go on during
// the wait. A timeout gives false and does not fail the test by itself, so callers wrap it in
// QVERIFY or check the result. The default of 20 seconds leaves ample room for the latency faults,
// the longest of which is 3.5 seconds.
bool waitUntil(const std::function<bool()> &condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

// Needs a view state to exist, so it is called only after a LoadPostDetailsEvent has gone in,
// never on the initial state. Tests that keep the returned reference take it after their last wait
// for the bloc and call again after any further state change.
const PostDetailsViewState &viewOf(const PostDetailsBloc &bloc)
{
    return bloc.state().viewState();
}

// The film's version type with the most files.
MovieType fullestFilmType(const PostDetails &details)
{
    // Subtitle is both the starting value and the fallback, so a film without a download box or
    // without files still gets a type. The comparison is strict: with 2 subtitle files and 3 in
    // each of two other types, the first of those two is returned.
    MovieType best = MovieType::subtitle;
    for (const MovieType t : allMovieTypes) {
        if (details.moviesDlbox() && details.moviesDlbox()->items(t).size() > details.moviesDlbox()->items(best).size())
            best = t;
    }
    return best;
}

// A series' version type that has files for the first episode of the first season.
MovieType seriesTypeWithFirstEpisode(const PostDetails &details)
{
    // The series box must be present and not empty, because first() is called on it unchecked;
    // both callers test that beforehand. Index 0 is the first episode. Getting subtitle back does
    // not prove that files exist, since it is also the fallback, which is why initTestCase()
    // queries the codes again for the returned type.
    for (const MovieType t : allMovieTypes) {
        if (!details.seriesDlbox()->first().items().getAllQualityCodes(t, 0).isEmpty())
            return t;
    }
    return MovieType::subtitle;
}

bool loaded(const PostDetailsBloc &bloc)
{
    // True once both the record and the first comments page have been answered, whether they
    // succeeded or failed; tests look at the contents separately. The view() check comes first
    // because a bloc that has not been asked to load has no view state.
    return bloc.view() && !bloc.view()->isDetailsLoading && !bloc.view()->isCommentsLoading;
}

} // namespace

// One service, one history file and one repository serve the whole run, while init() resets the
// local session state, the faults and the log mark before each test and each data row. Votes,
// comments and watchlist entries are written to the running service, so tests read the starting
// value or compare with a fresh record instead of assuming fixed counts.
class TestPostDetails : public QObject
{
    Q_OBJECT

    DemoService m_service;
    // Declared before m_history so that it is destroyed after it: the database inside the
    // directory is let go before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<RequestLog> m_log;
    // Must stay above the two API services, because their initializers take its address and
    // members are built in declaration order.
    DioHelper m_dio;
    VideoApiService m_videoApi{&m_dio};
    AppApiService m_appApi{&m_dio};
    std::unique_ptr<WatchHistory> m_history;
    // Not owned. It points at the repository held by m_history and is valid only as long as that
    // object lives.
    VideoRepository *m_repo = nullptr;
    std::unique_ptr<AppRepository> m_app;
    QString m_apiKey;
    QHash<qint64, Post> m_cards; // cards of the listings, by id
    qint64 m_seriesId = 0;
    qint64 m_filmId = 0;

    // Ids that were not on the first listing pages get a stub with just an id and a title. That is
    // enough to open a page, because the record is then fetched by id.
    Post card(qint64 id)
    {
        if (m_cards.contains(id))
            return m_cards.value(id);
        return Post::fromJson(QJsonObject{{"id", id}, {"title", "card"}});
    }

    // Key and login flag are global and are changed together, so that the requests and the login
    // checks agree. Signing in costs no request, as the key was fetched once in initTestCase().
    void signIn(bool on)
    {
        currentApiKey = on ? m_apiKey : QString();
        TempDb::isLoggedIn().setValue(on);
    }

    // A bloc that has loaded the post.
    std::unique_ptr<PostDetailsBloc> opened(qint64 id)
    {
        // Null means only that the load did not finish in time. A load that ended in an error
        // still returns a bloc, so a test that needs the record must check details as well.
        auto bloc = std::make_unique<PostDetailsBloc>(m_repo);
        bloc->add(LoadPostDetailsEvent{card(id)});
        if (!waitUntil([&] { return loaded(*bloc); }))
            return nullptr;
        return bloc;
    }

    // A rule is a path, where * stands for a variable part, then = and the kind of fault with an
    // optional value, then options such as times=1 or query=page:2. Without times the tests count
    // on the fault lasting until clearFaults(). QVERIFY returns from this helper only, so the
    // calling test runs on after a rejected rule, although it is marked as failed.
    void addFault(const QString &rule) { QVERIFY(::addFault(m_service, rule)); }

    int requestsTo(const QString &prefix)
    {
        // Counts what was logged since the last mark(), so a test marks the log just before the
        // action it measures. Matching by prefix takes in the ids that follow the path.
        int n = 0;
        for (const LoggedRequest &r : m_log->since())
            n += r.path.startsWith(prefix) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_service.start({"--request-log", m_service.requestLogPath()}), qPrintable(m_service.log()));
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());
        // The override is static state that makes the client count as online without a real check.
        // It outlives this object, so cleanupTestCase() takes it back.
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
        m_history = std::make_unique<WatchHistory>(m_dir.filePath("velmora.db"), &m_videoApi);
        m_repo = m_history->repo.get();
        m_app = std::make_unique<AppRepository>(&m_appApi, nullptr);

        m_apiKey = demoApiKey(&m_dio, QStringLiteral("subscriber"));
        QVERIFY2(!m_apiKey.isEmpty(), "the subscriber's sign-in");

        // The film and the series are searched for in the service's own listings, because later
        // tests depend on what the titles contain and not on particular ids.
        for (const QString &type : {QStringLiteral("movies"), QStringLiteral("series")}) {
            const auto page = QCoro::waitFor(m_repo->getPosts(type, 0, 0, QString(), QString(), QString(), QString(),
                                                               QString(), QString(), 1));
            QVERIFY(page.data() && !page.data()->isEmpty());
            // The whole page is stored before the search below starts, since that search stops at
            // the first match and would otherwise leave the remaining cards out.
            for (const Post &p : *page.data())
                m_cards.insert(p.id(), p);
            // The first title of the kind with files of several qualities (or seasons).
            for (const Post &p : *page.data()) {
                const auto d = QCoro::waitFor(m_repo->getPostDetails(p.id()));
                QVERIFY(d.data());
                // The order of these conditions matters: the helper calls first() on the series
                // box, so the checks for a missing and an empty box must come before it.
                if (type == QLatin1String("series") && d.data()->seriesDlbox() && !d.data()->seriesDlbox()->isEmpty()
                    && !d.data()->seriesDlbox()->first().items().getAllQualityCodes(seriesTypeWithFirstEpisode(*d.data()), 0).isEmpty()) {
                    m_seriesId = p.id();
                    break;
                }
                // Two files are the minimum because movieQualityIndex() looks up the last one.
                // With a single file its index would be 0, the same as the fallback, and a failed
                // match would go unnoticed.
                if (type == QLatin1String("movies") && d.data()->moviesDlbox()
                    && d.data()->moviesDlbox()->items(fullestFilmType(*d.data())).size() >= 2) {
                    m_filmId = p.id();
                    break;
                }
            }
        }
        // Zero means that no suitable title was found. Failing here stops the run before any test
        // function, as Qt Test skips them all when initTestCase() fails.
        QVERIFY(m_filmId && m_seriesId);
    }

    void init()
    {
        // Qt Test calls init() before every data row too, so a fault or login change from one row
        // does not reach the next. The reset comes before signIn(), which writes the login flag
        // into the same store, and the log is marked last so that counting starts with the test's
        // own requests.
        TempDb::resetForTesting();
        m_service.pointClientAt();
        ::clearFaults(m_service);
        signIn(true);
        m_log->mark();
    }

    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // The first load of a film and of a series, and of each failing piece.
    void load_data()
    {
        // The %1 in a fault is replaced by the post's id in load(). The star under detailsError
        // stands for any message: load() checks only that one is present and not blank, not its
        // wording.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("hasDetails");
        QTest::addColumn<QString>("detailsError");
        QTest::addColumn<bool>("hasComments");

        QTest::newRow("film") << "film" << "" << true << "" << true;
        QTest::newRow("series") << "series" << "" << true << "" << true;
        QTest::newRow("details fail: the service's message")
            << "film" << "/api/post/%1=status-false" << false << "*" << true;
        QTest::newRow("details fail: a server error")
            << "film" << "/api/post/%1=http-5xx:502" << false << "*" << true;
        QTest::newRow("comments fail silently") << "film" << "/api/post/%1/comments=http-5xx" << true << "" << false;
    }
    void load()
    {
        QFETCH(QString, which);
        QFETCH(QString, fault);
        QFETCH(bool, hasDetails);
        QFETCH(QString, detailsError);
        QFETCH(bool, hasComments);
        // Film rows use 1001 and not m_filmId because they expect a first page of comments with
        // more to follow, and 1001 has enough of them to page through.
        const qint64 id = which == QLatin1String("series") ? m_seriesId : 1001;
        if (!fault.isEmpty())
            addFault(fault.arg(id));

        PostDetailsBloc bloc(m_repo);
        QCOMPARE(bloc.state().kind(), PostDetailsState::Kind::PostDetailsInitial);
        // No event loop runs between add() and the checks that follow, so the first view state has
        // to be emitted inside add() itself.
        bloc.add(LoadPostDetailsEvent{card(id)});
        // The first view state is there at once, with the card.
        QVERIFY(bloc.view());
        QCOMPARE(viewOf(bloc).post.id(), id);
        // Both flags must already be up here. If either rose later, loaded() could be true before
        // the matching answer had come.
        QVERIFY(viewOf(bloc).isDetailsLoading && viewOf(bloc).isCommentsLoading);
        QVERIFY(waitUntil([&] { return loaded(bloc); }));

        const auto &v = viewOf(bloc);
        QCOMPARE(v.details.has_value(), hasDetails);
        // A record and a details error exclude each other in every row, while failed comments
        // leave no error behind, only an empty list.
        QCOMPARE(v.detailsError.has_value(), !detailsError.isEmpty());
        if (v.detailsError)
            QVERIFY(!v.detailsError->trimmed().isEmpty());
        if (hasDetails) {
            QCOMPARE(v.details->id(), id);
            QCOMPARE(v.details->isSeries(), which == QLatin1String("series"));
        }
        QCOMPARE(!v.comments.isEmpty(), hasComments);
        // The page number counts pages that were really loaded, so a failed first page leaves it
        // at 0. Having no more comments in that case keeps paging from starting on top of a
        // missing first page.
        QCOMPARE(v.commentsPage, hasComments ? 1 : 0);
        QCOMPARE(v.hasMoreComments, hasComments);
        // The history file holds no row for these titles at this point, so the load must not
        // invent any progress.
        QVERIFY(!v.continueWatchData);
    }

    // Every catalogue kind opens: films, series, and a title without files or seasons.
    void loadEveryKind()
    {
        for (const qint64 id : {m_filmId, m_seriesId, qint64(1061), qint64(1068), qint64(3000)}) {
            auto bloc = opened(id);
            // A null bloc means the load hung, a missing record means it failed; the two are
            // checked apart, each naming the id, because the loop covers several titles.
            QVERIFY2(bloc, qPrintable(QString::number(id)));
            QVERIFY2(viewOf(*bloc).details, qPrintable(QString::number(id)));
        }
    }

    // A comment posted while the record is on its way keeps its sending flag when the record
    // arrives, and the record does not undo the comments either.
    void loadAppliesToTheCurrentState()
    {
        // The two delays open a window of about two seconds in which the record has arrived and
        // the comment has not yet been answered. With equal delays the check of the sending flag
        // after the record's arrival would prove nothing.
        addFault(QStringLiteral("/api/post/1001=latency:1500"));
        addFault(QStringLiteral("/api/comment/*/add=latency:3500"));
        PostDetailsBloc bloc(m_repo);
        bloc.add(LoadPostDetailsEvent{card(1001)});
        // Sent straight after the load event without waiting, so that loading and posting overlap.
        bloc.add(SubmitCommentEvent{1001, QStringLiteral("نظری در میانه‌ی بارگذاری")});
        QVERIFY(viewOf(bloc).isSubmittingComment);
        QVERIFY(waitUntil([&] { return !viewOf(bloc).isDetailsLoading; }));
        QVERIFY(viewOf(bloc).details);
        QVERIFY2(viewOf(bloc).isSubmittingComment, "the record's answer dropped the sending flag");
        QVERIFY(waitUntil([&] { return !viewOf(bloc).isSubmittingComment; }));
        QCOMPARE(viewOf(bloc).commentPostedCount, 1);
        // Posting reloads the comments, which must leave the record in place just as the record
        // left the sending flag.
        QVERIFY(viewOf(bloc).details);
    }

    // Paging the comments of 1001 (27 comments with replies) to the empty page; duplicates are
    // dropped; a failed further page ends paging silently.
    void moreComments_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("lastPage");
        // A last page of -1 means that the test works out the number itself from the loaded
        // comments.
        QTest::newRow("to the empty page") << "" << -1; // every page of ten top-level comments
        // Limited to the query for page 2, so the first page still loads. The failed page is not
        // counted, which leaves the page number at 1.
        QTest::newRow("a failed second page ends paging") << "/api/post/1001/comments=http-5xx,query=page:2" << 1;
    }
    void moreComments()
    {
        QFETCH(QString, fault);
        QFETCH(int, lastPage);
        if (!fault.isEmpty())
            addFault(fault);
        auto bloc = opened(1001);
        QVERIFY(bloc);
        // The guard ends the loop after ten pages if hasMoreComments never falls; the check after
        // the loop then fails instead of the test running on for good.
        for (int guard = 0; guard < 10 && viewOf(*bloc).hasMoreComments; ++guard) {
            bloc->add(LoadMoreCommentsEvent{1001});
            QVERIFY(viewOf(*bloc).isLoadingMoreComments);
            // A second request while one runs is ignored.
            bloc->add(LoadMoreCommentsEvent{1001});
            QVERIFY(waitUntil([&] { return !viewOf(*bloc).isLoadingMoreComments; }));
        }
        QVERIFY(!viewOf(*bloc).hasMoreComments);
        if (lastPage < 0) {
            int topLevel = 0;
            for (const Comment &c : viewOf(*bloc).comments)
                topLevel += c.parentId() == 0 ? 1 : 0;
            // Rounds up to whole pages of ten: 20 top-level comments give 29 / 10 = 2 and 21 give
            // 30 / 10 = 3. Replies are left out because they do not count towards the page size.
            // The empty page that ends paging does not raise commentsPage either.
            lastPage = (topLevel + 9) / 10;
            // At least two pages prove that something was loaded beyond the first page, which came
            // with the opening.
            QVERIFY(lastPage >= 2);
        }
        QCOMPARE(viewOf(*bloc).commentsPage, lastPage);
        QSet<qint64> ids;
        for (const Comment &c : viewOf(*bloc).comments)
            ids.insert(c.id());
        // The set drops repeated ids, so equal sizes mean that no comment is in the list twice.
        QCOMPARE(ids.size(), viewOf(*bloc).comments.size());
        // A lower bound and not an exact number, because loadAppliesToTheCurrentState() posts a
        // further comment to the same title.
        if (fault.isEmpty())
            QVERIFY(viewOf(*bloc).comments.size() >= 27);
        // Nothing is asked after the end.
        m_log->mark();
        bloc->add(LoadMoreCommentsEvent{1001});
        // An absent request has no signal to wait for, so a short fixed wait gives a wrongly sent
        // one time to reach the log.
        QTest::qWait(200);
        QCOMPARE(requestsTo("/api/post/1001/comments"), 0);
    }

    // Posting: success reloads the first page (with the new comment) and counts a post; each
    // failure is counted, the same message twice as well, and the sending flag falls.
    void submitComment_data()
    {
        // Each row submits the same text twice, so posted and errors are totals over both
        // attempts.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("posted");
        QTest::addColumn<int>("errors");
        QTest::newRow("accepted") << "" << 2 << 0;
        QTest::newRow("refused twice with one message") << "/api/comment/*/add=status-false" << 0 << 2;
        QTest::newRow("server error twice") << "/api/comment/*/add=http-5xx" << 0 << 2;
    }
    void submitComment()
    {
        QFETCH(QString, fault);
        QFETCH(int, posted);
        QFETCH(int, errors);
        if (!fault.isEmpty())
            addFault(fault);
        auto bloc = opened(m_filmId);
        QVERIFY(bloc);
        // The time in milliseconds makes the text unique to this row. Otherwise a comment accepted
        // in an earlier row could be found in a row where posting is refused.
        const QString text = QStringLiteral("نظر آزمایشی %1").arg(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 2; ++i) {
            bloc->add(SubmitCommentEvent{m_filmId, text});
            QVERIFY(viewOf(*bloc).isSubmittingComment);
            QVERIFY(waitUntil([&] { return !viewOf(*bloc).isSubmittingComment; }));
        }
        const auto &v = viewOf(*bloc);
        QCOMPARE(v.commentPostedCount, posted);
        QCOMPARE(v.commentErrorCount, errors);
        QCOMPARE(v.commentError.has_value(), errors > 0);
        // There is no further wait before this search, so the reloaded first page must already be
        // in the state when the sending flag falls.
        bool found = false;
        for (const Comment &c : v.comments)
            found = found || c.content() == text;
        QCOMPARE(found, posted > 0);
        if (posted)
            QCOMPARE(v.commentsPage, 1);
    }

    // Votes: the record takes the service's counts and the user's vote; a failure keeps the
    // record as it was; a second press while one is sent is ignored.
    void vote_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("action");
        QTest::newRow("like") << "" << "like";
        QTest::newRow("dislike") << "" << "dislike";
        QTest::newRow("refused") << "/api/like_dislike/*=status-false" << "like";
        QTest::newRow("server error") << "/api/like_dislike/*=http-5xx" << "dislike";
    }
    void vote()
    {
        QFETCH(QString, fault);
        QFETCH(QString, action);
        auto bloc = opened(1002);
        QVERIFY(bloc);
        if (!fault.isEmpty())
            addFault(fault);
        // A copy, not a reference, so the failure rows can compare the record with what it was
        // before the vote.
        const PostDetails before = *viewOf(*bloc).details;
        m_log->mark();
        bloc->add(LikePostEvent{1002, action});
        // The flag holds the name of the action being sent and not just a boolean, so the state
        // tells which of the two votes is pending.
        QCOMPARE(viewOf(*bloc).likeActionLoading.value_or(QString()), action);
        bloc->add(LikePostEvent{1002, action});
        QVERIFY(waitUntil([&] { return !viewOf(*bloc).likeActionLoading; }));
        // Two presses were made, but only one request may appear in the log.
        QCOMPARE(requestsTo("/api/like_dislike"), 1);
        const auto &v = viewOf(*bloc);
        if (fault.isEmpty()) {
            QVERIFY(!v.likeError);
            QCOMPARE(v.details->userRate().value_or(QString()), action);
            // The counts are compared with a newly fetched record and not with fixed numbers,
            // because the rows vote on the same title one after another.
            const auto fresh = QCoro::waitFor(m_repo->getPostDetails(1002));
            QCOMPARE(v.details->likeInfo(), fresh.data()->likeInfo());
        } else {
            QVERIFY(v.likeError && !v.likeError->isEmpty());
            // The ignored second press must not count as a failure either.
            QCOMPARE(v.likeErrorCount, 1);
            QCOMPARE(*v.details, before);
        }
    }

    // The watchlist: add then remove; a failure rolls nothing forward; nothing before the record.
    void watchlist()
    {
        auto bloc = opened(1003);
        QVERIFY(bloc);
        const bool was = viewOf(*bloc).details->isInWatchlist();
        // Expected values are relative to the starting one: a title that is not listed goes to
        // true and then back to false, which also leaves it as it was found. Each step is checked
        // in the bloc and in a freshly fetched record, so a change made only on the client would
        // fail.
        for (const bool expected : {!was, was}) {
            bloc->add(ToggleWatchlistEvent{1003});
            QVERIFY(viewOf(*bloc).isWatchlistLoading);
            QVERIFY(waitUntil([&] { return !viewOf(*bloc).isWatchlistLoading; }));
            QCOMPARE(viewOf(*bloc).details->isInWatchlist(), expected);
            QCOMPARE(QCoro::waitFor(m_repo->getPostDetails(1003)).data()->isInWatchlist(), expected);
        }
        addFault(QStringLiteral("/api/watchlist/*=status-false"));
        bloc->add(ToggleWatchlistEvent{1003});
        QVERIFY(waitUntil([&] { return !viewOf(*bloc).isWatchlistLoading; }));
        QCOMPARE(viewOf(*bloc).details->isInWatchlist(), was);
        QCOMPARE(viewOf(*bloc).watchlistErrorCount, 1);

        // Before the record arrives a toggle does nothing.
        ::clearFaults(m_service);
        // The latency keeps the record away long enough for the toggle to come first.
        addFault(QStringLiteral("/api/post/1003=latency:800"));
        PostDetailsBloc early(m_repo);
        early.add(LoadPostDetailsEvent{card(1003)});
        m_log->mark();
        early.add(ToggleWatchlistEvent{1003});
        QVERIFY(!viewOf(early).isWatchlistLoading);
        QVERIFY(waitUntil([&] { return loaded(early); }));
        // Counted after the load has finished, which also rules out a toggle that was held back
        // and sent once the record arrived.
        QCOMPARE(requestsTo("/api/watchlist"), 0);
    }

    // Watch status: every success raises the counter (the same status twice too) and updates the
    // record; a failure keeps it and counts an error.
    void watchStatus()
    {
        auto bloc = opened(m_seriesId);
        QVERIFY(bloc);
        // The loop variable is also the expected counter. Saving the same status twice leaves the
        // record unchanged, so the counter is the only trace of the second success.
        for (int i = 1; i <= 2; ++i) {
            bloc->add(SaveWatchStatusEvent{m_seriesId, QStringLiteral("watching"), 1, 2});
            QVERIFY(viewOf(*bloc).isWatchStatusLoading);
            QVERIFY(waitUntil([&] { return !viewOf(*bloc).isWatchStatusLoading; }));
            QCOMPARE(viewOf(*bloc).watchStatusSavedTick, i);
        }
        QCOMPARE(viewOf(*bloc).details->watchStatus(), QStringLiteral("watching"));
        QCOMPARE(viewOf(*bloc).details->watchEpisodeId(), 2);
        addFault(QStringLiteral("/api/post/*/save-watch-status=http-4xx:422"));
        bloc->add(SaveWatchStatusEvent{m_seriesId, QStringLiteral("watched"), 0, 0});
        QVERIFY(waitUntil([&] { return !viewOf(*bloc).isWatchStatusLoading; }));
        // The counter stays at 2 after the refused save, so whoever watches it does not take the
        // failure for a success.
        QCOMPARE(viewOf(*bloc).watchStatusSavedTick, 2);
        QCOMPARE(viewOf(*bloc).watchStatusErrorCount, 1);
        QVERIFY(viewOf(*bloc).watchStatusError);
        QCOMPARE(viewOf(*bloc).details->watchStatus(), QStringLiteral("watching"));
    }

    // Progress: a provisional value survives a refresh that finds no row; a stored row replaces it.
    void continueWatchProgress()
    {
        auto bloc = opened(m_filmId);
        QVERIFY(bloc);
        QVERIFY(!viewOf(*bloc).continueWatchData);
        // Only the id and the type are filled in, much like a first start from the page. The type
        // has files by the choice of m_filmId, so arguments must come out.
        const auto args = continue_watch::playerArgsFor(*viewOf(*bloc).details, WatchData{{}, m_filmId, movieTypeName(fullestFilmType(*viewOf(*bloc).details))}, false);
        QVERIFY(args);
        const auto provisional = continue_watch::optimisticWatchData(*args, false);
        QVERIFY(provisional);
        // The provisional time is 1 and not 0 because canContinue() turns down a time of 0, and
        // the film would not be offered for resuming until a real position is stored.
        QCOMPARE(provisional->time, 1);
        bloc->add(SetContinueWatchEvent{*provisional});
        QVERIFY(continue_watch::canContinue(viewOf(*bloc).details, viewOf(*bloc).continueWatchData, false));

        bloc->add(RefreshContinueWatchEvent{m_filmId});
        // A refresh that finds no row changes nothing that could be waited for, hence the fixed
        // wait before checking that the value is still there.
        QTest::qWait(200);
        QCOMPARE(viewOf(*bloc).continueWatchData->time, 1);

        // Copied from the provisional value so that id and type match the same film; only the time
        // differs, which shows which of the two the state holds.
        WatchData stored = *provisional;
        stored.time = 60000;
        QVERIFY(QCoro::waitFor(m_repo->saveWatchData(stored)).isSuccess());
        bloc->add(RefreshContinueWatchEvent{m_filmId});
        QVERIFY(waitUntil([&] { return viewOf(*bloc).continueWatchData->time == 60000; }));

        // A page opened now starts from the stored row.
        auto again = opened(m_filmId);
        QVERIFY(again && viewOf(*again).continueWatchData);
        QCOMPARE(viewOf(*again).continueWatchData->time, 60000);
        // The history file stays open for the whole run, so the row is deleted to let later
        // openings of this film begin without progress.
        QVERIFY(QCoro::waitFor(m_repo->deleteWatchDataWithId(m_filmId)).isSuccess());
    }

    // Nothing is emitted once the holder is closed.
    void nothingAfterClose()
    {
        addFault(QStringLiteral("/api/post/1004=latency:600"));
        PostDetailsBloc bloc(m_repo);
        int emitted = 0;
        connect(&bloc, &PostDetailsBloc::stateChanged, this, [&] { ++emitted; });
        bloc.add(LoadPostDetailsEvent{card(1004)});
        // The first emission comes inside add(), so the counter is already 1 with no event loop
        // run.
        QCOMPARE(emitted, 1);
        bloc.close();
        // Waits well past the 600 ms latency, so the late answer has had its chance to arrive at
        // the closed bloc.
        QTest::qWait(1500);
        QCOMPARE(emitted, 1);
        // Besides not being announced, the late answer must not be written into the state
        // silently: the loading flag stays as it was at close().
        QVERIFY(viewOf(bloc).isDetailsLoading);
    }

    // The continue-watching rules on the series' own record.
    void resumableArguments_data()
    {
        // Season and episode are zero-based indexes here, so 0 and 0 mean the first episode of the
        // first season. The other rows put one index outside its list and must be refused without
        // reading past the end.
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("first episode") << 0 << 0 << true;
        QTest::newRow("season past the list") << 99 << 0 << false;
        QTest::newRow("negative season") << -1 << 0 << false;
        QTest::newRow("episode past the season") << 0 << 999 << false;
    }
    void resumableArguments()
    {
        QFETCH(int, season);
        QFETCH(int, episode);
        QFETCH(bool, resumable);
        const auto details = QCoro::waitFor(m_repo->getPostDetails(m_seriesId));
        QVERIFY(details.data());
        QVERIFY(details.data()->seriesDlbox() && !details.data()->seriesDlbox()->isEmpty());
        const MovieType type = seriesTypeWithFirstEpisode(*details.data());
        WatchData w;
        w.id = m_seriesId;
        w.type = movieTypeName(type);
        // Any time above 0 serves. It keeps the time rule out of the way, so the indexes alone
        // decide the result.
        w.time = 5000;
        w.season = season;
        w.episode = episode;
        const auto args = continue_watch::playerArgsFor(*details.data(), w, true);
        QCOMPARE(args.has_value(), resumable);
        // Both functions must agree: resuming may be offered only when player arguments can be
        // built, or the button would lead nowhere.
        QCOMPARE(continue_watch::canContinue(details.data(), w, true), resumable);
        if (args) {
            QCOMPARE(args->movieType, type);
            QCOMPARE(args->seasonIndex, season);
            QCOMPARE(args->episodeIndex, episode);
            const auto provisional = continue_watch::optimisticWatchData(*args, true);
            QVERIFY(provisional);
            QCOMPARE(provisional->season, season);
            QCOMPARE(provisional->type, movieTypeName(type));
        }
        // In the first row the indexes are valid, so there the time of 0 is the sole reason for
        // the refusal.
        w.time = 0;
        QVERIFY(!continue_watch::canContinue(details.data(), w, true));
    }

    // A film's stored quality: by code, else by quality text, else the first file.
    void movieQualityIndex()
    {
        const auto details = QCoro::waitFor(m_repo->getPostDetails(m_filmId));
        QVERIFY(details.data() && details.data()->moviesDlbox());
        const MovieDownloadBox &box = *details.data()->moviesDlbox();
        const MovieType type = fullestFilmType(*details.data());
        const QList<MovieInfo> &files = box.items(type);
        QVERIFY(files.size() >= 2);
        // The last index is at least 1, which keeps a real match apart from the fallback of 0 that
        // the unknown quality gets below.
        const int last = int(files.size()) - 1;
        QCOMPARE(continue_watch::movieQualityIndex(box, type, files[last].qualityCode()), last);
        QCOMPARE(continue_watch::movieQualityIndex(box, type, files[last].quality()), last);
        QCOMPARE(continue_watch::movieQualityIndex(box, type, QStringLiteral("none")), 0);
        // An unknown stored type name resumes the subtitle version.
        WatchData w;
        w.id = m_filmId;
        w.type = QStringLiteral("not-a-type");
        w.time = 10;
        const auto args = continue_watch::playerArgsFor(*details.data(), w, false);
        // The expectation depends on the film found by initTestCase(): with subtitle files there
        // are arguments, without them there is nothing to resume.
        QCOMPARE(args.has_value(), !box.items(MovieType::subtitle).isEmpty());
        if (args)
            QCOMPARE(args->movieType, MovieType::subtitle);
    }

    // The report: subjects loaded once per run; the subject is checked before the text; the same
    // message comes again on the next attempt; the service's answer.
    void report()
    {
        ReportCubit first(m_app.get(), 1001);
        // The constructor starts the loading itself, so the flag is up before any call is made.
        QVERIFY(first.isLoadingDepartments());
        QVERIFY(waitUntil([&] { return !first.isLoadingDepartments(); }));
        QVERIFY(!first.departmentItems().isEmpty());
        // The loaded subjects are kept in TempDb::departments, from where the second cubit below
        // takes them. init() empties the store again for the next test.
        QCOMPARE(TempDb::departments.size(), first.departmentItems().size());

        // The message has to be cleared between the attempts, so that the second one is seen to
        // set it anew and not merely to leave it standing.
        for (int i = 0; i < 2; ++i) {
            first.submit(QString());
            QCOMPARE(first.feedbackMessage(), QStringLiteral("موضوع گزارش را انتخاب کنید"));
            QVERIFY(first.feedbackIsError());
            first.clearFeedback();
            QVERIFY(first.feedbackMessage().isEmpty());
        }
        first.selectDepartmentAt(0);
        QCOMPARE(first.selectedIndex(), 0);
        // Blanks alone count as no text. This message can come up only now that a subject is
        // selected.
        first.submit(QStringLiteral("   "));
        QCOMPARE(first.feedbackMessage(), QStringLiteral("توضیحات گزارش را وارد کنید"));

        // With times=1 only the first submission is refused, so the same cubit can show that
        // sending works after a failure.
        addFault(QStringLiteral("/api/report/create=status-false,times=1"));
        first.submit(QStringLiteral("زیرنویس قسمت دوم با صدا هماهنگ نیست"));
        QVERIFY(first.isSubmitting());
        QVERIFY(waitUntil([&] { return !first.isSubmitting(); }));
        QVERIFY(first.feedbackIsError() && !first.submitted());
        first.clearFeedback();
        first.submit(QStringLiteral("زیرنویس قسمت دوم با صدا هماهنگ نیست"));
        QVERIFY(waitUntil([&] { return !first.isSubmitting(); }));
        QVERIFY(first.submitted());
        QCOMPARE(first.feedbackMessage(), QStringLiteral("گزارش با موفقیت ارسال شد"));

        // A second dialog shows the form at once, without a request.
        m_log->mark();
        ReportCubit second(m_app.get(), 1001);
        QVERIFY(!second.isLoadingDepartments());
        QCOMPARE(second.departmentItems(), first.departmentItems());
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/report/departments"), 0);
    }

    // Subjects that cannot be loaded: the message, then a retry that works.
    void reportDepartmentsFail()
    {
        addFault(QStringLiteral("/api/report/departments=http-5xx,times=1"));
        ReportCubit cubit(m_app.get(), 1001);
        QVERIFY(waitUntil([&] { return !cubit.isLoadingDepartments(); }));
        QVERIFY(!cubit.departmentsError().isEmpty());
        // A failed load must store nothing, or the next cubit would take an empty list for the
        // loaded subjects.
        QVERIFY(TempDb::departments.isEmpty());
        cubit.loadDepartments();
        // Checked without a wait: the retry raises the flag and clears the old error within the
        // call, so the two are not shown together.
        QVERIFY(cubit.isLoadingDepartments());
        QVERIFY(cubit.departmentsError().isEmpty());
        QVERIFY(waitUntil([&] { return !cubit.isLoadingDepartments(); }));
        QVERIFY(cubit.departmentsError().isEmpty());
        QVERIFY(!cubit.departmentItems().isEmpty());
    }

    // The gate's three outcomes.
    void mediaAccess_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("route");
        QTest::newRow("subscriber") << true << true << true << "" << "" << "";
        QTest::newRow("signed in, no subscription") << true << false << false
                                                    << "برای دانلود نیاز به اشتراک فعال دارید" << "خرید اشتراک" << "/subscription";
        QTest::newRow("guest") << false << false << false << "برای دانلود ابتدا وارد حساب کاربری شوید"
                               << "ورود / ثبت‌نام" << "/auth";
        // Login is checked before the subscription. A subscription left over from an earlier
        // session neither opens the gate nor leads to the purchase prompt.
        QTest::newRow("guest with a stale subscription") << false << true << false
                                                         << "برای دانلود ابتدا وارد حساب کاربری شوید" << "ورود / ثبت‌نام" << "/auth";
    }
    void mediaAccess()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, vip);
        QFETCH(bool, granted);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        QFETCH(QString, route);
        // The global session values are set directly, without signIn(), because the gate decides
        // from them and no request is made. init() puts them back for the next row.
        TempDb::isLoggedIn().setValue(loggedIn);
        TempDb::vipInfo().setValue(VipInfo::fromJson(QJsonObject{{"have_vip", vip}}));
        const QVariantMap prompt = MediaAccessGuard().check(QStringLiteral("دانلود"));
        QCOMPARE(prompt.value("granted").toBool(), granted);
        QCOMPARE(prompt.value("text").toString(), text);
        QCOMPARE(prompt.value("confirmText").toString(), confirm);
        QCOMPARE(prompt.value("route").toString(), route);
        if (!granted)
            QCOMPARE(prompt.value("cancelText").toString(), QStringLiteral("انصراف"));
    }

    // The page's messages: every comment failure (the same text twice too), a vote failure and a
    // later watchlist failure each once, and the composer emptied only for an accepted comment.
    void pageMessages()
    {
        PostDetailsBloc bloc(m_repo);
        // No load event is added in this test: the controller starts the load for the card it is
        // given.
        PostDetailsScreenController page(&bloc, QVariant::fromValue(card(1005)));
        QSignalSpy messages(&page, &PostDetailsScreenController::messageRequested);
        QSignalSpy posted(&page, &PostDetailsScreenController::commentPosted);
        QVERIFY(waitUntil([&] { return loaded(bloc); }));

        // Two failures cover exactly the two rounds of the loop, so the later valid comment is
        // accepted without clearing the faults.
        addFault(QStringLiteral("/api/comment/*/add=status-false,times=2"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(page.submitComment(QStringLiteral("  نظر  ")));
            // Returns false while the first comment is being sent. Nothing is queued, so this text
            // adds neither a message nor a post to the totals below.
            QVERIFY(!page.submitComment(QStringLiteral("دومی در حین ارسال")));
            QVERIFY(waitUntil([&] { return !page.submittingComment(); }));
        }
        QCOMPARE(messages.size(), 2);
        // The two texts are equal, so a page that only watched for a changed text would miss the
        // second failure; the bloc's error counter tells them apart.
        QCOMPARE(messages.at(0).at(0).toString(), messages.at(1).at(0).toString());
        QCOMPARE(posted.size(), 0);
        QVERIFY(!page.submitComment(QStringLiteral("   ")));
        QVERIFY(page.submitComment(QStringLiteral("نظر پذیرفته")));
        QVERIFY(waitUntil([&] { return !page.submittingComment(); }));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(messages.size(), 2);

        addFault(QStringLiteral("/api/like_dislike/*=status-false,times=1"));
        page.vote(QStringLiteral("like"));
        QVERIFY(waitUntil([&] { return page.voteSending().isEmpty(); }));
        QCOMPARE(messages.size(), 3);
        addFault(QStringLiteral("/api/watchlist/*=http-4xx:422,times=1"));
        page.toggleWatchlist();
        QVERIFY(waitUntil([&] { return !page.watchlistLoading(); }));
        // The totals build up over the test: two comment failures, one vote failure and one
        // watchlist failure make 4. The accepted comment adds none.
        QCOMPARE(messages.size(), 4);
        QVERIFY2(messages.at(3).at(0).toString() != messages.at(2).at(0).toString(), "the watchlist's own message");
        // An unrelated state change repeats nothing.
        bloc.add(RefreshContinueWatchEvent{1005});
        // The earlier errors are still in the state when these events change it, and the page must
        // not report them again.
        bloc.add(SetContinueWatchEvent{WatchData{}});
        QCOMPARE(messages.size(), 4);
    }

    // Signed out, the watchlist and the watch status say so and send nothing.
    void signedOutActions()
    {
        PostDetailsBloc bloc(m_repo);
        PostDetailsScreenController page(&bloc, QVariant::fromValue(card(1005)));
        QVERIFY(waitUntil([&] { return loaded(bloc); }));
        // Signing out after the load gives a page with a full record, so missing data cannot be
        // what stops the two actions.
        signIn(false);
        QSignalSpy messages(&page, &PostDetailsScreenController::messageRequested);
        QSignalSpy dialog(&page, &PostDetailsScreenController::openWatchStatusRequested);
        m_log->mark();
        page.toggleWatchlist();
        page.watchStatus();
        // No wait is needed, since both messages are sent within the calls. The wait further down
        // is there for the request log alone.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("برای افزودن به علاقه‌مندی‌ها ابتدا وارد حساب کاربری شوید"));
        QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("برای ثبت وضعیت تماشا ابتدا وارد حساب کاربری شوید"));
        QCOMPARE(dialog.size(), 0);
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/watchlist"), 0);
    }

    // The watch-status dialog's starting values and what it saves.
    void watchStatusForm()
    {
        PostDetailsBloc bloc(m_repo);
        PostDetailsScreenController page(&bloc, QVariant::fromValue(card(m_seriesId)));
        QVERIFY(waitUntil([&] { return loaded(bloc); }));
        const int seasons = page.seasonCount();
        QVERIFY(seasons >= 1);
        // Season 7 and episode 999 are meant to lie beyond the series, and the service stores them
        // as given. The form then has to start on the last season and its last episode: with 2
        // seasons, the stored 7 becomes 2. Seasons are counted from 1 here, unlike the zero-based
        // indexes in WatchData.
        bloc.add(SaveWatchStatusEvent{m_seriesId, QStringLiteral("watching"), 7, 999});
        QVERIFY(waitUntil([&] { return !page.watchStatusLoading(); }));
        const QVariantMap start = page.watchStatusStart();
        QCOMPARE(start.value("status").toString(), QStringLiteral("watching"));
        QCOMPARE(start.value("season").toInt(), seasons);
        QCOMPARE(start.value("episode").toInt(), page.episodeCountOf(seasons));
        QVERIFY(page.needsSeasonAndEpisode(QStringLiteral("watching")));
        QVERIFY(!page.needsSeasonAndEpisode(QStringLiteral("watched")));

        QSignalSpy saved(&page, &PostDetailsScreenController::watchStatusSaved);
        // Season 2 and episode 3 are passed on purpose with a status that needs neither, and the
        // record must end up with 0 for both.
        page.saveWatchStatus(QStringLiteral("watched"), 2, 3);
        QVERIFY(waitUntil([&] { return !page.watchStatusLoading(); }));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(viewOf(bloc).details->watchSeasonId(), 0);
        QCOMPARE(viewOf(bloc).details->watchEpisodeId(), 0);

        // A film: no season or episode, whatever the status; an unknown status starts as the first.
        PostDetailsBloc filmBloc(m_repo);
        PostDetailsScreenController film(&filmBloc, QVariant::fromValue(card(m_filmId)));
        QVERIFY(waitUntil([&] { return loaded(filmBloc); }));
        QVERIFY(!film.needsSeasonAndEpisode(QStringLiteral("watching")));
        QCOMPARE(film.watchStatusStart().value("season").toInt(), 0);
    }

    // The hero's values from the card while the record is missing, then from the record.
    void heroValues()
    {
        // This fault has no times limit, so it is cleared before the second page is built; the
        // first one keeps showing its failed load.
        addFault(QStringLiteral("/api/post/1001=status-false"));
        PostDetailsBloc bloc(m_repo);
        PostDetailsScreenController page(&bloc, QVariant::fromValue(card(1001)));
        QVERIFY(waitUntil([&] { return loaded(bloc); }));
        QVERIFY(!page.detailsError().isEmpty());
        QCOMPARE(page.mainTitle(), card(1001).title());
        QVERIFY(page.subtitled()); // the card alone counts as subtitled
        // The card carries neither a running time nor files, so these stay empty without the
        // record, while the main button keeps a usable label.
        QVERIFY(page.runningTime().isEmpty());
        QVERIFY(!page.hasMedia());
        QCOMPARE(page.primaryLabel(), QStringLiteral("تماشای آنلاین"));
        ::clearFaults(m_service);

        // A new bloc and controller, so that the values seen next come from a complete load and
        // not from a recovery of the failed page.
        PostDetailsBloc loadedBloc(m_repo);
        PostDetailsScreenController full(&loadedBloc, QVariant::fromValue(card(1001)));
        QVERIFY(waitUntil([&] { return loaded(loadedBloc); }));
        QVERIFY(full.hasMedia());
        QVERIFY(full.runningTime().endsWith(QStringLiteral(" دقیقه")));
        QVERIFY(full.summary().size() > 400); // a long summary
        QVERIFY(!full.cast().isEmpty());
        QVERIFY(!full.related().isEmpty());
        QVERIFY(!full.commentThreads().isEmpty());
        QVERIFY(full.secondTitle() != full.mainTitle());
        // Holds because this title contains no character that the file name rules would replace.
        QVERIFY(full.posterFileName().startsWith(full.mainTitle()));
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("votes");
        QTest::addColumn<QString>("suffix");
        // Without votes the brackets are left out. Below 1000 the number stands as it is, from
        // 1000 to 9999 it gets one decimal, and from 10000 it is rounded to whole thousands. So
        // 9999 is 9.999 and shows as 10.0k, while 15600 is 15.6 and shows as 16k.
        QTest::newRow("none") << qint64(0) << "/10";
        QTest::newRow("999") << qint64(999) << "/10  (999)";
        QTest::newRow("1000") << qint64(1000) << "/10  (1.0k)";
        QTest::newRow("1234") << qint64(1234) << "/10  (1.2k)";
        QTest::newRow("9999") << qint64(9999) << "/10  (10.0k)";
        QTest::newRow("10000") << qint64(10000) << "/10  (10k)";
        QTest::newRow("15600") << qint64(15600) << "/10  (16k)";
    }
    void texts()
    {
        QFETCH(qint64, votes);
        QFETCH(QString, suffix);
        QCOMPARE(post_details_texts::ratingSuffix(votes), suffix);
    }

    // Threads: replies under their loaded parent only; a page of replies alone shows nothing.
    void commentThreads()
    {
        auto comment = [](int id, int parent) {
            return Comment::fromJson(QJsonObject{{"id", QString::number(id)}, {"parent_id", QString::number(parent)},
                                                 {"content", "x"}, {"author", "a"}});
        };
        // Comments 1 and 4 are top-level and become the two threads. Replies 2 and 6 go under 1 in
        // their given order. Reply 3 names parent 9, which is not loaded, and reply 5 answers 2,
        // itself a reply, so neither is shown.
        const auto threads = post_details_texts::commentThreads(
            {comment(1, 0), comment(2, 1), comment(3, 9), comment(4, 0), comment(5, 2), comment(6, 1)});
        QCOMPARE(threads.size(), 2);
        QCOMPARE(threads[0].replies.size(), 2);
        QCOMPARE(threads[0].replies[1].id(), 6);
        QCOMPARE(threads[1].replies.size(), 0);
        QVERIFY(post_details_texts::commentThreads({comment(7, 3)}).isEmpty());
        // Roles are matched without regard to case, and one without a translation is shown as it
        // came.
        QCOMPARE(post_details_texts::roleLabel(QStringLiteral("Actor")), QStringLiteral("بازیگر"));
        QCOMPARE(post_details_texts::roleLabel(QStringLiteral("DIRECTOR")), QStringLiteral("کارگردان"));
        QCOMPARE(post_details_texts::roleLabel(QStringLiteral("writer")), QStringLiteral("writer"));
        // A cast entry can be opened only with both a non-zero id and a role that is not blank;
        // each of these lines lacks one of them.
        QVERIFY(!post_details_texts::castClickable(0, QStringLiteral("actor")));
        QVERIFY(!post_details_texts::castClickable(5, QStringLiteral("  ")));
    }

    // The poster's file name and extension.
    void posterFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // The query is cut off before the extension is read, case is ignored, and jpeg is written
        // as jpg. An avif address or one without an extension also ends up as jpg.
        QTest::newRow("jpeg with a query") << "Dune" << "https://x.test/a/b.JPEG?w=3" << "Dune.jpg";
        QTest::newRow("avif") << "Dune" << "https://x.test/a/b.avif" << "Dune.jpg";
        QTest::newRow("png") << "Dune" << "https://x.test/p.png" << "Dune.png";
        QTest::newRow("no extension") << "Dune" << "https://x.test/p" << "Dune.jpg";
        QTest::newRow("question marks") << "???" << "https://x.test/p.webp" << "___.webp";
        // Trimming leaves nothing of this title, so the name falls back to poster. Question marks
        // do not vanish but turn into underscores, so that title keeps a name of its own.
        QTest::newRow("blanks only") << "   " << "https://x.test/p.gif" << "poster.gif";
        // Each forbidden character becomes its own underscore, so the pair > and : gives two. The
        // run of blanks after the star, tab included, shrinks to one space, which shows that a tab
        // counts as a blank and not as a control character.
        QTest::newRow("forbidden characters and runs of blanks") << "a<b>:c\"d/e\\f|g*  \t h" << "p.jpg" << "a_b__c_d_e_f_g_ h.jpg";
        QTest::newRow("control characters") << QStringLiteral("a\u0001b\u007fc") << "p.jpg" << "a_b_c.jpg";
        QTest::newRow("trailing dots and blanks") << "Title... " << "p.jpg" << "Title.jpg";
        // Windows reserves such names even with an extension, so con.jpg would not do as a file
        // there. The leading underscore avoids that, and the match ignores case while the title
        // keeps its own.
        QTest::newRow("reserved device name") << "con" << "p.jpg" << "_con.jpg";
        QTest::newRow("reserved name, other case") << "LPT1" << "p.png" << "_LPT1.png";
        QTest::newRow("only dots") << "..." << "p.jpg" << "poster.jpg";
        QTest::newRow("persian") << "بندر خاموش" << "p.jpg" << "بندر خاموش.jpg";
    }
    void posterFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(poster_file::fileName(title, poster_file::extension(address)), expected);
    }

    // The download: the picture's bytes; nothing for a missing picture, a non-web address or a
    // picture over the bound.
    void posterDownload()
    {
        const QString poster = QStringLiteral("http://127.0.0.1:%1/img/poster/1001.jpg").arg(m_service.mediaPort);
        const auto bytes = QCoro::waitFor(poster_file::download(poster));
        QVERIFY(bytes && bytes->startsWith("\xFF\xD8"));
        // The bound is one byte below the picture's real size, so this is the tightest case of
        // being too large. The result is nothing at all, not a shortened picture.
        QVERIFY(!QCoro::waitFor(poster_file::download(poster, bytes->size() - 1)));
        QVERIFY(!QCoro::waitFor(poster_file::download(
            QStringLiteral("http://127.0.0.1:%1/img/missing/poster/1.jpg").arg(m_service.mediaPort))));
        // Only web addresses may be fetched, so a local path gives nothing even where such a file
        // exists.
        QVERIFY(!QCoro::waitFor(poster_file::download(QStringLiteral("file:///etc/hostname"))));

        const QString path = m_dir.filePath("saved.jpg");
        QVERIFY(poster_file::write(path, *bytes));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Read back through a separate QFile and compared in full, so a partial write would be
        // noticed.
        QCOMPARE(saved.readAll(), *bytes);
    }
};

// No test needs a window, so this main creates a QCoreApplication with its event loop and the run
// works without a display. The moc include below it is required because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPostDetails)
#include "tst_post_details.moc"
