#include "platform/desktop_notice.h"

// Windows: a notification-area icon of a hidden message window carries the balloon, which
// Windows 10 and later show as a toast; the alert sound is the system's message beep, else a
// short console beep through PowerShell.

#include <windows.h>
#include <shellapi.h>

#include <QProcess>
#include <string>

namespace desktop_notice {
namespace {

HWND g_window = nullptr;
bool g_iconAdded = false;

NOTIFYICONDATAW iconData()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = g_window;
    data.uID = 1;
    return data;
}

void copyText(wchar_t *target, size_t capacity, const QString &text)
{
    const std::wstring w = text.left(int(capacity) - 1).toStdWString();
    wcsncpy_s(target, capacity, w.c_str(), _TRUNCATE);
}

} // namespace

bool setUp()
{
    if (g_iconAdded)
        return true;
    if (!g_window)
        g_window = CreateWindowExW(0, L"STATIC", L"Velmora", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!g_window)
        return false;
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!data.hIcon)
        data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    copyText(data.szTip, ARRAYSIZE(data.szTip), QStringLiteral("Velmora"));
    g_iconAdded = Shell_NotifyIconW(NIM_ADD, &data);
    return g_iconAdded;
}

bool show(const QString &id, const QString &title, const QString &body)
{
    Q_UNUSED(id) // one balloon at a time: a new one replaces the last
    if (!g_iconAdded)
        return false;
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    copyText(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), title);
    copyText(data.szInfo, ARRAYSIZE(data.szInfo), body);
    return Shell_NotifyIconW(NIM_MODIFY, &data);
}

bool playAlertSound()
{
    if (MessageBeep(MB_ICONASTERISK))
        return true;
    return QProcess::startDetached(QStringLiteral("powershell"),
                                   {QStringLiteral("-NoProfile"), QStringLiteral("-Command"), QStringLiteral("[console]::beep(880,120)")});
}

} // namespace desktop_notice
