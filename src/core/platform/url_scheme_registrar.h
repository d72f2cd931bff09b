#pragma once

// Registers the application's URL scheme "velmora" for the current user, so that the system
// hands links of the scheme to the executable that ran last. One implementation per system.

#include <QString>
#include <memory>

class UrlSchemeRegistrar
{
public:
    virtual ~UrlSchemeRegistrar() = default;

    // Writes (or rewrites) the registration so that links start `executablePath` with the link
    // as its argument. False when something could not be written; lastError() then says what.
    virtual bool registerScheme(const QString &executablePath) = 0;
    QString lastError() const { return m_lastError; }

    // The implementation for the system this build runs on.
    static std::unique_ptr<UrlSchemeRegistrar> createForPlatform();

protected:
    QString m_lastError;
};

#if !defined(Q_OS_WIN) && !defined(_WIN32)
// Linux and other freedesktop systems: a desktop entry under the user's data folder
// ("applications/velmora.desktop") and the x-scheme-handler association in the user's
// mimeapps.list. Both files are written directly; other entries of mimeapps.list are kept.
class DesktopEntryUrlSchemeRegistrar : public UrlSchemeRegistrar
{
public:
    // Empty folders mean the XDG defaults ($XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME or ~/.config).
    explicit DesktopEntryUrlSchemeRegistrar(QString dataHome = QString(), QString configHome = QString());

    bool registerScheme(const QString &executablePath) override;

    QString desktopEntryPath() const;
    QString mimeAppsPath() const;

    // The Exec line's program part: the path quoted and escaped for a desktop entry.
    static QString quotedExecPath(const QString &executablePath);
    // mimeapps.list text with the scheme associated with our desktop entry, every other line kept.
    static QString withSchemeAssociation(const QString &mimeAppsText);

private:
    QString m_dataHome;
    QString m_configHome;
};
#endif
