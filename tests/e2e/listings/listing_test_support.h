#pragma once

// Shared pieces of the listing tests: the demo service as the peer with the client's repository
// pointed at it and the start-up lists in TempDb; the api requests it logged; a record of every
// state a holder emitted; paging a holder to its end.

#include "data/local/temp_db.h"
#include "data/remote/api_service/app_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "demo_service.h"
#include "net/connection_checker.h"
#include "net/dio_helper.h"
#include "repository/video_repository.h"
#include "repository_test_support.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <memory>

// The client's catalogue side, talking to a demo service of its own.
class ListingPeer
{
public:
    bool start(const QStringList &arguments = {})
    {
        if (!service.start(arguments))
            return false;
        pointAtDemo();
        log = std::make_unique<RequestLog>(service.requestLogPath());
        return true;
    }

    // The client's address values at the demo, and the start-up lists in TempDb as the start-up
    // flow leaves them.
    bool pointAtDemo()
    {
        TempDb::resetForTesting();
        ConnectionChecker::setOverride(true);
        service.pointClientAt();
        const auto startup = QCoro::waitFor(app.getStartupData());
        const auto taxonomies = QCoro::waitFor(app.getSearchTaxonomies());
        if (!startup.status || !startup.result || !taxonomies.status || !taxonomies.result)
            return false;
        TempDb::genres = startup.result->genres();
        TempDb::contries = taxonomies.result->countries();
        TempDb::languages = taxonomies.result->languages();
        TempDb::ageRates = taxonomies.result->ageRates();
        return true;
    }

    // Before each case: TempDb as after start-up, no fault switches, the request log marked.
    bool freshCase()
    {
        if (!pointAtDemo())
            return false;
        clearFaults();
        log->mark();
        return true;
    }

    // The api requests to paths starting with `prefix` since the last mark.
    QList<LoggedRequest> requests(const QString &prefix) const
    {
        QList<LoggedRequest> out;
        for (const LoggedRequest &r : log->since()) {
            if (r.path.startsWith(prefix))
                out.append(r);
        }
        return out;
    }

    void addFault(const QString &rule) { QVERIFY(::addFault(service, rule)); }
    void clearFaults() { ::clearFaults(service); }

    DemoService service;
    DioHelper dio;
    VideoApiService api{&dio};
    AppApiService app{&dio};
    VideoRepository repo{&api, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<RequestLog> log;
};

// One value of a logged query ("a=1&b=x"), decoded.
inline QString queryValue(const LoggedRequest &r, const QString &key)
{
    return QUrlQuery(r.query).queryItemValue(key, QUrl::FullyDecoded);
}

// Every state a holder emitted, in order.
template <typename Holder, typename State>
class StateRecord
{
public:
    explicit StateRecord(Holder &holder)
    {
        QObject::connect(&holder, &Holder::stateChanged, &holder, [this, &holder] { states.append(holder.state()); });
    }
    QList<State> states;
    QList<typename State::Kind> kinds() const
    {
        QList<typename State::Kind> out;
        for (const State &s : states)
            out.append(s.kind());
        return out;
    }
};

inline QList<qint64> idsOf(const QList<Post> &posts)
{
    QList<qint64> ids;
    for (const Post &p : posts)
        ids.append(p.id());
    return ids;
}

// Runs the event loop until the condition holds or `ms` pass.
inline bool waitUntil(const std::function<bool()> &condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

// Asks a paged holder for further pages, as a grid that never fills the screen does, until
// paging ends; `settled` tells when no page is on its way.
template <typename Bloc>
void pageToTheEnd(Bloc &bloc, const std::function<bool()> &settled)
{
    for (int guard = 0; guard < 200 && !(settled() && !bloc.state().hasMore()); ++guard) {
        QVERIFY(waitUntil(settled));
        bloc.gridMoved(0, 0, 100, 600);
    }
    QVERIFY(!bloc.state().hasMore());
}
