/*
 * Declares the request router and the session model its handlers share. The constructor registers
 * the routes, and handle() picks one per request and passes it a Ctx holding the request, the
 * pattern's captured groups and the caller's session. The lambdas registered for the account
 * routes capture this, so an Api has to stay where it was constructed, and the Service it refers
 * to has to outlive it.
 */
#pragma once

#include "http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

struct Service;
struct PostRow;

// The service's HTTP API under "/api": envelope {"status","message","result"} everywhere.
class Api
{
public:
    explicit Api(Service &service);
    HttpResponse handle(HttpRequest &request);

    struct Session
    {
        int id = 0;
        int userId = 0;
        bool pending = false;
        explicit operator bool() const { return userId > 0; }
    };

    // Used by the socket channel's confirmation and the Google stand-in.
    struct SignIn
    {
        QString apiKey;
        // True when the session was stored as pending; apiKey is filled in either case.
        bool deviceLimit = false;
    };
    SignIn signIn(int userId, const HttpRequest &request);

private:
    // Member refuses a pending session with 403; MemberOrPending admits it so that devices can be
    // removed.
    enum class Access { Anyone, Member, MemberOrPending };
    struct Ctx
    {
        // A reference: valid only while handle() runs, so a handler must not keep its Ctx.
        HttpRequest &req;
        QStringList args;
        Session session;
    };
    using Fn = std::function<HttpResponse(Ctx &)>;
    struct Route
    {
        QByteArray method;
        QRegularExpression pattern;
        Access access;
        Fn fn;
    };
    void route(const char *method, const QString &pattern, Access access, Fn fn);

    void addCatalogueRoutes();
    void addAccountRoutes();
    void addSupportRoutes();

    Session session(const HttpRequest &request);
    QJsonObject vipInfo(int userId);
    QJsonObject userData(int userId);
    QJsonObject postDetails(const PostRow &post, const Session &session);
    QJsonArray homeSections();
    QJsonObject sliderSection(const QList<const PostRow *> &posts, const QJsonArray &plain);
    QJsonObject playStatusItem(const PostRow &post, qint64 current, qint64 duration);
    // deviceLimit (when given) tells whether the account was at its limit (the answer's flag).
    HttpResponse loginResponse(int userId, const HttpRequest &request, const QString &message, bool *deviceLimit = nullptr);
    QJsonObject userListJson(int listId);
    QJsonObject ticketJson(int id);

    Service &m_service;
    QList<Route> m_routes;
};

int pageOf(const HttpRequest &request);
int intArg(const QString &text, int fallback = 0);
