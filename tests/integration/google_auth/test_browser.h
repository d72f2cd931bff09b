#pragma once

// Stands in for the user's browser in the Google sign-in tests: the sign-in component's opener
// hands it the authorization address, and it follows that address with a plain HTTP client,
// redirects included, as a browser does once the user has picked an account.

#include "net/google_auth.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

class TestBrowser
{
public:
    bool follow = true;      // false: the user never acts on the page (or closes it)
    bool openSucceeds = true;
    QUrl authorizationUrl;   // the last address the sign-in asked to open
    int opened = 0;
    QList<QUrl> redirects;   // every address the page sent the browser on to
    int pageStatus = 0;      // the final page of the last visit
    QByteArray page;
    bool pageDone = false;

    GoogleSignIn::BrowserOpener opener()
    {
        return [this](const QUrl &address) {
            authorizationUrl = address;
            ++opened;
            if (follow && openSucceeds)
                visit(address);
            return openSucceeds;
        };
    }

    void visit(const QUrl &address)
    {
        redirects.clear();
        page.clear();
        pageStatus = 0;
        pageDone = false;
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_nam.get(request);
        QObject::connect(reply, &QNetworkReply::redirected, reply, [this](const QUrl &to) { redirects << to; });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            pageStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            page = reply->readAll();
            pageDone = true;
            reply->deleteLater();
        });
    }

    QString param(const QString &name) const
    {
        return QUrlQuery(authorizationUrl).queryItemValue(name, QUrl::FullyDecoded);
    }
    // The loopback address the provider is to send the browser back to.
    QUrl redirectUri() const { return QUrl(param(QStringLiteral("redirect_uri"))); }
    quint16 listenerPort() const { return quint16(redirectUri().port()); }
    // The query of the redirect that reached the sign-in's listener.
    QUrlQuery callbackQuery() const
    {
        for (const QUrl &to : redirects) {
            if (to.host() == redirectUri().host() && to.port() == redirectUri().port())
                return QUrlQuery(to);
        }
        return {};
    }

private:
    QNetworkAccessManager m_nam;
};

// Whether something accepts TCP connections at this address and port right now.
inline bool acceptsConnections(const QString &host, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(3000);
    socket.abort();
    return connected;
}
