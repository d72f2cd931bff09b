#include "utils/web_address.h"

namespace web_address {

bool isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

std::optional<QUrl> parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Tolerant, as browsers are: the service's addresses may carry unencoded query characters.
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!isAllowed(url))
        return std::nullopt;
    return url;
}

} // namespace web_address
