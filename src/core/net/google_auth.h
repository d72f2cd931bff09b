#pragma once

// Google sign-in for an installed application: the OAuth 2.0 authorization-code flow in the
// system browser (RFC 8252) with a proof key (RFC 7636, S256).
//
// Each attempt opens a listener on 127.0.0.1 at a free port for the browser's redirect, opens
// the authorization address through the browser opener, checks the returned `state`, exchanges
// the code at the token endpoint and gives back only the OpenID Connect ID token; the service
// checks that token. The listener is closed as soon as the redirect has arrived and, in any case,
// when the attempt ends, whatever its outcome. Nothing is kept between attempts (no access token,
// no refresh token, no session), and no address, code, verifier or token is ever logged.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>

// The sign-in parameters: client and endpoints are deployment settings (see fromBuild).
struct GoogleAuthConfig
{
    QString clientId;
    QString clientSecret;
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QStringList scopes{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email")};

    // The build's VELMORA_GOOGLE_* settings.
    static GoogleAuthConfig fromBuild();

    // The client id is set and both endpoints are HTTPS, or plain HTTP on this machine's
    // loopback address (the demo service); anything else would send the code and the client
    // secret in the clear.
    bool isUsable() const;
};

enum class GoogleSignInOutcome {
    Success,             // the ID token came back
    Cancelled,           // the caller cancelled, or the user refused at the provider (access_denied)
    TimedOut,            // no answer within the time limit (the browser left open or closed)
    StateMismatch,       // the redirect carried no `state` or another attempt's: not ours, ignored
    ProviderError,       // the provider answered the redirect with an error, or without a code
    NoIdToken,           // the token endpoint answered without an ID token
    TokenEndpointFailed, // the token endpoint failed: transport, error status, not a JSON object
    StartFailed,         // unusable settings, no loopback port, or the browser could not be opened
    AlreadyRunning,      // another attempt is open; that one goes on untouched
};

struct GoogleSignInResult
{
    GoogleSignInOutcome outcome = GoogleSignInOutcome::StartFailed;
    QString idToken; // only on Success
    // The provider's or token endpoint's `error` code (e.g. "invalid_grant"), when it sent one.
    QString errorCode;

    bool isSuccess() const { return outcome == GoogleSignInOutcome::Success; }
    // What the sign-in screen shows for this outcome; empty when it shows nothing (success, an
    // attempt the user gave up or that ran out of time, a second attempt while one is open).
    QString message() const;

    static QString noIdTokenMessage() { return QStringLiteral("دریافت توکن گوگل ناموفق بود"); }
    static QString failureMessage() { return QStringLiteral("ورود با گوگل ناموفق بود"); }
};

// The name of an outcome, for log lines and test output.
QString outcomeName(GoogleSignInOutcome outcome);

class GoogleSignInAttempt;

// The process-wide Google sign-in component. One attempt at a time; everything runs on the
// thread that calls signIn().
class GoogleSignIn
{
public:
    // Opens the address in the user's browser; false when it could not. Production passes the
    // desktop's URL handler; tests follow the address with an HTTP client.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    static constexpr std::chrono::seconds kTimeLimit{60};

    GoogleSignIn(GoogleAuthConfig config, BrowserOpener opener);
    ~GoogleSignIn(); // an open attempt ends as Cancelled
    GoogleSignIn(const GoogleSignIn &) = delete;
    GoogleSignIn &operator=(const GoogleSignIn &) = delete;

    // Runs one attempt: the browser shows the account chooser (prompt=select_account) and the
    // attempt ends at the first of: the redirect judged and the code exchanged, cancel(), the
    // time limit. Never throws.
    QCoro::Task<GoogleSignInResult> signIn();
    // Ends the open attempt, if any, as Cancelled (the sign-in screen closing).
    void cancel();
    bool isRunning() const;

    // Shortens the time limit, so tests need not wait a minute.
    void setTimeLimitForTesting(std::chrono::milliseconds limit) { m_timeLimit = limit; }

private:
    GoogleAuthConfig m_config;
    BrowserOpener m_opener;
    std::chrono::milliseconds m_timeLimit = kTimeLimit;
    QPointer<GoogleSignInAttempt> m_attempt; // the open or last attempt; it deletes itself after ending
};
