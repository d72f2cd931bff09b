#include "installer_verifier.h"

// Windows: the installer's own Authenticode signature, checked by WinVerifyTrust with the whole
// certificate chain, revocation included.

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#pragma comment(lib, "wintrust")

namespace {

class WinTrustInstallerVerifier : public InstallerVerifier
{
public:
    bool verify(const QString &path, QString *reason) const override
    {
        const std::wstring file = path.toStdWString();
        WINTRUST_FILE_INFO fileInfo{};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = file.c_str();

        WINTRUST_DATA data{};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;

        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

        if (status != ERROR_SUCCESS && reason)
            *reason = QStringLiteral("WinVerifyTrust refused the installer (0x%1)").arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'));
        return status == ERROR_SUCCESS;
    }
};

} // namespace

std::unique_ptr<InstallerVerifier> InstallerVerifier::createDefault()
{
    return std::make_unique<WinTrustInstallerVerifier>();
}
