#pragma once

// Opens an address in the system's default external application (the browser, a messenger's
// web page). Only web addresses are ever handed over (utils/web_address.h): this is the one way
// the application opens an address that came from the service.

#include <QString>
#include <QUrl>

namespace external_opener {

// Opens address when it is an http or https address. False when it was refused or the system
// could not start its opener.
bool openWebAddress(const QString &address);

// This system's part, given only checked web addresses (external_opener_linux.cpp, _win.cpp).
bool openWithSystem(const QUrl &webAddress);

} // namespace external_opener
