// TicketRepository against the running demo service over pinned HTTPS: a ticket's whole life
// (departments, creation, list, conversation, reply), the report conversations that share the
// endpoints, how the new ticket's identifier is read, and the failures the caller sees.

#include "data/local/temp_db.h"
#include "data/remote/api_service/ticket_api_service.h"
#include "data/remote/api_service/user_api_service.h"
#include "net/connection_checker.h"
#include "repository/ticket_repository.h"
#include "repository_test_support.h"

#include <QJsonArray>
#include <QTest>
#include <memory>

// Runs TicketRepository, over its API service and HTTP helper, against a demo service started once
// for the whole class. The login in initTestCase yields a key that init() puts back before each
// test function and data row, along with a clean fault list and a forced online state. Tests block
// on the repository's coroutines one at a time and check the returned states. Where the traffic
// matters, they mark the request log first and then compare what was logged after the mark. The
// identifier test is the exception: it calls the parser directly on JSON values.
class TestTicketRepository : public QObject
{
    Q_OBJECT

    DemoService m_service;
    // Held by pointer because the log path is taken from the service after it has started, so the
    // object can only be built in initTestCase().
    std::unique_ptr<RequestLog> m_log;
    QString m_subscriberKey;
    // Declaration order matters for these three: m_api keeps the address of m_dio and m_repo that
    // of m_api, so they must be built in this order and are destroyed in reverse.
    DioHelper m_dio;
    TicketApiService m_api{&m_dio};
    TicketRepository m_repo{&m_api};

    // Spins an event loop until the task finishes, so network replies are still delivered while
    // the calling slot stays plain sequential code.
    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

    // Turns the log since the last mark into pairs that compare in one step. A request that lost
    // its key gets an empty method and so cannot equal an expected "GET" or "POST", which makes
    // each path comparison a check of the key too.
    QList<QPair<QString, QString>> methodsAndPaths() const
    {
        QList<QPair<QString, QString>> out;
        for (const LoggedRequest &r : m_log->since()) {
            // Every request carried the key; a request without it is shown with an empty method.
            out.append({r.key == QLatin1String("Bearer+key") ? r.method : QString(), r.path});
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The service must be up before the client is pointed at it and before the login below. A
        // failed check leaves this slot at once, with the service's own log as the message.
        QVERIFY2(m_service.start(), qPrintable(m_service.log()));
        ConnectionChecker::setOverride(true);
        m_service.pointClientAt();
        m_log = std::make_unique<RequestLog>(m_service.requestLogPath());
        UserApiService userApi(&m_dio);
        const auto login = run(userApi.login(QStringLiteral("subscriber"), QStringLiteral("velmora1234"),
                                             QStringLiteral("Windows"), QStringLiteral("1.0.0")));
        // Also guards the dereference of the result on the next line.
        QVERIFY(login.status && login.result);
        m_subscriberKey = login.result->apiKey();
    }

    // Qt Test calls this before every test function and every data row, so a fault added by one
    // row of failuresReachTheCaller does not leak into the next.
    void init()
    {
        clearFaults(m_service);
        ConnectionChecker::setOverride(true);
        currentApiKey = m_subscriberKey;
    }

    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    void ticketFromCreationToReply()
    {
        // Marking here keeps the login, and requests of earlier tests, out of the exact comparison
        // at the end.
        m_log->mark();
        const auto departments = run(m_repo.getDepartments());
        QVERIFY2(departments.isSuccess(), qPrintable(departments.message()));
        QVERIFY(!departments.data()->isEmpty());
        const qint64 department = departments.data()->first().id();

        const QString title = QStringLiteral("پخش قسمت دوم قطع می‌شود");
        const auto created = run(m_repo.createTicket(title, department, QStringLiteral("بعد از ده دقیقه تصویر می‌ایستد")));
        QVERIFY2(created.isSuccess(), qPrintable(created.message()));
        QVERIFY(created.data().has_value()); // the service answers {"ticket_id": "<id>"}
        const qint64 id = *created.data();
        QVERIFY(id > 0);

        const auto list = run(m_repo.getTickets(QStringLiteral("ticket")));
        QVERIFY2(list.isSuccess(), qPrintable(list.message()));
        // The list may hold other tickets as well, so the new one is looked up by its id instead
        // of by position.
        const auto found = std::find_if(list.data()->cbegin(), list.data()->cend(),
                                         [id](const Ticket &t) { return t.id() == id; });
        QVERIFY(found != list.data()->cend());
        // A missing title becomes an empty string and fails the comparison, instead of
        // dereferencing an empty optional.
        QCOMPARE(found->title().value_or(QString()), title);
        QCOMPARE(found->department(), department);

        const auto replied = run(m_repo.replyTicket(QStringLiteral("ticket"), id, QStringLiteral("هنوز ادامه دارد")));
        QVERIFY2(replied.isSuccess(), qPrintable(replied.message()));

        const auto details = run(m_repo.getTicketDetails(QStringLiteral("ticket"), id));
        QVERIFY2(details.isSuccess(), qPrintable(details.message()));
        QCOMPARE(details.data()->ticket().id(), id);
        QStringList contents;
        for (const TicketReply &r : details.data()->replies())
            contents << r.content();
        // The text given at creation comes back as the first entry of the conversation, followed
        // by the reply, so both content and order are checked.
        QCOMPARE(contents, (QStringList{QStringLiteral("بعد از ده دقیقه تصویر می‌ایستد"), QStringLiteral("هنوز ادامه دارد")}));

        const QString idText = QString::number(id);
        // The whole list must match, so an extra, repeated or reordered request fails too. With id
        // 42 the reply path is "/api/ticket/42/reply".
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("GET"), QStringLiteral("/api/ticket/departments")},
            {QStringLiteral("POST"), QStringLiteral("/api/ticket/create")},
            {QStringLiteral("GET"), QStringLiteral("/api/ticket/list")},
            {QStringLiteral("POST"), QStringLiteral("/api/ticket/") + idText + QStringLiteral("/reply")},
            {QStringLiteral("GET"), QStringLiteral("/api/ticket/") + idText},
        };
        QCOMPARE(methodsAndPaths(), expected);
    }

    void reportsShareTheConversationEndpoints()
    {
        m_log->mark();
        const auto reports = run(m_repo.getTickets(QStringLiteral("report")));
        QVERIFY2(reports.isSuccess(), qPrintable(reports.message()));
        QVERIFY(!reports.data()->isEmpty());
        const qint64 id = reports.data()->first().id();
        const auto replied = run(m_repo.replyTicket(QStringLiteral("report"), id, QStringLiteral("ممنون")));
        QVERIFY2(replied.isSuccess(), qPrintable(replied.message()));
        const auto details = run(m_repo.getTicketDetails(QStringLiteral("report"), id));
        QVERIFY2(details.isSuccess(), qPrintable(details.message()));
        // Only the last entry is compared, because the report existed before this test and may
        // already have a conversation.
        QCOMPARE(details.data()->replies().last().content(), QStringLiteral("ممنون"));

        // A ticket's conversation is not reachable as a report.
        const auto tickets = run(m_repo.getTickets(QStringLiteral("ticket")));
        QVERIFY(tickets.isSuccess() && !tickets.data()->isEmpty());
        const auto wrongKind = run(m_repo.getTicketDetails(QStringLiteral("report"), tickets.data()->first().id()));
        QVERIFY(wrongKind.isError());
        QCOMPARE(wrongKind.message(), QStringLiteral("تیکت مورد نظر پیدا نشد"));

        const QString idText = QString::number(id);
        const auto seen = methodsAndPaths();
        // Only the first three requests are compared; the later ticket list and the refused lookup
        // are cut off. Were fewer than three logged, mid() would return a shorter list and the
        // comparison would fail.
        QCOMPARE(seen.mid(0, 3), (QList<QPair<QString, QString>>{
                                     {QStringLiteral("GET"), QStringLiteral("/api/report/list")},
                                     {QStringLiteral("POST"), QStringLiteral("/api/report/") + idText + QStringLiteral("/reply")},
                                     {QStringLiteral("GET"), QStringLiteral("/api/report/") + idText},
                                 }));
    }

    void createdTicketIdentifier_data()
    {
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<qint64>("expected"); // -1: none

        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(-1);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(-1);
        QTest::newRow("integer") << QJsonValue(85) << qint64(85);
        QTest::newRow("real truncated") << QJsonValue(85.9) << qint64(85);
        // Truncation gives -3 where rounding down would give -4. The row also shows that a
        // negative number still counts as an identifier.
        QTest::newRow("negative real towards zero") << QJsonValue(-3.7) << qint64(-3);
        QTest::newRow("decimal text") << QJsonValue(QStringLiteral("85")) << qint64(85);
        QTest::newRow("text not a number") << QJsonValue(QStringLiteral("abc")) << qint64(-1);
        QTest::newRow("boolean") << QJsonValue(true) << qint64(-1);
        QTest::newRow("list") << QJsonValue(QJsonArray{85}) << qint64(-1);
        QTest::newRow("object ticket_id text") << QJsonValue(QJsonObject{{"ticket_id", "85"}}) << qint64(85);
        QTest::newRow("object id integer") << QJsonValue(QJsonObject{{"id", 12}}) << qint64(12);
        // With several keys present the order is ID, then id, then ticket_id: here 7 wins over 8
        // and 9.
        QTest::newRow("object ID before id") << QJsonValue(QJsonObject{{"ID", 7}, {"id", 8}, {"ticket_id", 9}}) << qint64(7);
        QTest::newRow("object id before ticket_id") << QJsonValue(QJsonObject{{"id", "8"}, {"ticket_id", 9}}) << qint64(8);
        // A null value does not end the search; the next key is tried and gives 9.
        QTest::newRow("object null ID skipped") << QJsonValue(QJsonObject{{"ID", QJsonValue::Null}, {"ticket_id", 9}}) << qint64(9);
        QTest::newRow("object real truncated") << QJsonValue(QJsonObject{{"ticket_id", 9.99}}) << qint64(9);
        QTest::newRow("object unreadable text") << QJsonValue(QJsonObject{{"ticket_id", "x9"}}) << qint64(-1);
        QTest::newRow("object without a key") << QJsonValue(QJsonObject{{"title", "t"}}) << qint64(-1);
        // 1e300 is far beyond the qint64 range of about 9.2e18, and converting such a double is
        // undefined in C++, so no identifier is expected.
        QTest::newRow("huge real") << QJsonValue(1e300) << qint64(-1);
    }
    void createdTicketIdentifier()
    {
        QFETCH(QJsonValue, result);
        QFETCH(qint64, expected);
        const std::optional<qint64> id = TicketApiService::parseCreatedTicketId(result);
        QCOMPARE(id.value_or(-1), expected);
        // The comparison above cannot tell a parsed -1 from no value, since both give -1; this one
        // can.
        QCOMPARE(id.has_value(), expected != -1);
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // empty: any text naming the bad key "status"
        QTest::newRow("status false") << "status-false" << "سرویس موقتا در دسترس نیست، کمی بعد دوباره تلاش کنید";
        QTest::newRow("422 with message") << "http-4xx:422" << "درخواست شما قابل پردازش نیست، لطفا دوباره تلاش کنید";
        // The expected message is the full text of the error page, not a fixed phrase.
        QTest::newRow("503 page") << "http-5xx:503" << nginxPage(503, QStringLiteral("Service Unavailable"));
        QTest::newRow("wrong types") << "wrong-types" << QString();
        QTest::newRow("list body") << "list" << "پاسخ سرور نامعتبر است";
        QTest::newRow("reset") << "reset" << "سرور اتصال را قطع کرد";
    }
    void failuresReachTheCaller()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The rule is a path pattern, "=", then the fault, for example
        // "/api/ticket*=http-4xx:422". The wildcard covers all four calls below.
        QVERIFY(addFault(m_service, QStringLiteral("/api/ticket*=") + fault));
        // The calls return different state types, so the lambdas, invoked on the spot, reduce the
        // first three to DataState<NoData>, keeping just the error message. Elements of a braced
        // list are evaluated left to right, so the requests go out in this order.
        const QList<std::pair<const char *, DataState<NoData>>> outcomes{
            {"departments", [&] {
                 const auto s = run(m_repo.getDepartments());
                 return s.isSuccess() ? DataState<NoData>::successEmpty() : DataState<NoData>::error(s.message());
             }()},
            {"list", [&] {
                 const auto s = run(m_repo.getTickets(QStringLiteral("ticket")));
                 return s.isSuccess() ? DataState<NoData>::successEmpty() : DataState<NoData>::error(s.message());
             }()},
            {"create", [&] {
                 const auto s = run(m_repo.createTicket(QStringLiteral("t"), 1, QStringLiteral("c")));
                 return s.isSuccess() ? DataState<NoData>::successEmpty() : DataState<NoData>::error(s.message());
             }()},
            {"reply", run(m_repo.replyTicket(QStringLiteral("ticket"), 1, QStringLiteral("c")))},
        };
        for (const auto &[name, state] : outcomes) {
            // The call's name is the failure text, showing which of the four did not report an
            // error.
            QVERIFY2(state.isError(), name);
            if (message.isEmpty())
                QVERIFY2(state.message().contains(QLatin1String("status")), qPrintable(state.message()));
            else
                QCOMPARE(state.message(), message);
        }
    }

    void offlineSendsNothing()
    {
        ConnectionChecker::setOverride(false);
        m_log->mark();
        const auto list = run(m_repo.getTickets(QStringLiteral("ticket")));
        const auto created = run(m_repo.createTicket(QStringLiteral("t"), 1, QStringLiteral("c")));
        // Restored before the checks, because a failing one returns from the function immediately.
        ConnectionChecker::setOverride(true);
        QVERIFY(list.isError());
        QCOMPARE(list.message(), ConnectionChecker::offlineMessage());
        QVERIFY(created.isError());
        QCOMPARE(created.message(), ConnectionChecker::offlineMessage());
        // An error state alone would not prove that nothing was sent; the empty log does, for both
        // calls.
        QVERIFY(m_log->since().isEmpty());
    }
};

// Provides a QCoreApplication without a GUI, which is enough for the event loop that run() relies
// on.
QTEST_GUILESS_MAIN(TestTicketRepository)
#include "tst_ticket_repository.moc"
