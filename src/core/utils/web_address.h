#pragma once

// The one rule for addresses that come from the service (the support chat, the update download,
// the payment page, media files, ...): they are opened or fetched only when they are web addresses,
// http or https with a host. Anything else - file:, qrc:, data:, javascript:, another program's
// scheme - is refused, so an answer of the service can never make the application read a local
// file or start another protocol handler.

#include <QString>
#include <QUrl>
#include <optional>

namespace web_address {

// The address in text (blanks around it ignored) when it is an http or https address with a
// host; nothing otherwise.
std::optional<QUrl> parse(const QString &text);

// True when url is an http or https address with a host.
bool isAllowed(const QUrl &url);

} // namespace web_address
