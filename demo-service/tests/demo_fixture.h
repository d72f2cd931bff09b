/*
 * Gives test cases a blocking HTTP client for a launched demo service. DemoProcess::start() has to
 * succeed first, because it fills in the ports and the certificate pin that the URL builders and
 * send() read. call() packs a form or a JSON body together with the identification headers and
 * passes it to send(), which waits in a local event loop and returns an HttpResult by value.
 * login() and newAccount() go through call() and return the key that later calls hand back.
 */
#pragma once

// Starts a real velmora-demo-service on free loopback ports with a throw-away data folder and
// talks to it over real HTTP(S) and WebSocket connections.

#include "crypto.h"
#include "demo_launcher.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

// Plain copy of a finished reply, so it stays usable after the network object is gone. The status
// stays 0 when no HTTP response arrived.
struct HttpResult
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Names are stored in lower case by send(), so look them up that way.
    QHash<QByteArray, QByteArray> headers;
    QString peerPin; // SPKI pin of the TLS peer, for HTTPS

    // Parses the body again on each use. A body that is not a JSON object gives an empty object,
    // which makes message() empty and ok() false.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonValue result() const { return json().value(QStringLiteral("result")); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
    // Needs both the HTTP code 200 and a true "status" field in the body.
    bool ok() const { return status == 200 && json().value(QStringLiteral("status")).toBool(); }
};

class DemoProcess
{
public:
    // Ports and pin are copied only after a successful launch; on failure they keep their earlier
    // values.
    bool start(const QStringList &extra = {})
    {
        if (!m_launcher.start(extra))
            return false;
        link = m_launcher.linkPort;
        api = m_launcher.apiPort;
        socket = m_launcher.socketPort;
        media = m_launcher.mediaPort;
        pin = m_launcher.pin;
        return true;
    }

    void stop() { m_launcher.stop(); }

    QString requestLogPath() const { return m_launcher.requestLogPath(); }
    QString serviceLog() { return m_launcher.takeErrorOutput(); }

    // The path must begin with a slash. It is filled in last, so percent escapes inside it are not
    // mistaken for placeholders.
    QUrl linkUrl(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(link).arg(path)); }
    QUrl apiUrl(const QString &path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1/api%2").arg(api).arg(path)); }
    QUrl mediaUrl(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(media).arg(path)); }

    // Sends a request; an untrusted certificate is accepted only when its SPKI pin is the announced one.
    HttpResult send(const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                    const QByteArray &body = {}, QHttpMultiPart *multipart = nullptr)
    {
        QNetworkRequest request(url);
        // Redirects are handed back as they are, so a test can check the status and the target
        // itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // A stalled transfer is aborted after 30 seconds, which finishes the reply with an error
        // and lets the wait below end.
        request.setTransferTimeout(30000);
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        QNetworkReply *reply = nullptr;
        if (method == "HEAD")
            reply = m_nam.head(request);
        else if (multipart)
            reply = m_nam.sendCustomRequest(request, method, multipart);
        else
            reply = m_nam.sendCustomRequest(request, method, body);
        HttpResult result;
        // Runs while the event loop below is spinning, so the locals captured by reference are
        // still alive.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError> &) {
            const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
            result.peerPin = crypto::spkiPin(cert.toPem());
            if (result.peerPin == pin && url.host() == QLatin1String("127.0.0.1"))
                reply->ignoreSslErrors();
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A certificate that raised no TLS error did not pass through the handler above, so its
        // pin is recorded here.
        if (url.scheme() == QLatin1String("https") && !reply->sslConfiguration().peerCertificate().isNull())
            result.peerPin = crypto::spkiPin(reply->sslConfiguration().peerCertificate().toPem());
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.body = reply->readAll();
        for (const auto &pair : reply->rawHeaderPairs())
            result.headers.insert(pair.first.toLower(), pair.second);
        reply->deleteLater();
        return result;
    }

    // API call with the client's identification headers and, when given, a key.
    HttpResult call(const QByteArray &method, const QString &path, const QString &key = QString(), const QVariantMap &form = {},
                    const QByteArray &json = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers{{"VELMORA-API-KEY", "Bearer " + key.toUtf8()}, {"VELMORA-DESKTOP", "Windows"}};
        // A form takes precedence: when it has entries, the json argument is not sent.
        if (!form.isEmpty()) {
            auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (auto it = form.begin(); it != form.end(); ++it) {
                QHttpPart part;
                // Only a byte array under the key "avatar" becomes a file part. Other values go
                // out as text, so the number 2 arrives as "2".
                if (it.value().typeId() == QMetaType::QByteArray && it.key() == QLatin1String("avatar")) {
                    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                                   QStringLiteral("form-data; name=\"%1\"; filename=\"avatar.png\"").arg(it.key()));
                    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
                    part.setBody(it.value().toByteArray());
                } else {
                    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
                    part.setBody(it.value().toString().toUtf8());
                }
                multipart->append(part);
            }
            HttpResult r = send(method, apiUrl(path), headers, {}, multipart);
            // The parts must outlive the upload. send() returns after the reply has finished, so
            // they can be freed here.
            delete multipart;
            return r;
        }
        if (!json.isEmpty())
            headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        return send(method, apiUrl(path), headers, json);
    }

    // Returns an empty string when the sign-in is refused. At the device limit the service still
    // answers with a key, so a non-empty result alone does not prove full access.
    QString login(const QString &username, const QString &password = QStringLiteral("velmora1234"))
    {
        const HttpResult r = call("POST", QStringLiteral("/login"), {},
                                  {{QStringLiteral("username"), username}, {QStringLiteral("password"), password},
                                   {QStringLiteral("device_model"), QStringLiteral("Windows")}, {QStringLiteral("android_version"), QStringLiteral("1.0.0")}});
        return r.result().toObject().value(QStringLiteral("api_key")).toString();
    }

    // Registers a fresh account (no subscription) and returns its key.
    QString newAccount(const QString &username)
    {
        // The email is derived from the username, so each call in one service run needs a username
        // not used before.
        const HttpResult r = call("POST", QStringLiteral("/register"), {},
                                  {{QStringLiteral("username"), username}, {QStringLiteral("email"), username + QStringLiteral("@example.com")},
                                   {QStringLiteral("password"), QStringLiteral("velmora1234")}, {QStringLiteral("re_password"), QStringLiteral("velmora1234")},
                                   {QStringLiteral("device_model"), QStringLiteral("Windows")}, {QStringLiteral("android_version"), QStringLiteral("1.0.0")}});
        return r.result().toObject().value(QStringLiteral("api_key")).toString();
    }

    // Zero until start() succeeds.
    int link = 0, api = 0, socket = 0, media = 0;
    QString pin;

private:
    DemoLauncher m_launcher;
    QNetworkAccessManager m_nam;
};

// Checks that every key of `shape` is present in `object` with the given JSON type.
inline QString shapeMismatch(const QJsonObject &object, const QList<QPair<QString, QJsonValue::Type>> &shape)
{
    // Stops at the first mismatch and returns its description; an empty string means the shape
    // fits. Extra keys in the object are ignored.
    for (const auto &field : shape) {
        if (!object.contains(field.first))
            return QStringLiteral("missing \"%1\"").arg(field.first);
        // Types are printed as QJsonValue::Type numbers: a number where a string belongs reads
        // "has type 2, expected 3".
        if (object.value(field.first).type() != field.second)
            return QStringLiteral("\"%1\" has type %2, expected %3").arg(field.first).arg(int(object.value(field.first).type())).arg(int(field.second));
    }
    return {};
}
