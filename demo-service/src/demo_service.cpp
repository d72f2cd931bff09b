/*
 * Builds the demo service and brings it up: a link, an API and a media HTTP server plus a socket
 * channel, all working on one shared Service object. Starting runs in a fixed order, from data
 * folder, fault rules, log and catalogue through sites and servers to TLS and finally listening.
 * Each step that fails stops the start with an error text. Once the ports are known they are
 * stored in the shared state, from which base addresses and the ready line are formed.
 */
#include "demo_service.h"

#include "api.h"
#include "crypto.h"
#include "http_server.h"
#include "link_site.h"
#include "download_site.h"
#include "media.h"
#include "socket_channel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>

QByteArray Service::insertAddresses(const QByteArray &body) const
{
    if (!body.contains('@'))
        return body;
    QByteArray out = body;
    out.replace("@MEDIA@", mediaBase().toLatin1());
    out.replace("@LINK@", linkBase().toLatin1());
    return out;
}

void Service::log(const QString &line) const
{
    if (options.quiet)
        return;
    QTextStream(stderr) << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) << ' ' << line << Qt::endl;
}

DemoService::DemoService(const Options &options, QObject *parent)
    : QObject(parent)
{
    m_service.options = options;
    m_service.dataDir = QDir(options.dataDir).absolutePath();
    // Without an explicit media folder, "media" inside the data folder is used, so dataDir has to
    // be set before this line.
    m_service.mediaDir = options.mediaDir.isEmpty() ? QDir(m_service.dataDir).filePath(QStringLiteral("media")) : QDir(options.mediaDir).absolutePath();
    m_service.announceUpdate = options.announceUpdate;
    m_service.requireUpdate = options.requireUpdate;
    m_service.bandwidth = options.bandwidth;
    m_service.homeVariant = options.homeVariant;
    // A new secret is drawn for each instance; nothing here saves it to disk.
    m_service.googleSigningSecret = crypto::randomToken(32);
}

// The sites are deleted by hand. Those not yet created when a start failed are still null, which
// delete accepts. m_service, on which they were built, is destroyed after this body and so
// outlives them.
DemoService::~DemoService()
{
    delete m_apiSite;
    delete m_linkSite;
    delete m_mediaSite;
    delete m_downloadSite;
}

// Loads the API certificate and key, creating them on first use, and installs them on the API
// server. Needs the data folder to exist and m_api to be created already. Existing files are
// reused, so the pin stays the same across restarts.
bool DemoService::prepareTls(QString &error)
{
    const QString certPath = QDir(m_service.dataDir).filePath(QStringLiteral("api-certificate.pem"));
    const QString keyPath = QDir(m_service.dataDir).filePath(QStringLiteral("api-key.pem"));
    // If either file is missing both are made anew, because a certificate works only with its own
    // key.
    if (!QFile::exists(certPath) || !QFile::exists(keyPath)) {
        if (!crypto::createSelfSignedCertificate(certPath, keyPath, error))
            return false;
        m_service.log(QStringLiteral("Created a self-signed API certificate in the data folder"));
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the API certificate");
        return false;
    }
    const QByteArray certPem = certFile.readAll();
    const QSslCertificate cert(certPem, QSsl::Pem);
    // The key type must be stated to Qt; elliptic curve matches the P-256 key that the crypto code
    // generates.
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (cert.isNull() || key.isNull()) {
        error = QStringLiteral("the API certificate or key in the data folder is unreadable; delete both to make new ones");
        return false;
    }
    // The pin comes from the same bytes the server will present, so the two cannot differ.
    m_service.pin = crypto::spkiPin(certPem);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(cert);
    config.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_api->setSslConfiguration(config);
    return true;
}

bool DemoService::start(QString &error)
{
    const Options &o = m_service.options;
    if (!QDir().mkpath(m_service.dataDir)) {
        error = QStringLiteral("cannot create the data folder %1").arg(m_service.dataDir);
        return false;
    }
    for (const QString &rule : o.faults)
        if (!m_service.faults.add(rule, error))
            return false;
    if (!o.requestLog.isEmpty() && !m_service.requestLog.open(o.requestLog, error))
        return false;
    if (!m_service.catalogue.open(QDir(m_service.dataDir).filePath(QStringLiteral("catalogue.sqlite")), error))
        return false;
    if (m_service.catalogue.reseeded())
        m_service.log(QStringLiteral("The catalogue in the data folder came from an older demo service; a new one was seeded"));

    // The media site is created and prepared first; if that fails, the other sites and the servers
    // are never built.
    m_mediaSite = new MediaSite(m_service);
    if (!m_mediaSite->prepare(error))
        return false;
    m_apiSite = new Api(m_service);
    m_linkSite = new LinkSite(m_service);
    m_downloadSite = new DownloadSite(m_service);

    // Gives the three HTTP servers the same fault rules, request log, body filter and
    // abandoned-request handler, so they differ just in name and request handler.
    auto makeServer = [this](const QString &name) {
        auto *server = new HttpServer(name, this);
        server->setFaults(&m_service.faults);
        server->setRequestLog(&m_service.requestLog);
        // The filter reads the ports when it runs, not when it is installed, which is why it can
        // be set before any port is known.
        server->setBodyFilter([this](const QByteArray &body) { return m_service.insertAddresses(body); });
        server->setAbandonedHandler([this](const HttpRequest &request) {
            constexpr qsizetype kKept = 200;
            m_service.abandoned.append(QJsonObject{
                {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                {QStringLiteral("server"), request.server},
                {QStringLiteral("method"), QString::fromLatin1(request.method)},
                {QStringLiteral("path"), request.path},
                {QStringLiteral("query"), RequestLog::redactedQuery(request.rawQuery)},
            });
            // Keeps the newest 200 entries: appending the 201st drops the oldest from the front.
            while (m_service.abandoned.size() > kKept)
                m_service.abandoned.removeFirst();
        });
        return server;
    };
    m_link = makeServer(QStringLiteral("link"));
    m_api = makeServer(QStringLiteral("api"));
    m_media = makeServer(QStringLiteral("media"));
    m_link->setHandler([this](HttpRequest &r) { return m_linkSite->handle(r); });
    m_api->setHandler([this](HttpRequest &r) { return m_apiSite->handle(r); });
    m_media->setHandler([this](HttpRequest &r) {
        // Two sites share the media port. The download site gets the paths it claims, and
        // everything else falls to the media site.
        return DownloadSite::serves(r.path) ? m_downloadSite->handle(r) : m_mediaSite->handle(r);
    });
    if (!prepareTls(error))
        return false;
    // Preparation ends here with folder, catalogue, media and certificate in place. No port is
    // opened, so the ports remain 0 and the socket channel stays null.
    if (o.prepareOnly)
        return true;

    m_service.socket = new SocketChannel(m_service, this);
    // Evaluated left to right and stopped at the first failure, so error describes the server that
    // could not listen.
    if (!m_link->listen(quint16(o.linkPort), error) || !m_api->listen(quint16(o.apiPort), error)
        || !m_service.socket->listen(quint16(o.socketPort), error) || !m_media->listen(quint16(o.mediaPort), error))
        return false;
    // Ports are read back from the servers instead of the options, so the addresses follow what
    // was actually bound.
    m_service.linkPort = m_link->port();
    m_service.apiPort = m_api->port();
    m_service.socketPort = m_service.socket->port();
    m_service.mediaPort = m_media->port();
    m_service.log(QStringLiteral("Link %1, API %2, socket %3, media %4")
                      .arg(m_service.linkBase(), m_service.apiBase(), m_service.socketBase(), m_service.mediaBase()));
    return true;
}

// One line of a fixed prefix and compact JSON, meant to be read after a successful start, since
// before that the ports are 0. QJsonObject sorts its keys, so the output order is api, link,
// media, pin, socket.
QString DemoService::readyLine() const
{
    const QJsonObject ports{{QStringLiteral("link"), m_service.linkPort},
                            {QStringLiteral("api"), m_service.apiPort},
                            {QStringLiteral("socket"), m_service.socketPort},
                            {QStringLiteral("media"), m_service.mediaPort},
                            {QStringLiteral("pin"), m_service.pin}};
    return QStringLiteral("VELMORA-DEMO-READY ") + QString::fromUtf8(QJsonDocument(ports).toJson(QJsonDocument::Compact));
}
