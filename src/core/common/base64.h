#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace base64 {

// Standard Base64 read strictly: whole groups of four, the standard alphabet only, and "=" only
// as final padding (at most two). nullopt for anything else.
std::optional<QByteArray> decodeStrict(const QString &text);

} // namespace base64
