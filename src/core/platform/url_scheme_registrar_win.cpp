/*
 * Registers the scheme in the current user's part of the registry, below Software\Classes\velmora.
 * registerScheme builds the command line and makes three setString calls, each opening and closing
 * its own key. They are joined by &&, so the first failure skips the rest and leaves its message
 * in m_lastError, while values already written stay.
 */
#include "platform/url_scheme_registrar.h"

#include <QDir>

#include <windows.h>

namespace {

// Writes a string value (an empty name is the key's default value) under HKEY_CURRENT_USER,
// creating the key when missing.
bool setString(const QString &subKey, const QString &name, const QString &data, QString *error)
{
    HKEY key = nullptr;
    const std::wstring keyPath = subKey.toStdWString();
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        *error = QStringLiteral("RegCreateKeyExW %1 failed: %2").arg(subKey).arg(status);
        return false;
    }
    const std::wstring valueName = name.toStdWString();
    const std::wstring value = data.toStdWString();
    // The size is in bytes and includes the terminating null: the 20 characters of "URL:Velmora
    // Protocol" give 21 * 2 = 42.
    status = RegSetValueExW(key, valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE *>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    // Closed before the status is checked, so the failure path releases the key too.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        *error = QStringLiteral("RegSetValueExW %1 failed: %2").arg(subKey).arg(status);
        return false;
    }
    return true;
}

class RegistryUrlSchemeRegistrar : public UrlSchemeRegistrar
{
public:
    bool registerScheme(const QString &executablePath) override
    {
        m_lastError.clear();
        const QString base = QStringLiteral("Software\\Classes\\velmora");
        // The quotes keep a path with spaces in one piece. The shell puts the link in place of %1,
        // which is quoted as well so that it arrives as one argument.
        const QString command = QLatin1Char('"') + QDir::toNativeSeparators(executablePath)
            + QStringLiteral("\" \"%1\"");
        return setString(base, QStringLiteral("URL Protocol"), QString(), &m_lastError)
            && setString(base, QString(), QStringLiteral("URL:Velmora Protocol"), &m_lastError)
            && setString(base + QStringLiteral("\\shell\\open\\command"), QString(), command, &m_lastError);
    }
};

} // namespace

std::unique_ptr<UrlSchemeRegistrar> UrlSchemeRegistrar::createForPlatform()
{
    return std::make_unique<RegistryUrlSchemeRegistrar>();
}
