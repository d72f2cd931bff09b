#include "platform/external_opener.h"

// Windows: the shell opens the address with the user's default browser.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace external_opener {

bool openWithSystem(const QUrl &webAddress)
{
    const std::wstring text = webAddress.toString(QUrl::FullyEncoded).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32; // the shell's way of saying it started something
}

} // namespace external_opener
