/*
 * Parses the given text as a web address and passes the parsed URL, not the text itself, to
 * openWithSystem.
 */
#include "platform/external_opener.h"

#include "common/logging.h"
#include "utils/web_address.h"

namespace external_opener {

bool openWebAddress(const QString &address)
{
    const auto url = web_address::parse(address);
    if (!url) {
        qCWarning(lcUi) << "Refused to open an address that is not a web address";
        return false;
    }
    return openWithSystem(*url);
}

} // namespace external_opener
