/*
 * Makes HTTP clients and carries their requests from address to decoded answer. DioHelper hands
 * out small HttpClient values that share a network manager: one kind for the API, with key and
 * certificate pin, and one for a plain link. HttpClient::send checks the connection and the cancel
 * token, builds the request and body, waits for the reply and sorts the result into an
 * HttpOutcome. A failed outcome carries a message for the user in clientMessage, and also a
 * response when there is an answer to show.
 */
#include "dio_helper.h"

#include "common/base64.h"
#include "common/logging.h"
#include "config/app_config.h"
#include "connection_checker.h"
#include "data/local/temp_db.h"
#include "request_body.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslError>
#include <QThread>

#include <openssl/x509.h>

namespace {

// The service's clients keep no cookies between requests.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    // Qt's default jar would keep an answer's cookies in memory and send them with later requests;
    // refusing them here and returning none above closes both directions.
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool isJsonContentType(const QString &contentType)
{
    // Parameters and letter case are dropped first: "Application/JSON; charset=utf-8" is compared
    // as "application/json". The suffix test below also takes types such as
    // "application/problem+json".
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return mime == QLatin1String("application/json") || mime.endsWith(QLatin1String("+json"))
        || mime == QLatin1String("text/json");
}

// A manager is let go by the last request that used it, from inside that request's finished
// signal: it is deleted from the event loop then. With no event loop running (the owner ends at
// the close of the application or of a test) nothing can be in flight, and it goes at once.
std::shared_ptr<QNetworkAccessManager> makeManager()
{
    auto *nam = new QNetworkAccessManager;
    nam->setCookieJar(new NoCookieJar(nam));
    // send still reads a reply after it has finished and schedules its deletion itself, so the
    // manager must not delete it.
    nam->setAutoDeleteReplies(false);
    return std::shared_ptr<QNetworkAccessManager>(nam, [](QNetworkAccessManager *m) {
        if (QThread::currentThread()->loopLevel() > 0)
            m->deleteLater();
        else
            delete m;
    });
}

const char *methodName(HttpMethod m)
{
    switch (m) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

} // namespace

// The visitor needs an overload for each alternative of the variant, or std::visit does not
// compile. An unset value becomes an empty text, and a file gives its name, not its content.
QString formValueText(const FormField::Value &value)
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString &s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        // The shortest text that reads back as the same double: 0.1 stays "0.1" without a tail of
        // rounding digits.
        QString operator()(double d) const { return QString::number(d, 'g', QLocale::FloatingPointShortest); }
        QString operator()(bool b) const { return b ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const FileUpload &f) const { return f.fileName; }
    };
    return std::visit(Visitor{}, value);
}

DioHelper::DioHelper() = default;

DioHelper::~DioHelper() = default;

QString DioHelper::joinApiBase(const QString &apiBase)
{
    QString base = apiBase;
    // One trailing slash is dropped so that a base with or without it gives the same address.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api");
}

// Copies the current address, pin and key into the client. A client already handed out keeps its
// old values, so a changed setting takes effect only with the next call.
HttpClient DioHelper::getDio()
{
    HttpClient client;
    client.m_baseUrl = joinApiBase(apiBaseUrl);
    client.m_apiHost = QUrl(client.m_baseUrl).host();
    client.m_pin = apiCertificatePin;
    client.m_apiKey = currentApiKey;
    client.m_desktopPlatform = QString::fromUtf8(config::kDesktopPlatform);
    client.m_isApi = true;
    // A manager keeps connections open for reuse, and those were accepted under the old host and
    // pin, so a change of either starts a new manager. A new key needs none, because it travels in
    // the headers of each request.
    if (!m_apiNam || client.m_apiHost != m_apiNamHost || client.m_pin != m_apiNamPin) {
        // The previous manager stays with the requests still using it and ends after the last.
        m_apiNam = makeManager();
        m_apiNamHost = client.m_apiHost;
        m_apiNamPin = client.m_pin;
    }
    client.m_nam = m_apiNam;
    return client;
}

HttpClient DioHelper::getLinkDio(const QString &linkUrl)
{
    // Created once and shared by all link clients, apart from the API's manager, so the two share
    // no connections.
    if (!m_linkNam)
        m_linkNam = makeManager();
    HttpClient client;
    client.m_nam = m_linkNam;
    client.m_baseUrl = linkUrl.isEmpty() ? QString::fromUtf8(config::kLinkUrl) : linkUrl;
    // This flag makes send skip the connectivity check, the key headers and the pin handler.
    client.m_isApi = false;
    return client;
}

// Hashes the certificate's public key structure, not the whole certificate, so a renewed
// certificate with the same key keeps its pin. The result is empty when the certificate cannot be
// encoded or parsed.
QString DioHelper::sha256SpkiPinBase64(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    if (der.isEmpty())
        return {};
    // d2i_X509 moves this pointer forward as it reads, so it is a separate variable and not used
    // afterwards.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *x509 = d2i_X509(nullptr, &p, der.size());
    if (!x509)
        return {};
    QString pin;
    // The key structure still belongs to x509 and must not be freed on its own.
    if (X509_PUBKEY *spki = X509_get_X509_PUBKEY(x509)) {
        // Starting from null makes i2d_X509_PUBKEY allocate the buffer, which is why OPENSSL_free
        // has to release it.
        unsigned char *buf = nullptr;
        const int len = i2d_X509_PUBKEY(spki, &buf);
        if (len > 0 && buf) {
            const QByteArray spkiDer(reinterpret_cast<const char *>(buf), len);
            pin = QString::fromLatin1(QCryptographicHash::hash(spkiDer, QCryptographicHash::Sha256).toBase64());
        }
        OPENSSL_free(buf);
    }
    X509_free(x509);
    return pin;
}

bool DioHelper::base64FingerprintEquals(const QString &a, const QString &b)
{
    // Comparing the decoded bytes ignores differences in how the text was written. If either side
    // does not decode, the texts must be equal exactly.
    const auto da = base64::decodeStrict(a);
    const auto db = base64::decodeStrict(b);
    if (da && db)
        return *da == *db;
    return a == b;
}

QString DioHelper::normalizedPin(const QString &pin)
{
    QString p = pin;
    // A pin written as "sha256/AbC=" is compared as "AbC=".
    p.remove(QStringLiteral("sha256/"));
    return p.trimmed();
}

bool DioHelper::acceptUntrustedCertificate(const QString &host, const QSslCertificate &certificate,
                                           const QString &apiHost, const QString &pin)
{
    // The host is checked before the pin: a matching key on another host is not enough.
    if (host.isEmpty() || host != apiHost)
        return false;
    const QString computed = sha256SpkiPinBase64(certificate);
    // Without this return, an empty hash could equal an empty pin in the text comparison and
    // accept the certificate.
    if (computed.isEmpty())
        return false;
    return base64FingerprintEquals(computed, normalizedPin(pin));
}

// A parameter without a value gives the bare key, one with an empty value keeps its equals sign.
// For example a = "1 2" and b without a value give "a=1%202&b".
QString DioHelper::encodeQuery(const QueryParams &query)
{
    QStringList parts;
    parts.reserve(query.size());
    for (const auto &param : query) {
        QString part = QString::fromLatin1(QUrl::toPercentEncoding(param.key));
        if (param.value) {
            part += QLatin1Char('=');
            part += QString::fromLatin1(QUrl::toPercentEncoding(*param.value));
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char('&'));
}

QUrl HttpClient::requestUrl(const QString &path, const QueryParams &query) const
{
    // No separator is added, so a path below the API base has to bring its own leading slash. The
    // query is already percent-encoded when it is appended.
    QString address = m_baseUrl + path;
    if (!query.isEmpty())
        address += QLatin1Char('?') + DioHelper::encodeQuery(query);
    return QUrl(address, QUrl::TolerantMode);
}

// Parts and token are taken by value because a coroutine may outlive what its caller's references
// point to. The token is held weakly: if its owner deletes it, the request simply runs on without
// a way to cancel it.
QCoro::Task<HttpOutcome> HttpClient::send(HttpRequestParts parts, QPointer<CancelToken> cancel) const
{
    // The caller's client may be gone after the first suspension; this copy also keeps the network
    // manager alive until the request has ended.
    const HttpClient self = *this;
    HttpOutcome outcome;
    if (self.m_isApi) {
        const ConnectionStatus status = co_await ConnectionChecker::isConnect();
        if (const auto *offline = std::get_if<ConnectionError>(&status)) {
            // The offline message is also given as a text response, so code that reads the
            // response body finds the same message as in clientMessage. Nothing has been sent at
            // this point.
            HttpResponse gateResponse;
            gateResponse.bodyKind = HttpResponse::BodyKind::Text;
            gateResponse.text = offline->message;
            gateResponse.rawBody = offline->message.toUtf8();
            outcome.failed = true;
            outcome.response = gateResponse;
            outcome.clientMessage = offline->message;
            co_return outcome;
        }
    }
    // Both DioHelper factories set a manager; a client without one ends here instead of
    // dereferencing null below.
    if (!self.m_nam) {
        outcome.failed = true;
        outcome.clientMessage = QStringLiteral("مشکلی در اتصال به سرور رخ داده است");
        co_return outcome;
    }
    // The token emits cancelled only once, and abort is connected further down. A cancel before
    // this point would go unnoticed without a look at the flag.
    if (cancel && cancel->isCancelled()) {
        outcome.failed = true;
        outcome.clientMessage = DioHelper::transportErrorText(QNetworkReply::OperationCanceledError);
        co_return outcome;
    }

    const QUrl url = self.requestUrl(parts.path, parts.query);
    QNetworkRequest request(url);
    // The limit applies to a stretch without any bytes moving, not to the whole transfer, so a
    // large but steady upload can take longer.
    request.setTransferTimeout(self.m_timeoutMs);
    if (self.m_isApi) {
        // The service answers without redirects. Following one would carry a pinned acceptance to
        // an address the pin was not checked for: a redirect is an answer outside 2xx.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else {
        // The published text may sit behind redirects; each hop is verified as usual and vetted
        // below.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    if (self.m_isApi && !request.hasRawHeader("Authorization")) {
        request.setRawHeader("VELMORA-API-KEY", (QStringLiteral("Bearer ") + self.m_apiKey).toUtf8());
        request.setRawHeader("VELMORA-DESKTOP", self.m_desktopPlatform.toUtf8());
    }
    request.setRawHeader("Accept", "application/json, text/plain, */*");
    // The link client stands for a new client on every call: no connection outlives its request.
    if (!self.m_isApi)
        request.setRawHeader("Connection", "close");

    // Everything but a GET may change something on the service: its body (empty too) is one that
    // cannot be rewound, so it goes out at most once.
    std::unique_ptr<OneShotBody> body;
    // A form wins when both a form and a JSON body are given. A POST with neither still gets a
    // body of length 0.
    if (parts.method != HttpMethod::Get || parts.form || parts.jsonBody) {
        body = std::make_unique<OneShotBody>();
        if (parts.form) {
            const QByteArray boundary = OneShotBody::newBoundary();
            // appendForm returns the name of a file it could not read. The request ends here
            // before anything reaches the network, and the unique_ptr frees the partly built body.
            if (const auto unreadable = body->appendForm(*parts.form, boundary)) {
                outcome.failed = true;
                outcome.clientMessage = QStringLiteral("فایل «%1» خوانده نشد").arg(*unreadable);
                co_return outcome;
            }
            // The boundary must be the one the form was built with, or the receiver cannot split
            // the parts.
            request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        } else if (parts.jsonBody) {
            body->appendBytes(QJsonDocument(*parts.jsonBody).toJson(QJsonDocument::Compact));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        }
        // With upload buffering turned off below, Qt needs the length of a sequential body in
        // advance.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    const QByteArray verb = methodName(parts.method);
    QNetworkReply *reply = nullptr;
    if (body) {
        reply = self.m_nam->sendCustomRequest(request, verb, body.get());
        // Qt reads the body while the upload runs, so it must live as long as the reply. The
        // unique_ptr holds it until the reply exists and can take it over as a child.
        body.release()->setParent(reply);
    } else {
        reply = self.m_nam->sendCustomRequest(request, verb);
    }

    if (self.m_isApi) {
        const QString apiHost = self.m_apiHost;
        const QString pin = self.m_pin;
        // ignoreSslErrors has to be called while this signal is being handled; otherwise the
        // handshake fails. Link requests have no such handler, so certificate errors end them.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, apiHost, pin](const QList<QSslError> &errors) {
            QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
            // If the reply's configuration holds no peer certificate, the one attached to the
            // first error is used.
            if (certificate.isNull() && !errors.isEmpty())
                certificate = errors.first().certificate();
            if (DioHelper::acceptUntrustedCertificate(reply->url().host(), certificate, apiHost, pin))
                reply->ignoreSslErrors();
            else
                qCWarning(lcNet) << "Rejected an untrusted certificate for" << reply->url().host();
        });
    }
    // Both values are shared because the handler changes them while this coroutine is suspended,
    // and refusedRedirect is read again after the wait.
    auto currentHop = std::make_shared<QUrl>(url);
    auto refusedRedirect = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, currentHop, refusedRedirect](const QUrl &target) {
        // Compared with the latest hop, not the first address: http to https to http is refused at
        // the second step, while http to http may go on.
        if (currentHop->scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
            qCWarning(lcNet) << "Refused a redirect to" << logging::redactUrl(target);
            *refusedRedirect = true;
            // The abort ends the reply as cancelled; the flag set just before keeps that from
            // being read as a time-out below.
            reply->abort();
            return;
        }
        *currentHop = target;
        // Under the user-verified policy Qt waits for this signal before it follows the redirect.
        Q_EMIT reply->redirectAllowed();
    });
    QMetaObject::Connection cancelConnection;
    if (cancel)
        cancelConnection = QObject::connect(cancel.data(), &CancelToken::cancelled, reply, &QNetworkReply::abort);

    // Resumes when the reply finishes; an abort finishes it too, so a cancelled request also gets
    // past this line.
    co_await reply;
    // A cancel from here on must not abort a reply that has already ended.
    QObject::disconnect(cancelConnection);
    // The coroutine may be resumed from inside the reply's own finished signal, so the reply is
    // deleted later from the event loop. The guard covers each return below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QNetworkReply::NetworkError error = reply->error();
    // Qt ends a reply whose transfer time-out ran out by aborting it, which reads as cancelled:
    // when neither the caller nor a refused redirect cancelled it, it timed out.
    if (error == QNetworkReply::OperationCanceledError && !(cancel && cancel->isCancelled()) && !*refusedRedirect)
        error = QNetworkReply::TimeoutError;
    // The connection dropped before an answer and the body may not go out a second time.
    if (error == QNetworkReply::ContentReSendError)
        error = QNetworkReply::RemoteHostClosedError;
    // No status means no HTTP answer arrived at all, as with an unknown host, a refused connection
    // or a failed handshake.
    if (!statusAttr.isValid() || statusAttr.toInt() <= 0) {
        outcome.failed = true;
        outcome.clientMessage = DioHelper::transportErrorText(error);
        qCDebug(lcNet) << methodName(parts.method) << logging::redactUrl(url) << "failed:" << reply->errorString();
        co_return outcome;
    }

    // A status line arrived, but the body did not arrive whole (dropped, cancelled, timed out):
    // a transport failure, never a short body taken for the answer.
    const bool transportBroke = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
    // Qt numbers network and proxy errors below ContentAccessDenied (201), so a 404, reported as
    // ContentNotFoundError (203), is not caught here and keeps its response. ProtocolFailure (399)
    // lies above that bound and is tested by name.
    if (transportBroke) {
        outcome.failed = true;
        outcome.clientMessage = DioHelper::transportErrorText(error);
        qCDebug(lcNet) << methodName(parts.method) << logging::redactUrl(url) << "broke off:" << reply->errorString();
        co_return outcome;
    }

    HttpResponse response;
    response.statusCode = statusAttr.toInt();
    response.rawBody = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Acts only on a 2xx answer: with an error status the unparsed text is still returned in the
    // response, since the status check comes first.
    bool decodeFailed = false;
    // An empty body is no decoding failure, even when the answer is declared as JSON.
    if (!response.rawBody.isEmpty()) {
        if (isJsonContentType(contentType)) {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(response.rawBody, &parseError);
            if (parseError.error == QJsonParseError::NoError) {
                response.bodyKind = HttpResponse::BodyKind::Json;
                response.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
            } else {
                // A body that is not even a JSON scalar document: keep it as text.
                const QJsonDocument wrapped = QJsonDocument::fromJson("[" + response.rawBody + "]");
                // Wrapping in brackets lets a lone value through the document parser: 42 becomes
                // [42] and its only element is taken. The size test rejects a body such as 1,2,
                // which would give two elements.
                if (wrapped.isArray() && wrapped.array().size() == 1) {
                    response.bodyKind = HttpResponse::BodyKind::Json;
                    response.json = wrapped.array().at(0);
                } else {
                    decodeFailed = true;
                    response.bodyKind = HttpResponse::BodyKind::Text;
                    response.text = QString::fromUtf8(response.rawBody);
                }
            }
        } else {
            response.bodyKind = HttpResponse::BodyKind::Text;
            response.text = QString::fromUtf8(response.rawBody);
        }
    }
    qCDebug(lcNet) << methodName(parts.method) << logging::redactUrl(url) << response.statusCode;

    // The response goes along with the failure so that the caller can read the service's own error
    // body. A redirect answered to an API request, such as 302, ends here too.
    if (response.statusCode < 200 || response.statusCode > 299) {
        outcome.failed = true;
        outcome.response = std::move(response);
        // Uses statusAttr because response has just been moved from.
        outcome.clientMessage = QStringLiteral("پاسخ ناموفق از سرور (کد %1)").arg(statusAttr.toInt());
        co_return outcome;
    }
    // A 2xx answer declared as JSON that does not parse fails with a message only; its text is not
    // handed on.
    if (decodeFailed) {
        outcome.failed = true;
        outcome.clientMessage = QStringLiteral("پاسخ سرور نامعتبر است");
        co_return outcome;
    }
    outcome.response = std::move(response);
    co_return outcome;
}

// Gives the user's wording for a Qt network error; send also uses it for a request cancelled
// before it was sent. Errors without a case of their own, such as proxy errors, get the general
// text at the end.
QString DioHelper::transportErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("درخواست لغو شد");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("زمان انتظار برای پاسخ سرور به پایان رسید");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("اتصال به سرور برقرار نشد");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("سرور اتصال را قطع کرد");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("نشانی سرور پیدا نشد");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("اتصال امن با سرور برقرار نشد");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("ارتباط با شبکه برقرار نیست");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("نشانی درخواست نامعتبر است");
    default:
        break;
    }
    return QStringLiteral("مشکلی در اتصال به سرور رخ داده است");
}
