/*
 * Carries a browser sign-in through a chain of Qt callbacks and hands the one result to a waiting
 * coroutine. signIn() creates the attempt on the heap and waits on a Completion shared with it, so
 * the result outlives the attempt. After start(), control moves with socket and network events
 * from accept() through read(), judge() and exchange() to tokenAnswered(). An attempt ends in
 * finish(), whether by success, failure, deadline or cancel(), and the first call wins. The
 * calling thread must run an event loop, which delivers the signals, resumes the coroutine and
 * performs the deferred deletes.
 */
#include "google_auth.h"

#include "common/logging.h"
#include "config/app_config.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <array>
#include <coroutine>
#include <optional>
#include <utility>

namespace {

// The browser's redirect request: its head may not grow beyond this.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// How long the answered redirect connection may stay open for the browser to read the page.
constexpr int kPageLingerMs = 5000;

using Field = std::pair<QByteArray, QByteArray>;

// Fresh random text from the operating system's secure generator: 32 bytes as Base64url without
// padding, 43 characters (the shortest code verifier allowed).
QByteArray randomToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray raw(reinterpret_cast<const char *>(words.data()), static_cast<qsizetype>(sizeof(words)));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Hashes the verifier's 43 characters as sent, not the 32 random bytes behind them, because the
// token endpoint repeats the hash over the code_verifier text it receives.
QByteArray s256Challenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Looks at all bytes before answering, so the time taken does not tell where the first difference
// lies; only a difference in length returns early. Two empty values count as equal, which is why
// judge() refuses an empty state first.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // OR keeps any bit that ever differed: 'a' (0x61) against 'b' (0x62) leaves 0x03, and later
    // equal bytes cannot clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isSafeEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") && (url.host() == QLatin1String("localhost") || host.isLoopback());
}

// Fields percent-encoded one by one (a query string or an application/x-www-form-urlencoded body).
QByteArray encodeFields(const QList<Field> &fields)
{
    QByteArray out;
    for (const Field &f : fields) {
        // Even a field with an empty name and value adds "=", so out is empty only before the
        // first field.
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(QString::fromUtf8(f.first)) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(f.second));
    }
    return out;
}

// An OAuth error code as it may appear in a log line: error codes are short words; anything else
// the peer sent is left out.
QString loggableCode(const QString &code)
{
    // The code is kept whole or dropped whole: "invalid_grant" passes, while "bad request" (a
    // space) or a word of 65 letters gives the empty string.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return shape.match(code).hasMatch() ? code : QString();
}

QByteArray browserPage(GoogleSignInOutcome outcome)
{
    // The failure text is the default, so it also serves TimedOut, which can reach a waiting
    // browser when the token exchange outlasts the deadline. Only fixed texts go into the page,
    // nothing from the request.
    QString heading = GoogleSignInResult::failureMessage();
    if (outcome == GoogleSignInOutcome::Success)
        heading = QStringLiteral("ورود با گوگل انجام شد");
    else if (outcome == GoogleSignInOutcome::Cancelled)
        heading = QStringLiteral("ورود با گوگل لغو شد");
    return QStringLiteral("<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>ولمورا</title>"
                          "<style>body{font-family:Vazirmatn,Tahoma,sans-serif;background:#10131a;color:#eef;text-align:center;"
                          "padding-top:12vh}</style></head><body><h2>%1</h2>"
                          "<p>می‌توانید این صفحه را ببندید و به ولمورا برگردید.</p></body></html>")
        .arg(heading)
        .toUtf8();
}

// Sends a complete response and closes the connection. The body must already be encoded, since
// Content-Length counts its bytes. The redirect's address holds the code and state, so the headers
// keep the page out of caches and its address out of Referer; the content policy leaves only the
// page's inline style working.
void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
                    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\nConnection: close\r\n\r\n"
                  + body);
    socket->flush();
    // Closes only after the bytes still waiting have been written; abort() here would drop them.
    socket->disconnectFromHost();
}

GoogleSignInResult resultOf(GoogleSignInOutcome outcome, const QString &errorCode = {})
{
    GoogleSignInResult r;
    r.outcome = outcome;
    r.errorCode = errorCode;
    return r;
}

// Where an attempt leaves its result for the coroutine waiting on it.
struct Completion
{
    // Unset until finish() stores the outcome; a set value also tells the awaiter not to suspend.
    std::optional<GoogleSignInResult> result;
    // Stays null when the attempt ends before anyone waits, as with a failure inside start().
    std::coroutine_handle<> waiter;
};

// Shares ownership of the Completion, so reading the result does not depend on the attempt still
// existing. It can be awaited once only, because await_resume() moves the result out.
struct CompletionAwaiter
{
    std::shared_ptr<Completion> completion;

    bool await_ready() const noexcept { return completion->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { completion->waiter = waiter; }
    GoogleSignInResult await_resume() { return std::move(*completion->result); }
};

} // namespace

// One sign-in attempt: the loopback listener, the browser hand-off, the code exchange and the
// deadline. It ends exactly once, releases everything it opened, and deletes itself.
class GoogleSignInAttempt : public QObject
{
public:
    // Nothing listens or counts down until start(). The listener, timer and network manager are
    // children of the attempt and are deleted with it.
    GoogleSignInAttempt(GoogleAuthConfig config, std::chrono::milliseconds limit)
        : m_config(std::move(config))
        , m_limit(limit)
        , m_server(new QTcpServer(this))
        , m_deadline(new QTimer(this))
        , m_nam(new QNetworkAccessManager(this))
    {
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] { finish(resultOf(GoogleSignInOutcome::TimedOut)); });
        connect(m_server, &QTcpServer::newConnection, this, &GoogleSignInAttempt::accept);
    }

    std::shared_ptr<Completion> completion() const { return m_completion; }
    bool isFinished() const { return m_finished; }
    void cancel() { finish(resultOf(GoogleSignInOutcome::Cancelled)); }

    // Must be called once, after the caller has taken completion(). Failures here end the attempt
    // before start() returns, so the result may be set before the coroutine reaches its wait.
    void start(const GoogleSignIn::BrowserOpener &opener)
    {
        if (!m_config.isUsable()) {
            qCWarning(lcAuth) << "Google sign-in: the client settings are missing, or an endpoint is neither HTTPS nor local";
            finish(resultOf(GoogleSignInOutcome::StartFailed));
            return;
        }
        // Port 0 lets the system choose a free port, so the redirect address can be built only
        // after listen() has succeeded.
        if (!m_server->listen(QHostAddress::LocalHost, 0)) {
            qCWarning(lcAuth) << "Google sign-in: no loopback port to listen on:" << m_server->errorString();
            finish(resultOf(GoogleSignInOutcome::StartFailed));
            return;
        }
        m_redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort()).toLatin1();
        // The two are drawn separately because they travel differently: the state goes through the
        // browser and back, while the browser sees only the verifier's hash and the verifier
        // itself goes out in the token request.
        m_state = randomToken();
        m_verifier = randomToken();

        QUrl address = m_config.authorizationUrl;
        // A query already present in the configured address is kept: "a=1" gives
        // "a=1&response_type=code&...".
        QByteArray query = address.query(QUrl::FullyEncoded).toLatin1();
        if (!query.isEmpty())
            query += '&';
        query += encodeFields({
            {"response_type", "code"},
            {"client_id", m_config.clientId.toUtf8()},
            {"redirect_uri", m_redirectUri},
            {"scope", m_config.scopes.join(QLatin1Char(' ')).toUtf8()},
            {"state", m_state},
            {"code_challenge", s256Challenge(m_verifier)},
            {"code_challenge_method", "S256"},
            {"prompt", "select_account"},
        });
        // The text is already percent-encoded, so it is handed over as encoded: the default scopes
        // stay "openid%20profile%20email".
        address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

        // One limit covers the whole attempt, from the browser hand-off to the token endpoint's
        // reply; it is not restarted in between.
        m_deadline->start(m_limit);
        qCDebug(lcAuth) << "Google sign-in: waiting for the browser on 127.0.0.1 port" << m_server->serverPort();
        // The opener is tested first because calling an empty std::function throws.
        if (!opener || !opener(address)) {
            qCWarning(lcAuth) << "Google sign-in: the browser could not be opened";
            finish(resultOf(GoogleSignInOutcome::StartFailed));
        }
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied. Each connection gets its own head buffer, kept alive by its readyRead handler.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto head = std::make_shared<QByteArray>();
            // The socket itself is the receiver here, not the attempt. The later
            // disconnect(socket, nullptr, this, nullptr) calls therefore leave this connection in
            // place, and the socket still deletes itself once closed.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] { read(socket, *head); });
        }
    }

    // Reads one request head; only a GET of "/" that carries an authorization answer is judged,
    // anything else (a favicon, a stray visit) is turned away while the attempt goes on.
    void read(QTcpSocket *socket, QByteArray &head)
    {
        // Once a redirect is being judged, further bytes on its connection are left alone; it gets
        // its answer from finish().
        if (m_finished || socket == m_callback)
            return;
        head += socket->readAll();
        auto turnAway = [this, socket](const QByteArray &status) {
            disconnect(socket, nullptr, this, nullptr); // one answer per connection
            // mid(4) drops the three digits and the space: "404 Not Found" gives the body "Not
            // Found".
            answer(socket, status, "text/plain", status.mid(4));
        };
        // A head may arrive in several pieces, so the search runs over all that has been
        // collected; without the blank line that ends a head, the method waits for the next
        // readyRead.
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            // An unfinished head of 16384 bytes may still wait for more; one byte further is
            // refused.
            if (head.size() > kMaxRequestHead)
                turnAway("431 Request Header Fields Too Large");
            return;
        }
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        // value(1) gives an empty target when the line has only one word, where indexing would be
        // out of range; the size check below then refuses it.
        const QByteArray target = line.value(1);
        if (line.size() != 3 || line[0] != "GET" || !target.startsWith('/')) {
            turnAway("400 Bad Request");
            return;
        }
        // "/?state=abc&code=xyz" splits into the path "/" and the query "state=abc&code=xyz";
        // "/favicon.ico" has no mark and gives an empty query.
        const qsizetype mark = target.indexOf('?');
        const QByteArray path = mark < 0 ? target : target.left(mark);
        const QUrlQuery query(QString::fromLatin1(mark < 0 ? QByteArray() : target.mid(mark + 1)));
        const bool isAnswer = query.hasQueryItem(QStringLiteral("state")) || query.hasQueryItem(QStringLiteral("code"))
            || query.hasQueryItem(QStringLiteral("error"));
        if (path != "/" || !isAnswer) {
            turnAway("404 Not Found");
            return;
        }
        judge(socket, query);
    }

    // The state is checked before anything else, so an error or a code is acted on only when the
    // redirect belongs to this attempt. Setting m_callback first lets finish() send the page on
    // each way out.
    void judge(QTcpSocket *socket, const QUrlQuery &query)
    {
        // The answer has come: nobody else may connect; the browser gets its page when the
        // attempt ends.
        m_callback = socket;
        // This only stops listening: sockets already accepted, the redirect's among them, remain
        // the server's children until finish() deals with them.
        m_server->close();
        auto value = [&query](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
        const QByteArray state = value("state").toUtf8();
        if (state.isEmpty() || !sameSecret(state, m_state)) {
            finish(resultOf(GoogleSignInOutcome::StateMismatch));
            return;
        }
        const QString error = value("error");
        if (!error.isEmpty()) {
            // access_denied: the user refused at the provider, which is giving up, not a fault.
            const GoogleSignInOutcome outcome =
                error == QLatin1String("access_denied") ? GoogleSignInOutcome::Cancelled : GoogleSignInOutcome::ProviderError;
            finish(resultOf(outcome, loggableCode(error)));
            return;
        }
        // A missing code and an empty "code=" both give the empty text. The value is decoded here
        // and encoded again in exchange(): "4%2F0A" becomes "4/0A" and goes out as "4%2F0A", not
        // encoded twice.
        const QString code = value("code");
        if (code.isEmpty()) {
            finish(resultOf(GoogleSignInOutcome::ProviderError));
            return;
        }
        exchange(code);
    }

    void exchange(const QString &code)
    {
        qCDebug(lcAuth) << "Google sign-in: answer received, exchanging the code";
        QNetworkRequest request(m_config.tokenUrl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Accept", "application/json");
        // Redirects are not followed, so the code, secret and verifier go to the configured
        // address alone. A 3xx reply then fails the status check in tokenAnswered().
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // The redirect address must be the one sent in the authorization request, hence the stored
        // m_redirectUri; the verifier lets the endpoint check the challenge sent earlier.
        const QByteArray body = encodeFields({
            {"grant_type", "authorization_code"},
            {"code", code.toUtf8()},
            {"redirect_uri", m_redirectUri},
            {"client_id", m_config.clientId.toUtf8()},
            {"client_secret", m_config.clientSecret.toUtf8()},
            {"code_verifier", m_verifier},
        });
        m_tokenReply = m_nam->post(request, body);
        connect(m_tokenReply, &QNetworkReply::finished, this, &GoogleSignInAttempt::tokenAnswered);
    }

    void tokenAnswered()
    {
        QNetworkReply *reply = m_tokenReply;
        if (!reply || m_finished)
            return;
        reply->deleteLater();
        // Without an HTTP response the attribute is absent and the status becomes 0, which the
        // range check below refuses.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body is read before the error check because a refused exchange, such as a 400, can
        // carry a JSON "error" code. If the body is not a JSON object, tokens is empty and so is
        // the reported code.
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        const QJsonObject tokens = document.object();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || !document.isObject()) {
            qCWarning(lcAuth) << "Google sign-in: the token endpoint failed, status" << status << "error" << reply->error();
            finish(resultOf(GoogleSignInOutcome::TokenEndpointFailed, loggableCode(tokens.value(QLatin1String("error")).toString())));
            return;
        }
        // Only the ID token is taken; the access token and anything else in the answer are dropped here.
        const QString idToken = tokens.value(QLatin1String("id_token")).toString();
        // A missing id_token and one that is not a JSON string both arrive here as the empty text.
        if (idToken.isEmpty()) {
            finish(resultOf(GoogleSignInOutcome::NoIdToken));
            return;
        }
        GoogleSignInResult success = resultOf(GoogleSignInOutcome::Success);
        success.idToken = idToken;
        finish(std::move(success));
    }

    // The single way out of an attempt. The steps are ordered: block re-entry, stop the sources of
    // events, detach and answer the browser's socket, drop the other sockets, then publish the
    // result.
    void finish(GoogleSignInResult result)
    {
        if (m_finished)
            return;
        // Set before the teardown, so a handler or a second finish() reached from within it
        // returns at once.
        m_finished = true;
        m_deadline->stop();
        m_server->close();
        if (m_tokenReply) {
            // abort() emits finished() during the call, so the handler is removed first.
            disconnect(m_tokenReply, nullptr, this, nullptr);
            m_tokenReply->abort();
            m_tokenReply->deleteLater();
        }
        if (m_callback) {
            // The page outlives this attempt long enough to reach the browser.
            QTcpSocket *page = m_callback;
            // Taken from the server's children, the socket escapes both the sweep below and the
            // server's own deletion. From here its disconnected handler deletes it.
            page->setParent(nullptr);
            disconnect(page, nullptr, this, nullptr);
            // Forces the close if the browser keeps the connection open. With the page as context
            // object, the timer does nothing if the socket has gone by then.
            QTimer::singleShot(kPageLingerMs, page, &QTcpSocket::abort);
            answer(page, "200 OK", "text/html; charset=utf-8", browserPage(result.outcome));
        }
        // The remaining sockets are visitors with unfinished requests or refusals still closing.
        // They are deleted through the event loop, so the pointers in this list stay valid during
        // the loop.
        const auto sockets = m_server->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
        m_state.clear();
        m_verifier.clear();

        if (result.isSuccess() || result.outcome == GoogleSignInOutcome::Cancelled || result.outcome == GoogleSignInOutcome::TimedOut)
            qCDebug(lcAuth).noquote() << "Google sign-in ended:" << outcomeName(result.outcome) << result.errorCode;
        else
            qCWarning(lcAuth).noquote() << "Google sign-in ended:" << outcomeName(result.outcome) << result.errorCode;

        // Stored before the waiter is looked at: if the coroutine has not suspended yet, it finds
        // the result in await_ready(). The timer below has no context object, so it resumes the
        // caller even if the attempt has been deleted first.
        m_completion->result = std::move(result);
        // The waiting caller goes on from the event loop, never from inside this attempt's handlers.
        if (const std::coroutine_handle<> waiter = std::exchange(m_completion->waiter, nullptr))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
        // Deletion is deferred because finish() can run inside start() or one of this object's own
        // handlers, which still return through it.
        deleteLater();
    }

    GoogleAuthConfig m_config;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<Completion> m_completion = std::make_shared<Completion>();
    QTcpServer *m_server;
    QTimer *m_deadline;
    QNetworkAccessManager *m_nam;
    // Null until exchange() posts the request, and null again once the reply is deleted.
    QPointer<QNetworkReply> m_tokenReply;
    QPointer<QTcpSocket> m_callback; // the browser's redirect request, answered when the attempt ends
    QByteArray m_redirectUri;
    QByteArray m_state;
    QByteArray m_verifier;
    bool m_finished = false;
};

// The scopes are not a build setting here; they keep the defaults of the struct.
GoogleAuthConfig GoogleAuthConfig::fromBuild()
{
    GoogleAuthConfig c;
    c.clientId = QString::fromUtf8(config::kGoogleClientId);
    c.clientSecret = QString::fromUtf8(config::kGoogleClientSecret);
    c.authorizationUrl = QUrl(QString::fromUtf8(config::kGoogleAuthUrl));
    c.tokenUrl = QUrl(QString::fromUtf8(config::kGoogleTokenUrl));
    return c;
}

// An empty client secret does not make the settings unusable; exchange() then sends
// "client_secret=".
bool GoogleAuthConfig::isUsable() const
{
    return !clientId.isEmpty() && isSafeEndpoint(authorizationUrl) && isSafeEndpoint(tokenUrl);
}

QString GoogleSignInResult::message() const
{
    // With no default case, a compiler that checks switches can point out an outcome added later;
    // until it is listed, it shows the general failure text.
    switch (outcome) {
    case GoogleSignInOutcome::Success:
    case GoogleSignInOutcome::Cancelled:
    case GoogleSignInOutcome::TimedOut:
    case GoogleSignInOutcome::AlreadyRunning:
        return {};
    case GoogleSignInOutcome::NoIdToken:
        return noIdTokenMessage();
    case GoogleSignInOutcome::StateMismatch:
    case GoogleSignInOutcome::ProviderError:
    case GoogleSignInOutcome::TokenEndpointFailed:
    case GoogleSignInOutcome::StartFailed:
        break;
    }
    return failureMessage();
}

QString outcomeName(GoogleSignInOutcome outcome)
{
    switch (outcome) {
    case GoogleSignInOutcome::Success: return QStringLiteral("success");
    case GoogleSignInOutcome::Cancelled: return QStringLiteral("cancelled");
    case GoogleSignInOutcome::TimedOut: return QStringLiteral("timed out");
    case GoogleSignInOutcome::StateMismatch: return QStringLiteral("state mismatch");
    case GoogleSignInOutcome::ProviderError: return QStringLiteral("provider error");
    case GoogleSignInOutcome::NoIdToken: return QStringLiteral("no ID token");
    case GoogleSignInOutcome::TokenEndpointFailed: return QStringLiteral("token endpoint failed");
    case GoogleSignInOutcome::StartFailed: return QStringLiteral("start failed");
    case GoogleSignInOutcome::AlreadyRunning: return QStringLiteral("already running");
    }
    return QStringLiteral("unknown");
}

GoogleSignIn::GoogleSignIn(GoogleAuthConfig config, BrowserOpener opener)
    : m_config(std::move(config))
    , m_opener(std::move(opener))
{
}

// The waiting coroutine is resumed later from the event loop, after this object is gone, and then
// uses only its own frame.
GoogleSignIn::~GoogleSignIn()
{
    cancel();
}

QCoro::Task<GoogleSignInResult> GoogleSignIn::signIn()
{
    // A second call returns before m_attempt is touched, so the open attempt stays within reach of
    // cancel().
    if (isRunning())
        co_return resultOf(GoogleSignInOutcome::AlreadyRunning);
    auto *attempt = new GoogleSignInAttempt(m_config, m_timeLimit);
    // Stored before start(), so cancel() and isRunning() already see the attempt while the opener
    // runs.
    m_attempt = attempt;
    CompletionAwaiter awaiter{attempt->completion()};
    attempt->start(m_opener);
    // Nothing of this object is touched after the wait: it may be gone by then.
    GoogleSignInResult result = co_await awaiter;
    co_return result;
}

// Harmless at any time: the pointer is null after the attempt's deletion, and finish() ignores an
// attempt that has ended.
void GoogleSignIn::cancel()
{
    if (m_attempt)
        m_attempt->cancel();
}

bool GoogleSignIn::isRunning() const
{
    // An ended attempt exists until its deferred deletion, so the flag is checked too; a new
    // sign-in can start without waiting for that.
    return m_attempt && !m_attempt->isFinished();
}
