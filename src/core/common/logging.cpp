/*
 * Defines the logging categories and makes addresses fit for a log: redactUrl asks isSecretName
 * about each query parameter and masks the values of those it flags.
 */
#include "logging.h"

#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcNet, "velmora.net")
Q_LOGGING_CATEGORY(lcApi, "velmora.api")
Q_LOGGING_CATEGORY(lcStorage, "velmora.storage")
Q_LOGGING_CATEGORY(lcDownload, "velmora.download")
Q_LOGGING_CATEGORY(lcPlayer, "velmora.player")
Q_LOGGING_CATEGORY(lcAuth, "velmora.auth")
Q_LOGGING_CATEGORY(lcUi, "velmora.ui")

namespace logging {

// Matches by substring after lower-casing, so "accessToken" is caught by "token", and "author" is
// caught by "auth" as well.
bool isSecretName(QStringView name)
{
    static const char *const kWords[] = {"key", "token", "pass", "code", "secret", "otp",
                                         "auth", "pin", "verifier", "session", "sid", "id_token"};
    const QString lower = name.toString().toLower();
    for (const char *w : kWords) {
        if (lower.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

QString redactUrl(const QUrl &url)
{
    QUrl copy = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (copy.hasQuery()) {
        QUrlQuery query(copy);
        // Names and values stay percent-encoded on the way out and back in, so "q=a%26b&token=x"
        // becomes "q=a%26b&token=***" and the escaped "&" does not split the value.
        auto items = query.queryItems(QUrl::FullyEncoded);
        for (auto &item : items) {
            if (isSecretName(item.first))
                item.second = QStringLiteral("***");
        }
        query.setQueryItems(items);
        copy.setQuery(query);
    }
    return copy.toString(QUrl::FullyEncoded);
}

} // namespace logging
