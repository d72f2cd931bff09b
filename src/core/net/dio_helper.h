#pragma once

// The two HTTP clients: the API client (service headers, network gate, certificate pin) and the
// link client (plain, for the service-address text).
//
// Every client is configured at the moment it is asked for, from the address, pin and key as they
// are then. API clients made under the same API host and pin share one QNetworkAccessManager, so
// connections and TLS sessions are reused between their requests. A new host or pin gets a new
// manager, and the previous one is deleted once its last request has ended: a connection accepted
// under one pin never carries a request made under another, and no request in flight is torn down.
// The link client has a manager of its own that never accepts an untrusted certificate.

#include "http_types.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class DioHelper;

class HttpClient
{
public:
    // Sends the request relative to the base address and waits for the outcome. Never throws.
    // The request works on its own copy of the client, which may be let go at once. A request
    // that is not a GET goes out at most once (see request_body.h).
    QCoro::Task<HttpOutcome> send(HttpRequestParts parts, QPointer<CancelToken> cancel = nullptr) const;

    // How long a request may go without any data moving before it fails as timed out (60 s).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeoutMs = static_cast<int>(timeout.count()); }

private:
    friend class DioHelper;
    // Full address of a request: base address + path + query string.
    QUrl requestUrl(const QString &path, const QueryParams &query) const;

    std::shared_ptr<QNetworkAccessManager> m_nam;
    QString m_baseUrl;
    QString m_apiHost;
    QString m_pin;
    QString m_apiKey;
    QString m_desktopPlatform;
    bool m_isApi = false;
    int m_timeoutMs = 60000;
};

class DioHelper
{
public:
    DioHelper();
    ~DioHelper();

    // The API client: base apiBaseUrl (one trailing "/" dropped) + "/api", key headers, gate, pin.
    HttpClient getDio();
    // The link client: base is the given link address (the build's by default), no hook, no headers.
    HttpClient getLinkDio(const QString &linkUrl = {});

    // The client's own text for a transport failure (time-out, refused, dropped, ...).
    static QString transportErrorText(QNetworkReply::NetworkError error);

    // Base64 SHA-256 of the certificate's DER SubjectPublicKeyInfo (44 characters), or the empty
    // text when the certificate cannot be read.
    static QString sha256SpkiPinBase64(const QSslCertificate &certificate);
    // Whether two pins name the same key: compares the decoded bytes when both are strict Base64,
    // otherwise the two texts.
    static bool base64FingerprintEquals(const QString &a, const QString &b);
    // The pin as published, with every "sha256/" removed and surrounding blanks trimmed.
    static QString normalizedPin(const QString &pin);
    // Decides on a certificate that failed the system's verification.
    static bool acceptUntrustedCertificate(const QString &host, const QSslCertificate &certificate,
                                           const QString &apiHost, const QString &pin);
    // Query string as the service expects it: keys in order, values percent-encoded, the empty
    // text as "key=", an absent value as the bare key.
    static QString encodeQuery(const QueryParams &query);
    static QString joinApiBase(const QString &apiBase);

private:
    std::shared_ptr<QNetworkAccessManager> m_apiNam; // for m_apiNamHost under m_apiNamPin
    QString m_apiNamHost;
    QString m_apiNamPin;
    std::shared_ptr<QNetworkAccessManager> m_linkNam;
};
