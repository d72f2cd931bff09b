#include "platform/external_opener.h"

// Linux: xdg-open picks the desktop's default application for the address.

#include <QProcess>

namespace external_opener {

bool openWithSystem(const QUrl &webAddress)
{
    // Fully encoded, the address is one argument that cannot be read as an option.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {webAddress.toString(QUrl::FullyEncoded)});
}

} // namespace external_opener
