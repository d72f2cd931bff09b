// VideoRepository against the running demo service over HTTPS with the pin: every operation's
// request as the service logged it and its DataState, for a normal answer and for each fault
// (status false, 4xx and 5xx bodies, wrong types, a reset connection, no network); and the unsent
// progress rows of a real database file reported once signed in, numbered from 1.

#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/temp_db.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "repository/video_repository.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// The common form into which every operation's result is reduced, so that one test body can check
// them all although their DataState types differ.
struct Outcome
{
    bool ok = false;
    QString message;
    qsizetype count = -1; // list size, when the value is a list
};

// The size check is made at compile time, so value types without size() still compile and keep
// count at -1. A list type with no data also keeps -1, which tells it apart from an empty list
// with count 0.
template <typename T>
Outcome summarize(const DataState<T> &state)
{
    Outcome o{state.isSuccess(), state.message(), -1};
    if constexpr (requires(const T &t) { t.size(); }) {
        if (state.data())
            o.count = state.data()->size();
    }
    return o;
}

using Operation = std::function<Outcome(VideoRepository &)>;

// Set by initTestCase(). The getListPosts lambda reads it when it runs, not when the static map is
// built, so the map may be created before the id is known.
qint64 g_listId = 0;

// Keys must match Expected::op, because the test finds the call here by the name from the other
// table. Each lambda blocks in QCoro::waitFor, which keeps events running until the coroutine
// ends, so the Outcome it returns is final.
const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> ops{
        {"getHomeSections", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getHomeSections())); }},
        {"getPostWithTaxonomy",
         [](VideoRepository &r) {
             // The first two arguments become the path /archive/genres/12 and the last becomes
             // page=1. The zeros and empty strings between them are still expected in the query,
             // as genre=0 or type=.
             return summarize(QCoro::waitFor(r.getPostWithTaxonomy("genres", 12, 0, "", "", 0, 1)));
         }},
        {"getPosts",
         [](VideoRepository &r) {
             // Here 3 is sent as genre, 6 as imdb, "imdb" as order_by, "on" as free and the final
             // 2 as page. The empty arguments keep their names in the query with no value.
             return summarize(QCoro::waitFor(r.getPosts("movies", 3, 6, "imdb", "", "", "", "on", "", 2)));
         }},
        {"getTop250Movies", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getTop250Movies())); }},
        {"getTop250Series", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getTop250Series())); }},
        {"search", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.search("matrix", nullptr, 1))); }},
        {"searchFiltered",
         [](VideoRepository &r) {
             // Gives most filters a value that differs from its default, so a swapped or dropped
             // one shows in the query. The fields left alone are still sent, as network=0, actor=
             // and director=.
             SearchOptions f;
             f.type = "movies";
             f.genreId = 4;
             f.imdb = 7;
             f.country = 2;
             f.language = 3;
             f.ageRate = "R";
             // A bool here, but it travels as is_dubbed=on; the plain search, which leaves it out,
             // sends is_dubbed= with no value.
             f.isDubbed = true;
             f.yearFrom = 1990;
             f.yearTo = 2020;
             f.orderBy = "newest";
             // The space in the text checks the encoding: it must arrive as a%20b, not as a plus
             // sign.
             return summarize(QCoro::waitFor(r.search("a b", nullptr, 2, f)));
         }},
        {"getPostDetails", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getPostDetails(1001))); }},
        {"likePost", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.likePost(1020, "like"))); }},
        {"getComments", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getComments(1020, 1))); }},
        {"addComment",
         [](VideoRepository &r) { return summarize(QCoro::waitFor(r.addComment(1020, QStringLiteral("عالی بود")))); }},
        {"updateWatchList",
         [](VideoRepository &r) { return summarize(QCoro::waitFor(r.updateWatchList(1005, "add"))); }},
        {"getWatchList", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getWatchList(1))); }},
        {"saveWatchStatus",
         [](VideoRepository &r) { return summarize(QCoro::waitFor(r.saveWatchStatus(1002, "watching", 2, 3))); }},
        {"getRecentlyViewed", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getRecentlyViewed(1))); }},
        {"deleteRecentlyViewed",
         [](VideoRepository &r) { return summarize(QCoro::waitFor(r.deleteRecentlyViewed(1003))); }},
        {"getListPosts", [](VideoRepository &r) { return summarize(QCoro::waitFor(r.getListPosts(g_listId, 1))); }},
    };
    return ops;
}

// One row of the request table: what the service must have logged for an operation, whichever
// fault it answered with.
struct Expected
{
    QString op;
    QString method;
    QString path; // without the "/api" prefix; "{list}" stands for the list id
    QString query;
    bool hasItems; // the seeded catalogue answers with a non-empty list
};

// The query is compared as one exact string, so parameter order, empty parameters and percent
// encoding all count. A false hasItems only means that the size is not checked; it does not
// promise an empty list. Changing a request in the client means changing its row here.
const QList<Expected> &expectations()
{
    static const QList<Expected> list{
        {"getHomeSections", "GET", "/home/sections", "", true},
        {"getPostWithTaxonomy", "GET", "/archive/genres/12", "genre=0&type=&order_by=&imdb=0&page=1", true},
        {"getPosts", "GET", "/archive/movies",
         "genre=3&imdb=6&order_by=imdb&broadcast_status=&dlbox_type=&mini_serial=&free=on&is_dubbed=&page=2", false},
        {"getTop250Movies", "GET", "/top-250-movies", "", true},
        {"getTop250Series", "GET", "/top-250-series", "", true},
        {"search", "GET", "/advanced_search",
         "s=matrix&type=&genre_id=0&imdb=0&orderby=&country=0&language=0&age_rate=&network=0&actor=&director="
         "&is_dubbed=&year_from=0&year_to=0&page=1",
         false},
        {"searchFiltered", "GET", "/advanced_search",
         "s=a%20b&type=movies&genre_id=4&imdb=7&orderby=newest&country=2&language=3&age_rate=R&network=0&actor="
         "&director=&is_dubbed=on&year_from=1990&year_to=2020&page=2",
         false},
        {"getPostDetails", "GET", "/post/1001", "", false},
        {"likePost", "GET", "/like_dislike/post/1020/like", "", false},
        {"getComments", "GET", "/post/1020/comments", "page=1", true},
        {"addComment", "POST", "/comment/1020/add", "", false},
        {"updateWatchList", "POST", "/watchlist/1005/add", "", false},
        {"getWatchList", "GET", "/watchlist/list", "page=1", true},
        {"saveWatchStatus", "POST", "/post/1002/save-watch-status", "", false},
        {"getRecentlyViewed", "GET", "/recently_viewed", "page=1", true},
        {"deleteRecentlyViewed", "DELETE", "/recently_viewed/1003/delete", "method=delete", false},
        {"getListPosts", "GET", "/lists/{list}/posts", "page=1", true},
    };
    return list;
}

// These two texts must reach the caller word for word for the status-false and http-4xx faults.
// The other faults only have to give a message that is not blank.
const QString kStatusFalseMessage = QStringLiteral("سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید");
const QString k4xxMessage = QStringLiteral("درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید");

} // namespace

// One service process and one login serve the whole class, while init() puts the shared client
// state back before every test row. The tests change globals such as currentApiKey, TempDb and the
// connection override, so they rely on that reset and cannot run in parallel within a process.
class TestVideoRepository : public QObject
{
    Q_OBJECT

    DemoService m_service;
    QTemporaryDir m_dir;
    DioHelper m_dio;
    // Keeps the address of m_dio, so it has to stay declared after it: members are built in order
    // and destroyed in reverse.
    VideoApiService m_api{&m_dio};
    // Carries the control requests, which keeps them out of the client under test.
    QNetworkAccessManager m_nam;
    // Byte position in the request log up to which newApiRequests() has read.
    qint64 m_logOffset = 0;
    // Kept from the single login so that signIn() can restore currentApiKey after a test has
    // cleared it.
    QString m_apiKey;

    // Sends a request to the service's control side and waits for it, so a fault is in place
    // before the next line of a test runs. The finished signal also comes after a network error,
    // so the wait ends then too and the body is simply what was received, possibly nothing.
    QByteArray control(const QByteArray &verb, const QString &path, const QUrlQuery &query = {})
    {
        QUrl url(m_service.linkUrl() + path);
        url.setQuery(query);
        QNetworkReply *reply = m_nam.sendCustomRequest(QNetworkRequest(url), verb);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // A rule reads path=fault, with an optional ",times=n" that limits how many requests it hits.
    // For example, "/api/home/sections=http-5xx:502,times=1" spoils one home request. init()
    // clears the rules before each test.
    void addFault(const QString &rule) { control("POST", "/control/faults", QUrlQuery{{"rule", rule}}); }

    // API requests the service logged since the last call.
    QList<QJsonObject> newApiRequests()
    {
        QFile log(m_service.requestLogPath());
        // A log that cannot be opened counts as no requests, and the offset stays where it was.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        log.seek(m_logOffset);
        const QByteArray text = log.readAll();
        // Moves past everything read, including entries of other servers that are dropped below.
        // That is why a bare call, with the result ignored, serves to discard earlier requests.
        m_logOffset += text.size();
        QList<QJsonObject> out;
        for (const QByteArray &line : text.split('\n')) {
            // The empty piece after the last newline parses to an empty object, whose "server" is
            // an empty string, so the test below skips it.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("server").toString() == QLatin1String("api"))
                out << o;
        }
        return out;
    }

    // The progress the service stored last for a post of the signed-in account.
    QVariantList storedPlayStatus(qint64 postId)
    {
        // A named connection of its own, which leaves the default connection and those of the
        // client's database alone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo-catalogue");
        QVariantList row;
        {
            // The catalogue is found relative to the request log: data/catalogue.sqlite in the
            // directory that holds the log.
            db.setDatabaseName(QFileInfo(m_service.requestLogPath()).dir().filePath("data/catalogue.sqlite"));
            // Read-only, because the running service has the same file in use and the test must
            // not change it.
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (db.open()) {
                QSqlQuery q(db);
                // The highest rowid is the latest insert, so repeated reports for a post give the
                // newest one. With no match the returned list stays empty and the caller's
                // comparison with four values fails.
                q.prepare("SELECT season_id, episode_id, position, duration FROM play_status WHERE post_id = ? AND "
                          "user_id = (SELECT id FROM users WHERE username = 'subscriber') ORDER BY rowid DESC LIMIT 1");
                q.addBindValue(postId);
                if (q.exec() && q.next())
                    row = {q.value(0), q.value(1), q.value(2), q.value(3)};
            }
            db.close();
        }
        // Qt wants no handle or query on a connection left when it is removed. The query has
        // already gone out of scope, and this assignment releases the last handle; otherwise
        // removeDatabase() warns that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("demo-catalogue");
        return row;
    }

    // Key and signed-in flag belong together: the tests that sign out clear one or both, and this
    // puts both back without another login request.
    void signIn()
    {
        m_service.pointClientAt();
        currentApiKey = m_apiKey;
        TempDb::isLoggedIn().setValue(true);
    }

private Q_SLOTS:
    // Runs once before all tests. It logs in for real to obtain the key, then picks the list that
    // getListPosts will ask for. If a check here fails, Qt Test does not run the test functions.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
        // Login and lists go through the base service with rawResult, so this setup reads plain
        // JSON and does not depend on the record readers or on VideoRepository.
        BaseApiService base(&m_dio);
        std::optional<FormBody> form = FormBody{{"username", QStringLiteral("subscriber")},
                                                {"password", QStringLiteral("velmora1234")}};
        auto login = QCoro::waitFor(base.post<QJsonValue>("/login", &rawResult, std::move(form)));
        QVERIFY2(login.status, qPrintable(login.message.value_or(QString())));
        m_apiKey = login.result->toObject().value("api_key").toString();
        QVERIFY(!m_apiKey.isEmpty());
        currentApiKey = m_apiKey;
        auto lists = QCoro::waitFor(base.get<QJsonValue>("/lists", &rawResult));
        QVERIFY(lists.status && !lists.result->toArray().isEmpty());
        // Takes the list with the most posts, since getListPosts must return a non-empty page.
        // Counts of 3, 7 and 7 select the first 7; if all are 0, nothing is chosen and the check
        // after the loop fails.
        int most = 0;
        for (const QJsonValue &v : lists.result->toArray()) {
            if (v["posts_count"].toInt() > most) {
                most = v["posts_count"].toInt();
                // Going through QVariant accepts the id as a JSON number or as a numeric string.
                g_listId = v["ID"].toVariant().toLongLong();
            }
        }
        QVERIFY(g_listId > 0);
        newApiRequests();
    }

    // The order matters. The reset comes before signIn(), which sets a TempDb value that the reset
    // could wipe. Faults are cleared because a rule without times, such as reset, would outlive
    // its test. The log is skipped last, so that a test sees only its own requests.
    void init()
    {
        TempDb::resetForTesting();
        signIn();
        ConnectionChecker::setOverride(true);
        control("DELETE", "/control/faults");
        newApiRequests();
    }

    // Removes the override altogether instead of setting it to true, so no forced answer stays
    // behind.
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    // Crosses every operation with a normal answer and six faults, giving 17 x 7 = 119 rows. An
    // empty fault string is the normal answer and is named "ok", as in "likePost ok".
    void operationsAndFaults_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("fault");
        for (const Expected &e : expectations()) {
            for (const char *fault : {"", "status-false", "http-4xx", "http-5xx:502", "wrong-types", "reset", "offline"})
                QTest::addRow("%s %s", qPrintable(e.op), *fault ? fault : "ok") << e.op << QString::fromLatin1(fault);
        }
    }
    void operationsAndFaults()
    {
        QFETCH(QString, op);
        QFETCH(QString, fault);
        // Dereferenced without comparing to the end, which holds because the rows are built from
        // this same list.
        const Expected e = *std::find_if(expectations().cbegin(), expectations().cend(),
                                         [&](const Expected &x) { return x.op == op; });
        const QString path = QString(e.path).replace("{list}", QString::number(g_listId));
        // Offline needs no rule at the service, as the client's own connection check is made to
        // say no. The remaining faults apply to one answer only, so a client that tried again
        // would succeed and fail the checks below.
        if (fault == QLatin1String("offline"))
            ConnectionChecker::setOverride(false);
        else if (fault == QLatin1String("reset"))
            addFault(QStringLiteral("/api%1=reset").arg(path)); // every try is reset
        else if (!fault.isEmpty())
            addFault(QStringLiteral("/api%1=%2,times=1").arg(path, fault));

        // The four null pointers stand where the DAOs go; these operations run with no local
        // database.
        VideoRepository repo(&m_api, nullptr, nullptr, nullptr, nullptr);
        // An operation missing from the map would give an empty std::function, and calling that
        // throws std::bad_function_call.
        const Outcome outcome = operations().value(op)(repo);
        const QList<QJsonObject> requests = newApiRequests();

        if (fault == QLatin1String("offline")) {
            QVERIFY(requests.isEmpty()); // the network gate stops the request before it leaves
        } else {
            if (fault == QLatin1String("reset"))
                QVERIFY(!requests.isEmpty()); // the client may retry a reset connection
            else
                QCOMPARE(requests.size(), 1);
            // After a reset there may be several tries, and each of them must be the same request.
            for (const QJsonObject &request : requests) {
                QCOMPARE(request.value("method").toString(), e.method);
                QCOMPARE(request.value("path").toString(), "/api" + path);
                QCOMPARE(request.value("query").toString(), e.query);
                QCOMPARE(request.value("key").toString(), QStringLiteral("Bearer+key"));
            }
        }

        // Empty at the start of each row because init() resets TempDb, so whatever is here was put
        // there by this operation.
        const QList<HomeSection> home = TempDb::homeSections().value();
        if (fault.isEmpty()) {
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            QCOMPARE(outcome.message, QString());
            if (e.hasItems)
                QVERIFY2(outcome.count > 0, qPrintable(op));
            // The loaded sections must also land in TempDb, as many as the caller received.
            if (op == QLatin1String("getHomeSections"))
                QCOMPARE(home.size(), outcome.count);
            return;
        }
        // Shared by all six faults, offline included: the call ends as a failure with a readable
        // message instead of throwing.
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.message.trimmed().isEmpty());
        if (fault == QLatin1String("status-false"))
            QCOMPARE(outcome.message, kStatusFalseMessage);
        if (fault == QLatin1String("http-4xx"))
            QCOMPARE(outcome.message, k4xxMessage);
        QVERIFY(home.isEmpty()); // a failed home load leaves the sections as they were
    }

    void cancelledSearchEndsAsError()
    {
        // Holds the answer back for three seconds, so the cancel below meets a search that is
        // still waiting.
        addFault("/api/advanced_search=latency:3000,times=1");
        VideoRepository repo(&m_api, nullptr, nullptr, nullptr, nullptr);
        CancelToken token;
        // A QCoro task starts running when it is called, so the request is under way before
        // cancel(). The token is passed by address and must live until the task has ended.
        auto task = repo.search("matrix", &token, 1);
        token.cancel();
        const auto state = QCoro::waitFor(task);
        QVERIFY(state.isError());
        QVERIFY(!state.message().isEmpty());
    }

    // The first two columns are the player's indexes from 0, the last two what the service must
    // store. Both sides differ by one: 1 and 4 become season 2, episode 5, and a film's -1 and -1
    // become 0 and 0.
    void thresholdReportCountsFromOne_data()
    {
        QTest::addColumn<int>("seasonIndex");
        QTest::addColumn<int>("episodeIndex");
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        QTest::newRow("first episode") << 0 << 0 << 1 << 1;
        QTest::newRow("fifth of season two") << 1 << 4 << 2 << 5;
        QTest::newRow("film") << -1 << -1 << 0 << 0;
    }
    void thresholdReportCountsFromOne()
    {
        QFETCH(int, seasonIndex);
        QFETCH(int, episodeIndex);
        QFETCH(int, season);
        QFETCH(int, episode);
        VideoRepository repo(&m_api, nullptr, nullptr, nullptr, nullptr);
        // Position and duration are given in whole seconds here and stored unchanged, unlike the
        // saved rows in the next test, which hold milliseconds.
        QCoro::waitFor(repo.saveWatchStatusRemotely(1010, seasonIndex, episodeIndex, 61, 3600));
        QCOMPARE(storedPlayStatus(1010), (QVariantList{season, episode, 61, 3600}));
    }

    void unsentProgressIsSentOnceSignedIn()
    {
        // Declared before the DAOs, which take its raw pointer, so it is destroyed after them.
        auto db = VelmoraDatabase::open(m_dir.filePath("history/velmora.db"));
        WatchDao watch(db.get());
        WatchedEpisodeDao watchedEpisodes(db.get());
        WatchedMovieDao watchedMovies(db.get());
        WatchingEpisodeDao watching(db.get());
        VideoRepository repo(&m_api, &watch, &watchedEpisodes, &watchedMovies, &watching);

        // Saves through the repository and waits, so the row is in the database before the next
        // step. Season and episode are indexes from 0, with -1 for a film.
        auto save = [&](qint64 id, int season, int episode, qint64 time, bool sent) {
            WatchData row;
            row.id = id;
            row.type = "subtitle";
            row.quality = "720p";
            row.qualityCode = "720p-x264";
            row.time = time;
            // In milliseconds. The 999 shows that the report cuts down to whole seconds: 3'600'999
            // must arrive as 3600, where rounding would give 3601.
            row.duration = 3'600'999;
            row.season = season;
            row.episode = episode;
            row.isSavedRemotely = sent;
            QVERIFY(QCoro::waitFor(repo.saveWatchData(row)).isSuccess());
        };
        save(1011, 0, 4, 125'900, false); // fifth episode of the first season
        save(1012, -1, -1, 42'000, false); // a film
        save(1013, 1, 0, 9'000, true);     // already reported

        // Signed out: nothing leaves, nothing changes.
        TempDb::isLoggedIn().setValue(false);
        QCoro::waitFor(repo.saveUnsavedRemotelyData());
        QVERIFY(newApiRequests().isEmpty());
        // Two of the three rows, as the third was saved as already sent.
        QCOMPARE(watch.getUnsavedRemotelyData().size(), 2);

        // Signed in, the first report refused: that row stays unsent, the other goes on.
        signIn();
        // With times=1 only the first of the two reports is refused. Two logged requests then
        // prove that a refusal does not end the run, and one remaining row proves that only the
        // accepted report was marked.
        addFault("/api/save-play-status-data=status-false,times=1");
        QCoro::waitFor(repo.saveUnsavedRemotelyData());
        QCOMPARE(newApiRequests().size(), 2);
        QCOMPARE(watch.getUnsavedRemotelyData().size(), 1);

        QCoro::waitFor(repo.saveUnsavedRemotelyData());
        // Kept in a variable because reading the log moves past these entries; a second call would
        // return nothing.
        const auto sent = newApiRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(sent[0].value("path").toString(), QStringLiteral("/api/save-play-status-data"));
        QVERIFY(watch.getUnsavedRemotelyData().isEmpty());
        // Numbered from 1 like the threshold report, a film as 0 and 0, times in whole seconds.
        QCOMPARE(storedPlayStatus(1011), (QVariantList{1, 5, 125, 3600}));
        QCOMPARE(storedPlayStatus(1012), (QVariantList{0, 0, 42, 3600}));

        // Nothing left to send.
        QCoro::waitFor(repo.saveUnsavedRemotelyData());
        QVERIFY(newApiRequests().isEmpty());

        // Progress saved while a report travels is neither overwritten nor marked as sent.
        save(1011, 0, 4, 130'000, false);
        // Started but not awaited: it runs to its first suspension and returns here with 130'000
        // already taken as the time to report. The save below then replaces the row with the same
        // id, season and episode.
        auto sending = repo.saveUnsavedRemotelyData();
        save(1011, 0, 4, 140'000, false);
        QCoro::waitFor(sending);
        const auto row = watch.getData(1011, 0, 4);
        // The newer time must survive the end of the older report, and the row must still count as
        // unsent. Otherwise the last ten seconds would never reach the service, which the next run
        // sends as 140.
        QCOMPARE(row->time, 140'000);
        QVERIFY(!row->isSavedRemotely);
        QCoro::waitFor(repo.saveUnsavedRemotelyData());
        QCOMPARE(storedPlayStatus(1011), (QVariantList{1, 5, 140, 3600}));
        QVERIFY(watch.getUnsavedRemotelyData().isEmpty());

        // Signing out while the resend runs stops it after the report in flight: the rest stays
        // unsent and never goes out under another sign-in.
        save(1011, 0, 4, 150'000, false);
        save(1012, -1, -1, 50'000, false);
        // Drops the two reports of the previous step from the log, so that the count below covers
        // this run alone.
        newApiRequests();
        // Keeps the first report in flight long enough for the sign-out below to happen before its
        // answer.
        addFault("/api/save-play-status-data=latency:400,times=1");
        auto resend = repo.saveUnsavedRemotelyData();
        TempDb::isLoggedIn().setValue(false);
        currentApiKey.clear();
        QCoro::waitFor(resend);
        // One request for two waiting rows. One row is left unsent, so the report that was in
        // flight is still marked as sent although the user signed out meanwhile.
        QCOMPARE(newApiRequests().size(), 1);
        QCOMPARE(watch.getUnsavedRemotelyData().size(), 1);
        signIn();
    }
};

// Creates a QCoreApplication, whose event loop the network calls and coroutines need, without
// requiring a display. The moc include below is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestVideoRepository)
#include "tst_video_repository.moc"
