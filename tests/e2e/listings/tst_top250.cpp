// Top250Bloc against the demo service: both lists in the service's order with ranked titles the
// catalogue does not carry, a failure with its retry, and a retry that overtakes a slow load.

#include "listing_test_support.h"
#include "top250/top250_bloc.h"

using Kind = Top250State::Kind;
using Record = StateRecord<Top250Bloc, Top250State>;

class TestTop250 : public QObject
{
    Q_OBJECT

    ListingPeer m_peer;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.service.log())); }
    void init() { QVERIFY(m_peer.freshCase()); }
    void cleanupTestCase() { ConnectionChecker::setOverride(std::nullopt); }

    void bothLists_data()
    {
        QTest::addColumn<Top250Type>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("uncatalogued"); // the demo fills this list with titles it does not carry
        QTest::newRow("films") << Top250Type::movies << "/api/top-250-movies" << "۲۵۰ فیلم برتر" << false;
        QTest::newRow("series") << Top250Type::series << "/api/top-250-series" << "۲۵۰ سریال برتر" << true;
    }
    void bothLists()
    {
        QFETCH(Top250Type, type);
        QFETCH(QString, path);
        QFETCH(QString, heading);
        QFETCH(bool, uncatalogued);
        Top250Bloc bloc(&m_peer.repo, type);
        Record record(bloc);
        QVERIFY(bloc.state().showPlaceholders());
        bloc.load();
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::Top250Success; }));
        QCOMPARE(record.kinds(), (QList<Kind>{Kind::Top250Loading, Kind::Top250Success}));
        QCOMPARE(bloc.heading(), heading);
        const auto requests = m_peer.requests("/api/top-250");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, path);

        const QAbstractItemModel *cards = bloc.cards();
        QCOMPARE(cards->rowCount(), 250);
        QCOMPARE(bloc.state().posts().size(), 250);
        QVERIFY(bloc.state().showGrid());
        auto at = [&](int row, int role) { return cards->data(cards->index(row, 0), role); };
        QCOMPARE(at(0, Top250CardsModel::RankRole).toInt(), 1);
        QCOMPARE(at(249, Top250CardsModel::RankRole).toInt(), 250);
        QCOMPARE(at(249, Top250CardsModel::BadgeWidthRole).toInt(), 46);
        QVERIFY(at(0, Top250CardsModel::AvailableRole).toBool());
        // The ranked titles the catalogue does not carry are listed but cannot be opened.
        QCOMPARE(!at(249, Top250CardsModel::AvailableRole).toBool(), uncatalogued);
        QCOMPARE(at(249, Top250CardsModel::RecordRole).value<Post>().id() == 0, uncatalogued);
        QVERIFY(!at(249, Top250CardsModel::TitleRole).toString().isEmpty());
    }

    void failureShowsTheMessageAndRetries()
    {
        m_peer.addFault("/api/top-250-movies=http-4xx:404,times=1");
        Top250Bloc bloc(&m_peer.repo, Top250Type::movies);
        bloc.load();
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::Top250Error; }));
        QVERIFY(bloc.state().showError());
        QVERIFY(!bloc.state().message().isEmpty());
        QCOMPARE(bloc.cards()->rowCount(), 0);
        bloc.load();
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::Top250Success; }));
        QCOMPARE(bloc.cards()->rowCount(), 250);
    }

    // A retry while a slow load runs: the older answer is dropped; nothing after close.
    void retryOvertakesASlowLoad()
    {
        m_peer.addFault("/api/top-250-series=status-false,times=1");
        m_peer.addFault("/api/top-250-series=latency:1200,times=1");
        Top250Bloc bloc(&m_peer.repo, Top250Type::series);
        Record record(bloc);
        bloc.load(); // slow, then fails
        bloc.load(); // answered at once
        QVERIFY(waitUntil([&] { return bloc.state().kind() == Kind::Top250Success; }));
        QTest::qWait(1600);
        QCOMPARE(record.kinds(), (QList<Kind>{Kind::Top250Loading, Kind::Top250Loading, Kind::Top250Success}));
        bloc.close();
        bloc.load();
        QCOMPARE(record.states.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTop250)
#include "tst_top250.moc"
