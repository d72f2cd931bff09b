#pragma once

#include "catalogue.h"
#include "faults.h"
#include "options.h"
#include "request_log.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

class HttpServer;
class SocketChannel;
class Api;
class LinkSite;
class MediaSite;
class DownloadSite;

// What the Google stand-in remembers about one authorization.
struct GoogleGrant
{
    QString clientId;
    QString redirectUri;
    QString challenge;
    QString challengeMethod;
    QString email;
    QString name;
    QDateTime expires;
};

// Shared state of the running service, handed to every site.
struct Service
{
    Options options;
    QString dataDir;
    QString mediaDir;
    quint16 linkPort = 0;
    quint16 apiPort = 0;
    quint16 socketPort = 0;
    quint16 mediaPort = 0;
    QString pin;

    Catalogue catalogue;
    FaultSet faults;
    RequestLog requestLog;
    SocketChannel *socket = nullptr;

    bool announceUpdate = false;
    bool requireUpdate = false;
    qint64 bandwidth = 0;
    QString homeVariant;   // which composition "/api/home/sections" answers (see Options::homeVariants)

    // Requests whose client closed the connection before the answer went out (newest last).
    QJsonArray abandoned;

    // One-time codes by phone, and the last one sent (readable through the control endpoint).
    struct Otp { QString code; QDateTime expires; int attempts = 0; };
    QHash<QString, Otp> otps;
    QString lastOtpPhone;
    QString lastOtpCode;

    // Google stand-in.
    QHash<QString, GoogleGrant> googleCodes;
    QSet<QString> googleIdTokens;
    QByteArray googleSigningSecret;
    QString googleEmail = QStringLiteral("demo.viewer@gmail.com");

    // Easy-login tokens handed out over the socket: token -> user id (each accepted once).
    QHash<QString, int> easyLoginTokens;

    QString linkBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(linkPort); }
    QString apiBase() const { return QStringLiteral("https://127.0.0.1:%1").arg(apiPort); }
    QString socketBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(socketPort); }
    QString mediaBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(mediaPort); }
    int updateVersion() const { return VELMORA_BUILD_NUMBER + 1; }
    // The announced installer's file name: a runnable shell script where this service runs on
    // Linux (so the whole update can be seen here), an ".exe" under Windows.
    QString installerName() const
    {
#ifdef Q_OS_WIN
        return QStringLiteral("velmora-setup-%1.exe").arg(updateVersion());
#else
        return QStringLiteral("velmora-setup-%1.run").arg(updateVersion());
#endif
    }
    QByteArray insertAddresses(const QByteArray &body) const;
    void log(const QString &line) const;
};

class DemoService : public QObject
{
    Q_OBJECT
public:
    explicit DemoService(const Options &options, QObject *parent = nullptr);
    ~DemoService() override;

    bool start(QString &error);
    QString readyLine() const;

private:
    bool prepareTls(QString &error);

    Service m_service;
    HttpServer *m_link = nullptr;
    HttpServer *m_api = nullptr;
    HttpServer *m_media = nullptr;
    Api *m_apiSite = nullptr;
    LinkSite *m_linkSite = nullptr;
    MediaSite *m_mediaSite = nullptr;
    DownloadSite *m_downloadSite = nullptr;
};

// ID tokens of the Google stand-in: HS256 JSON Web Tokens signed with the service's own secret.
QString issueGoogleIdToken(Service &service, const GoogleGrant &grant);
bool verifyGoogleIdToken(const Service &service, const QString &token, QJsonObject &claims);
