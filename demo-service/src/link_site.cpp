#include "link_site.h"

#include "crypto.h"
#include "demo_service.h"
#include "socket_channel.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

// Wraps content in the common page layout. The title is escaped here, but the body goes in as
// markup, so callers must escape each outside value they put into it. Both are filled in by one
// arg() call, so a "%2" inside the title is not replaced.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:Vazirmatn,Tahoma,sans-serif;background:#10131a;color:#eef;display:flex;"
                          "justify-content:center;padding-top:8vh}main{background:#1b2030;border-radius:16px;padding:32px;min-width:360px}"
                          "button,a.button{display:inline-block;margin:8px 4px;padding:10px 22px;border-radius:10px;border:0;"
                          "font-size:16px;cursor:pointer;text-decoration:none}.pay{background:#2fbf71;color:#fff}"
                          ".cancel{background:#3a4157;color:#fff}td{padding:4px 12px}</style></head><body><main>%2</main></body></html>")
        .arg(title.toHtmlEscaped(), body);
}

QByteArray jwtPart(const QJsonObject &o)
{
    return crypto::base64Url(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool isLoopbackRedirect(const QUrl &url)
{
    const QString host = url.host();
    return url.scheme() == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

} // namespace

// Builds a signed token of the form header.payload.signature from the grant, valid for one hour,
// and records its full text in the service. Verification needs both the signature and that record.
QString issueGoogleIdToken(Service &service, const GoogleGrant &grant)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray header = jwtPart(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")},
                                                  {QStringLiteral("kid"), QStringLiteral("velmora-demo")}});
    // The subject is derived from the address, so the same account keeps its id over repeated
    // sign-ins without being stored. The hash works on the exact text: another letter case of the
    // address gives another subject.
    const QString sub = QString::fromLatin1(QCryptographicHash::hash(grant.email.toUtf8(), QCryptographicHash::Sha256).toHex().left(21));
    const QByteArray payload = jwtPart(QJsonObject{
        {QStringLiteral("iss"), service.linkBase()},
        {QStringLiteral("aud"), grant.clientId},
        {QStringLiteral("azp"), grant.clientId},
        {QStringLiteral("sub"), sub},
        {QStringLiteral("email"), grant.email},
        {QStringLiteral("email_verified"), true},
        {QStringLiteral("name"), grant.name},
        {QStringLiteral("given_name"), grant.name.section(QLatin1Char(' '), 0, 0)},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + 3600},
    });
    // The signature covers the encoded text, not the JSON. The verifier must therefore hash the
    // two parts as received; encoding the claims anew could order or space them differently.
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature = crypto::base64Url(
        QMessageAuthenticationCode::hash(signingInput, service.googleSigningSecret, QCryptographicHash::Sha256));
    const QString token = QString::fromLatin1(signingInput + '.' + signature);
    service.googleIdTokens.insert(token);
    return token;
}

// Accepts a token only if this service issued it, its signature matches, it has not expired and it
// is meant for the expected client. `claims` is untouched while the first checks fail but is
// already filled when expiry or audience fails, so callers must go by the return value.
bool verifyGoogleIdToken(const Service &service, const QString &token, QJsonObject &claims)
{
    if (!service.googleIdTokens.contains(token))
        return false;
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return false;
    const QByteArray expected = crypto::base64Url(
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], service.googleSigningSecret, QCryptographicHash::Sha256));
    if (expected != parts[2])
        return false;
    claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    // A missing "exp" reads as 0 and counts as expired. With "exp" at 4600 the token is good up to
    // second 4599 and refused at 4600.
    return claims.value(QStringLiteral("exp")).toInteger() > QDateTime::currentSecsSinceEpoch()
        && claims.value(QStringLiteral("aud")).toString() == QLatin1String(VELMORA_GOOGLE_CLIENT_ID);
}

LinkSite::LinkSite(Service &service)
    : m_service(service)
{
}

// Packs the API base, the certificate pin and the socket base, separated by semicolons, then
// encrypts them and encodes the result as Base64. The order and the "sha256/" prefix are part of
// the format a reader has to split. It is built anew for each request, so it follows the current
// values of the service.
QByteArray LinkSite::addressText() const
{
    const QString plain = QStringLiteral("%1;sha256/%2;%3").arg(m_service.apiBase(), m_service.pin, m_service.socketBase());
    return crypto::aes256CbcEncrypt(plain.toUtf8(), QByteArrayLiteral(VELMORA_ADDRESS_KEY), QByteArrayLiteral(VELMORA_ADDRESS_IV)).toBase64();
}

// Routes by path, and the first match wins. Empty segments are skipped, so /pay/abc/ and /pay/abc
// are the same payment. parts.value(0) is used instead of parts[0] because "/" leaves the list
// empty. A path whose method does not fit falls through to the 404 at the end.
HttpResponse LinkSite::handle(HttpRequest &request)
{
    const QString path = request.path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path == QLatin1String("/") && (request.method == "GET" || request.method == "HEAD"))
        return HttpResponse::text(addressText());
    // Serves the same address text as a download. Both query items must match, otherwise the
    // answer is a 404 and not the text.
    if (path == QLatin1String("/uc") && (request.method == "GET" || request.method == "HEAD")) {
        if (request.query.queryItemValue(QStringLiteral("export")) != QLatin1String("download")
            || request.query.queryItemValue(QStringLiteral("id")) != QLatin1String(VELMORA_LINK_FILE_ID))
            return HttpResponse::notFound();
        HttpResponse r = HttpResponse::text(addressText());
        r.setHeader("Content-Disposition", "attachment; filename=\"velmora-address.txt\"");
        return r;
    }
    if (path == QLatin1String("/oauth/authorize"))
        return authorize(request);
    if (path == QLatin1String("/oauth/token") && request.method == "POST")
        return token(request);
    // The size check is what allows payment() to read parts[1]; a bare /pay ends as a 404.
    if (parts.value(0) == QLatin1String("pay") && parts.size() >= 2)
        return payment(request, parts);
    if (parts.value(0) == QLatin1String("control"))
        return control(request);
    if (parts.value(0) == QLatin1String("tv") && parts.size() == 2)
        return HttpResponse::html(page(QStringLiteral("ورود تلویزیون"),
                                       QStringLiteral("<h2>ورود با کد</h2><p>کد <b dir=\"ltr\">%1</b> را در بخش «ورود تلویزیون» پروفایل ولمورا وارد کنید.</p>")
                                           .arg(parts[1].toHtmlEscaped())));
    if ((parts.value(0) == QLatin1String("title") || parts.value(0) == QLatin1String("genre") || parts.value(0) == QLatin1String("country"))
        && parts.size() == 2)
        return HttpResponse::html(page(QStringLiteral("ولمورا"), QStringLiteral("<h2>ولمورا</h2><p>برای تماشا از اپلیکیشن ولمورا استفاده کنید.</p>")));
    return HttpResponse::notFound();
}

// Plays the consent step without asking anyone: once the client, the return address and the
// response type pass, it stores a grant and redirects at once with a fresh code. A failed check is
// answered with a 400 page and is not reported to the return address.
HttpResponse LinkSite::authorize(HttpRequest &request)
{
    const QUrlQuery &q = request.query;
    const QString clientId = q.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    const QUrl redirect(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    if (clientId != QLatin1String(VELMORA_GOOGLE_CLIENT_ID))
        return HttpResponse::html(page(QStringLiteral("خطا"), QStringLiteral("<h2>invalid_client</h2><p>شناسه برنامه معتبر نیست.</p>")), 400);
    if (!isLoopbackRedirect(redirect))
        return HttpResponse::html(page(QStringLiteral("خطا"), QStringLiteral("<h2>redirect_uri_mismatch</h2><p>آدرس بازگشت باید روی همین رایانه باشد.</p>")), 400);
    if (q.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code"))
        return HttpResponse::html(page(QStringLiteral("خطا"), QStringLiteral("<h2>unsupported_response_type</h2>")), 400);
    GoogleGrant grant;
    grant.clientId = clientId;
    grant.redirectUri = redirect.toString();
    grant.challenge = q.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
    grant.challengeMethod = q.queryItemValue(QStringLiteral("code_challenge_method"));
    grant.email = q.queryItemValue(QStringLiteral("login_hint"), QUrl::FullyDecoded);
    // A login hint picks the account only if it looks like an address; a missing hint or one like
    // "ali" falls back to the account set through the control interface.
    if (!grant.email.contains(QLatin1Char('@')))
        grant.email = m_service.googleEmail;
    grant.name = QStringLiteral("Demo Viewer");
    grant.expires = QDateTime::currentDateTimeUtc().addSecs(300);
    // The code is the key under which token() finds the grant, for 300 seconds. It contains a
    // slash, one reason why it is percent-encoded before it goes into the return address.
    const QString code = QStringLiteral("4/") + QString::fromLatin1(crypto::randomToken(24));
    m_service.googleCodes.insert(code, grant);

    QUrl target = redirect;
    // Starts from the query the return address already has, so the client's own parameters survive
    // next to the added ones.
    QUrlQuery back(redirect);
    back.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    // The state is returned only if the client sent one. It is decoded and then encoded again, so
    // "a+b" goes back as a%2Bb: a plain plus could be read as a space, and encoding the raw text
    // would give a%252Bb.
    if (q.hasQueryItem(QStringLiteral("state")))
        back.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded))));
    back.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid%20email%20profile"));
    target.setQuery(back);
    const QString location = target.toString(QUrl::FullyEncoded);
    return HttpResponse::redirect(location,
                                  page(QStringLiteral("ورود با گوگل"),
                                       QStringLiteral("<h2>ورود با حساب %1 تایید شد</h2><p>در حال بازگشت به ولمورا…</p><a href=\"%2\">ادامه</a>")
                                           .arg(grant.email.toHtmlEscaped(), location.toHtmlEscaped())));
}

// Exchanges a code for tokens. The grant type and the client are checked before the code is looked
// up, so a request with wrong client data does not use up the code. After the lookup the code is
// spent, even if the redirect address or the verifier then turns out wrong, and the client has to
// start again at authorize().
HttpResponse LinkSite::token(HttpRequest &request)
{
    auto error = [](const QString &code, const QString &description) {
        return HttpResponse::json(QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("error_description"), description}}, 400);
    };
    if (request.value(QStringLiteral("grant_type")) != QLatin1String("authorization_code"))
        return error(QStringLiteral("unsupported_grant_type"), QStringLiteral("Only authorization_code is supported."));
    if (request.value(QStringLiteral("client_id")) != QLatin1String(VELMORA_GOOGLE_CLIENT_ID)
        || request.value(QStringLiteral("client_secret")) != QLatin1String(VELMORA_GOOGLE_CLIENT_SECRET))
        return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_client")},
                                              {QStringLiteral("error_description"), QStringLiteral("The OAuth client was not found.")}},
                                  401);
    const QString code = request.value(QStringLiteral("code"));
    // An unknown code and an expired one get the same answer, so the client cannot tell them
    // apart.
    const auto it = m_service.googleCodes.constFind(code);
    if (it == m_service.googleCodes.cend() || it->expires < QDateTime::currentDateTimeUtc())
        return error(QStringLiteral("invalid_grant"), QStringLiteral("Malformed auth code."));
    // Copied before the removal, because removing the entry invalidates the iterator.
    const GoogleGrant grant = *it;
    m_service.googleCodes.remove(code); // a code is exchanged once
    if (request.value(QStringLiteral("redirect_uri")) != grant.redirectUri)
        return error(QStringLiteral("redirect_uri_mismatch"), QStringLiteral("Bad Request"));
    // The proof is demanded only when authorize() recorded a challenge. With S256 the verifier is
    // hashed and Base64url-encoded before the comparison; under any other method name the verifier
    // itself must equal the challenge. An empty verifier fails in both cases.
    if (!grant.challenge.isEmpty()) {
        const QString verifier = request.value(QStringLiteral("code_verifier"));
        QString derived = verifier;
        if (grant.challengeMethod.compare(QLatin1String("S256"), Qt::CaseInsensitive) == 0)
            derived = QString::fromLatin1(crypto::base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
        if (verifier.isEmpty() || derived != grant.challenge)
            return error(QStringLiteral("invalid_grant"), QStringLiteral("Invalid code verifier."));
    }
    // Only the ID token is recorded by the service, inside issueGoogleIdToken; the access token is
    // random text that is not stored here.
    return HttpResponse::json(QJsonObject{
        {QStringLiteral("access_token"), QStringLiteral("ya29.") + QString::fromLatin1(crypto::randomToken(32))},
        {QStringLiteral("expires_in"), 3599},
        {QStringLiteral("scope"), QStringLiteral("openid https://www.googleapis.com/auth/userinfo.email https://www.googleapis.com/auth/userinfo.profile")},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        {QStringLiteral("id_token"), issueGoogleIdToken(m_service, grant)},
    });
}

// Handles the pages of one payment, found by the token in the path. Without a further segment it
// shows the invoice, while "pay" and "cancel" settle it and send the browser to an app link. Only
// a pending payment changes state, so paid and cancelled are both final here.
HttpResponse LinkSite::payment(HttpRequest &request, const QStringList &parts)
{
    QSqlDatabase db = m_service.catalogue.db();
    const QString token = parts[1];
    QSqlQuery q(db);
    // The two joins differ on purpose: a payment whose gateway is gone is still found, with an
    // empty gateway name, while one whose plan is gone is reported as not found.
    q.prepare(QStringLiteral("SELECT p.user_id, p.plan_id, p.amount, p.status, pl.name, pl.days, g.name FROM payments p JOIN plans pl ON pl.id=p.plan_id"
                             " LEFT JOIN gateways g ON g.slug=p.gateway WHERE p.token=?"));
    q.addBindValue(token);
    if (!q.exec() || !q.next())
        return HttpResponse::html(page(QStringLiteral("پرداخت"), QStringLiteral("<h2>تراکنش پیدا نشد</h2>")), 404);
    const int userId = q.value(0).toInt();
    const int amount = q.value(2).toInt();
    const QString status = q.value(3).toString();
    const QString planName = q.value(4).toString();
    const int days = q.value(5).toInt();
    const QString gatewayName = q.value(6).toString();
    const QString action = parts.value(2);
    const QString verifyLink = QStringLiteral("velmora://payment.verify?token=%1&status=success").arg(token);
    const QString cancelLink = QStringLiteral("velmora://payment/cancel?token=%1").arg(token);

    if (action.isEmpty()) {
        QString price = QString::number(amount);
        // Inserts thousands separators from the right: 1250000 becomes 1250,000 and then
        // 1,250,000. The test i > 0 keeps a comma from landing in front of 100,000.
        for (qsizetype i = price.size() - 3; i > 0; i -= 3)
            price.insert(i, QLatin1Char(','));
        // True for cancelled payments as well as paid ones; either way the buttons are left out.
        const bool done = status != QLatin1String("pending");
        return HttpResponse::html(page(
            gatewayName,
            QStringLiteral("<h2>%1</h2><table><tr><td>پلن</td><td>%2</td></tr><tr><td>مبلغ</td><td>%3 تومان</td></tr></table>%4")
                .arg(gatewayName.toHtmlEscaped(), planName.toHtmlEscaped(), price,
                     done ? QStringLiteral("<p>این تراکنش قبلا انجام شده است.</p>")
                          : QStringLiteral("<form method=\"post\" action=\"/pay/%1/pay\" style=\"display:inline\"><button id=\"pay\" class=\"pay\">پرداخت</button></form>"
                                           "<form method=\"post\" action=\"/pay/%1/cancel\" style=\"display:inline\"><button id=\"cancel\" class=\"cancel\">انصراف</button></form>")
                                .arg(token))));
    }
    if (action == QLatin1String("pay")) {
        if (status == QLatin1String("pending")) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            QSqlQuery u(db);
            u.prepare(QStringLiteral("SELECT vip_start, vip_until FROM users WHERE id=?"));
            u.addBindValue(userId);
            u.exec();
            u.next();
            // A running subscription is extended from its end and keeps its start; a lapsed or new
            // one starts now. With 30 days bought on day 100, an end on day 110 moves to day 140,
            // while an end on day 90 gives day 130.
            const bool active = u.value(1).toLongLong() > now;
            const qint64 start = active ? u.value(0).toLongLong() : now;
            const qint64 until = (active ? u.value(1).toLongLong() : now) + qint64(days) * 86400;
            sqlExec(db, QStringLiteral("UPDATE users SET vip_start=?, vip_until=? WHERE id=?"), {start, until, userId});
            // Leaving the pending state is what keeps a repeated request from adding the days
            // again. Such a repeat skips this block and gets the same success redirect.
            sqlExec(db, QStringLiteral("UPDATE payments SET status='paid' WHERE token=?"), {token});
            m_service.log(QStringLiteral("Payment of %1 toman for plan \"%2\" completed").arg(amount).arg(planName));
        } else if (status != QLatin1String("paid")) {
            return HttpResponse::html(page(QStringLiteral("پرداخت"), QStringLiteral("<h2>این تراکنش لغو شده است</h2>")), 409);
        }
        return HttpResponse::redirect(verifyLink, page(QStringLiteral("پرداخت موفق"),
                                                       QStringLiteral("<h2>پرداخت با موفقیت انجام شد</h2><a class=\"button pay\" href=\"%1\">بازگشت به ولمورا</a>")
                                                           .arg(verifyLink.toHtmlEscaped())));
    }
    if (action == QLatin1String("cancel")) {
        // A payment that is already paid keeps its status and its days, although the browser is
        // still sent to the cancel link.
        if (status == QLatin1String("pending"))
            sqlExec(db, QStringLiteral("UPDATE payments SET status='cancelled' WHERE token=?"), {token});
        return HttpResponse::redirect(cancelLink, page(QStringLiteral("انصراف از پرداخت"),
                                                       QStringLiteral("<h2>پرداخت لغو شد</h2><a class=\"button cancel\" href=\"%1\">بازگشت به ولمورا</a>")
                                                           .arg(cancelLink.toHtmlEscaped())));
    }
    return HttpResponse::notFound();
}

// Lets tests on the same machine read and change the running service. The peer check comes before
// everything else because the branches below hand out login codes and switch faults. Most changes
// answer with the resulting state, so a caller sees the effect without a second request.
HttpResponse LinkSite::control(HttpRequest &request)
{
    if (!request.peer.isLoopback())
        return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("loopback only")}}, 403);
    // The rest of the path is the command and may contain a slash, as in "socket/confirm". For a
    // bare /control it is empty and ends in the 404 below.
    const QString what = request.path.mid(QStringLiteral("/control/").size());
    // A lambda, so the values are read when it is called: a branch that changes a field first
    // reports the new value. The socket pointer may be null, which counts as zero clients.
    auto stateJson = [this] {
        return QJsonObject{{QStringLiteral("link"), m_service.linkPort}, {QStringLiteral("api"), m_service.apiPort},
                           {QStringLiteral("socket"), m_service.socketPort}, {QStringLiteral("media"), m_service.mediaPort},
                           {QStringLiteral("pin"), m_service.pin}, {QStringLiteral("faults"), m_service.faults.describe()},
                           {QStringLiteral("bandwidth"), m_service.bandwidth}, {QStringLiteral("announceUpdate"), m_service.announceUpdate},
                           {QStringLiteral("requireUpdate"), m_service.requireUpdate},
                           {QStringLiteral("home"), m_service.homeVariant},
                           {QStringLiteral("abandoned"), int(m_service.abandoned.size())},
                           {QStringLiteral("socketClients"), m_service.socket ? m_service.socket->connectedClients() : 0},
                           {QStringLiteral("googleEmail"), m_service.googleEmail}};
    };
    if (what == QLatin1String("state"))
        return HttpResponse::json(stateJson());
    // With a phone number, the code held for that number is returned; without one, the code sent
    // last to any number. Either case gives a 404 when there is nothing to return.
    if (what == QLatin1String("otp")) {
        const QString phone = request.value(QStringLiteral("phone"));
        if (!phone.isEmpty()) {
            const auto it = m_service.otps.constFind(phone);
            if (it == m_service.otps.cend())
                return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no code for this phone")}}, 404);
            return HttpResponse::json(QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("code"), it->code}});
        }
        if (m_service.lastOtpCode.isEmpty())
            return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no code sent yet")}}, 404);
        return HttpResponse::json(QJsonObject{{QStringLiteral("phone"), m_service.lastOtpPhone}, {QStringLiteral("code"), m_service.lastOtpCode}});
    }
    // DELETE and POST change the switches and then fall through to the listing that a plain GET
    // gets, so the answer shows the rules now in force. DELETE without a path clears them all.
    if (what == QLatin1String("faults")) {
        if (request.method == "DELETE") {
            const QString path = request.value(QStringLiteral("path"));
            if (path.isEmpty())
                m_service.faults.clear();
            else
                m_service.faults.remove(path);
        } else if (request.method == "POST") {
            // Rules may come as a JSON array, as a single field or as repeated query items, and
            // all sources are combined.
            QStringList rules;
            if (request.json.value(QStringLiteral("rules")).isArray())
                for (const auto &v : request.json.value(QStringLiteral("rules")).toArray())
                    rules << v.toString();
            if (request.has(QStringLiteral("rule")))
                rules << request.value(QStringLiteral("rule"));
            // value() falls back to the query, so one of the query items may already be in the
            // list. For ?rule=a&rule=b the check keeps that one from being added twice.
            for (const auto &item : request.query.allQueryItemValues(QStringLiteral("rule"), QUrl::FullyDecoded))
                if (!rules.contains(item))
                    rules << item;
            // Rules take effect one by one. If the third of four is refused, the first two stay
            // active and the fourth is not tried.
            for (const QString &rule : rules) {
                QString error;
                if (!m_service.faults.add(rule, error))
                    return HttpResponse::json(QJsonObject{{QStringLiteral("error"), error}}, 400);
            }
        }
        return HttpResponse::json(QJsonObject{{QStringLiteral("faults"), m_service.faults.describe()}});
    }
    if (what == QLatin1String("update") && request.method == "POST") {
        // An absent field leaves the setting alone, while a present one sets it: "1", "true" and
        // "on" in any letter case switch it on, and everything else, even "yes", switches it off.
        auto flag = [&](const QString &key, bool current) {
            if (!request.has(key))
                return current;
            const QString v = request.value(key).toLower();
            return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on");
        };
        m_service.announceUpdate = flag(QStringLiteral("announce"), m_service.announceUpdate);
        m_service.requireUpdate = flag(QStringLiteral("required"), m_service.requireUpdate);
        // A required update is always announced too. Sending announce=0 while "required" is on
        // therefore has no effect.
        if (m_service.requireUpdate)
            m_service.announceUpdate = true;
        return HttpResponse::json(stateJson());
    }
    if (what == QLatin1String("home") && request.method == "POST") {
        const QString variant = request.value(QStringLiteral("variant"));
        if (!homeVariants().contains(variant))
            return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("variant expected: ") + homeVariants().join(QStringLiteral(", "))}}, 400);
        m_service.homeVariant = variant;
        return HttpResponse::json(stateJson());
    }
    // DELETE empties the list before it is returned, so its answer shows an empty array; read the
    // entries first if they are needed.
    if (what == QLatin1String("abandoned")) {
        if (request.method == "DELETE")
            m_service.abandoned = QJsonArray();
        return HttpResponse::json(QJsonObject{{QStringLiteral("abandoned"), m_service.abandoned}});
    }
    if (what == QLatin1String("bandwidth") && request.method == "POST") {
        // A missing field, text that is not a number and a negative value all become 0.
        m_service.bandwidth = qMax<qint64>(0, request.value(QStringLiteral("bytes")).toLongLong());
        return HttpResponse::json(stateJson());
    }
    if (what == QLatin1String("google") && request.method == "POST") {
        const QString email = request.value(QStringLiteral("email")).trimmed();
        if (!email.contains(QLatin1Char('@')))
            return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("email expected")}}, 400);
        m_service.googleEmail = email;
        return HttpResponse::json(stateJson());
    }
    if (what == QLatin1String("socket/confirm") && request.method == "POST") {
        // Confirms a QR login code for an account as a signed-in device of it would, without that
        // device's own limit check: the code's client then gets its one-time token.
        const QString code = request.value(QStringLiteral("code")).trimmed().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        QSqlQuery q(m_service.catalogue.db());
        q.prepare(QStringLiteral("SELECT id FROM users WHERE username=?"));
        q.addBindValue(request.value(QStringLiteral("username")).trimmed());
        // Stays invalid both when the query fails and when no account has that name, so one test
        // covers the two.
        const QVariant userId = q.exec() && q.next() ? q.value(0) : QVariant();
        if (!userId.isValid())
            return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown account")}}, 404);
        // The code was cut to its last path segment above, so a scanned link ending in /tv/ab12
        // works like the bare code, and both are looked up as AB12. Without a socket server or a
        // code the answer is still a 200, with "confirmed" false.
        const bool confirmed = m_service.socket && !code.isEmpty() && m_service.socket->confirm(code.toUpper(), userId.toInt());
        return HttpResponse::json(QJsonObject{{QStringLiteral("confirmed"), confirmed}});
    }
    if (what == QLatin1String("socket/new-token") && request.method == "POST")
        return HttpResponse::json(QJsonObject{{QStringLiteral("notified"), m_service.socket ? m_service.socket->requestNewTokens() : 0}});
    // Also reached by a known command with the wrong method, such as GET on "update".
    return HttpResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown control endpoint")}}, 404);
}
