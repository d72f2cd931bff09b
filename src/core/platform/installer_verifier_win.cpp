#include "installer_verifier.h"

// Windows: the release key's detached Ed25519 signature (as on every system), and the installer's
// own Authenticode signature, checked by WinVerifyTrust with the whole certificate chain,
// revocation included; the signer certificate's name must be the publisher this build was
// configured with. Both must accept the file.

#include "config/app_config.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

namespace {

// The simple display name of the certificate that signed the file, read from the state that a
// successful WinVerifyTrust left behind.
QString signerName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    CRYPT_PROVIDER_CERT *cert = WTHelperGetProvCertFromChain(signer, 0);
    if (!cert || !cert->pCert)
        return {};
    const DWORD length = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring name(length, L'\0');
    CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    name.resize(length - 1);
    return QString::fromStdWString(name);
}

class WinTrustInstallerVerifier : public InstallerVerifier
{
public:
    explicit WinTrustInstallerVerifier(QString publisher)
        : m_publisher(std::move(publisher))
    {
    }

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
        const QString signer = status == ERROR_SUCCESS ? signerName(data.hWVTStateData) : QString();

        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

        if (status != ERROR_SUCCESS) {
            if (reason)
                *reason = QStringLiteral("WinVerifyTrust refused the installer (0x%1)").arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'));
            return false;
        }
        if (m_publisher.isEmpty() || signer.compare(m_publisher, Qt::CaseInsensitive) != 0) {
            if (reason)
                *reason = QStringLiteral("installer signed by \"%1\", not by \"%2\"").arg(signer, m_publisher);
            return false;
        }
        return true;
    }

private:
    QString m_publisher;
};

} // namespace

std::unique_ptr<InstallerVerifier> InstallerVerifier::createDefault()
{
    std::vector<std::unique_ptr<InstallerVerifier>> checks;
    checks.push_back(std::make_unique<Ed25519InstallerVerifier>(QString::fromLatin1(config::kUpdatePublicKey)));
    checks.push_back(std::make_unique<WinTrustInstallerVerifier>(QString::fromUtf8(config::kUpdatePublisher)));
    return std::make_unique<AllInstallerVerifiers>(std::move(checks));
}
