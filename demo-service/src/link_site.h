#pragma once

#include "http_server.h"

struct Service;

// The link server: the published service-address text ("/" and "/uc"), the Google sign-in
// stand-in ("/oauth/..."), the payment gateway pages ("/pay/...") and the test-only control
// endpoints ("/control/...").
class LinkSite
{
public:
    explicit LinkSite(Service &service);
    HttpResponse handle(HttpRequest &request);
    QByteArray addressText() const;

private:
    HttpResponse authorize(HttpRequest &request);
    HttpResponse token(HttpRequest &request);
    HttpResponse payment(HttpRequest &request, const QStringList &parts);
    HttpResponse control(HttpRequest &request);

    Service &m_service;
};
