#pragma once

// The one facade over the two persistent stores: sign-in data in the protected storage (mirrored
// in an in-memory cache so it reads without waiting), settings in the ordinary preference store.
//
// When the protected storage refuses or fails (a locked keyring whose password prompt was
// cancelled, no Secret Service at all), the facade stops asking it for the rest of the run and
// keeps sign-in data in the preference file instead: the user sees one prompt at most. A key
// whose protected copy could not be replaced or deleted that way is listed as stale in the
// preference file; at the next start its protected copy is ignored and deleted (and a newer
// plain copy moved back into the protected storage when that works). So a sign-out that the
// keyring refused is never undone by the keyring's old copy.

#include "data/local/preference_store.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

class SharedPreferenceHelper
{
public:
    SharedPreferenceHelper(PreferenceStore *store, SecureStore *secure);

    // The protected keys, in the order migration, loading and clearing use.
    static const QStringList &protectedKeys();

    // Moves sign-in data into the protected storage once, then fills the cache. Throws
    // PreferenceTypeError when a protected key in the ordinary store holds a non-text value.
    QCoro::Task<> init();
    // Forgets every protected key; the getters give the empty text at once. A protected copy that
    // cannot be deleted (after one more try) is listed as stale, so it is never read again.
    QCoro::Task<> clearAuthData();

    // False once the protected storage has refused or failed in this run.
    bool protectedStorageInUse() const { return m_secureUsable; }
    // The ordinary key listing the protected keys whose protected copy is out of date.
    static QString staleKeysKey() { return QStringLiteral("stale_protected_keys"); }

    QString getApiKey() const { return getSecure(QStringLiteral("apiKey")); }
    QString getUsername() const { return getSecure(QStringLiteral("username")); }
    QString getEmail() const { return getSecure(QStringLiteral("email")); }
    QString getAvatar() const { return getSecure(QStringLiteral("avatar")); }
    QString getFirstName() const { return getSecure(QStringLiteral("first_name")); }
    QString getLastName() const { return getSecure(QStringLiteral("last_name")); }
    QString getNickname() const { return getSecure(QStringLiteral("nickname")); }
    QString getPhone() const { return getSecure(QStringLiteral("phone")); }
    QString getCity() const { return getSecure(QStringLiteral("city")); }
    QString getDescription() const { return getSecure(QStringLiteral("description")); }

    QCoro::Task<> setApiKey(QString v) { return setSecure(QStringLiteral("apiKey"), std::move(v)); }
    QCoro::Task<> setUsername(QString v) { return setSecure(QStringLiteral("username"), std::move(v)); }
    QCoro::Task<> setEmail(QString v) { return setSecure(QStringLiteral("email"), std::move(v)); }
    QCoro::Task<> setAvatar(QString v) { return setSecure(QStringLiteral("avatar"), std::move(v)); }
    QCoro::Task<> setFirstName(QString v) { return setSecure(QStringLiteral("first_name"), std::move(v)); }
    QCoro::Task<> setLastName(QString v) { return setSecure(QStringLiteral("last_name"), std::move(v)); }
    QCoro::Task<> setNickname(QString v) { return setSecure(QStringLiteral("nickname"), std::move(v)); }
    QCoro::Task<> setPhone(QString v) { return setSecure(QStringLiteral("phone"), std::move(v)); }
    QCoro::Task<> setCity(QString v) { return setSecure(QStringLiteral("city"), std::move(v)); }
    QCoro::Task<> setDescription(QString v) { return setSecure(QStringLiteral("description"), std::move(v)); }

    // Secret records of other components (for example the Google sign-in credential under "token").
    QString getSecureValue(const QString &key) const { return getSecure(key); }
    QCoro::Task<> setSecureValue(QString key, QString value) { return setSecure(std::move(key), std::move(value)); }

    QString getUrlData() const;
    void setUrlData(const QString &value);
    QString getDownloadDirectory() const;
    void setDownloadDirectory(const QString &value);
    int getMaxConcurrentDownloads() const;
    void setMaxConcurrentDownloads(int n);
    int getVideoSpeed() const { return intOr(QStringLiteral("videoSpeed"), 1); }
    void setVideoSpeed(int n) { m_store->setInt(QStringLiteral("videoSpeed"), n); }
    int getSubTextColor() const { return intOr(QStringLiteral("subtitleTextColor"), 0); }
    void setSubTextColor(int n) { m_store->setInt(QStringLiteral("subtitleTextColor"), n); }
    int getSubBgColor() const { return intOr(QStringLiteral("subtitleBgColor"), 2); }
    void setSubBgColor(int n) { m_store->setInt(QStringLiteral("subtitleBgColor"), n); }
    int getSubFont() const { return intOr(QStringLiteral("subtitleFont"), 1); }
    void setSubFont(int n) { m_store->setInt(QStringLiteral("subtitleFont"), n); }
    int getSubSize() const { return intOr(QStringLiteral("subtitleSize"), 30); }
    void setSubSize(int n) { m_store->setInt(QStringLiteral("subtitleSize"), n); }
    int getSubMargin() const { return intOr(QStringLiteral("subtitleMargin"), 69); }
    void setSubMargin(int n) { m_store->setInt(QStringLiteral("subtitleMargin"), n); }
    int getDefaultPlaybackQuality() const { return intOr(QStringLiteral("defaultPlaybackQuality"), 3); }
    void setDefaultPlaybackQuality(int n) { m_store->setInt(QStringLiteral("defaultPlaybackQuality"), n); }

    static int clampConcurrentDownloads(qint64 n);

private:
    QString getSecure(const QString &key) const { return m_cache.value(key); }
    QCoro::Task<> setSecure(QString key, QString value);
    QCoro::Task<> migrateAuthToSecureStorage();
    // Moves a non-empty plain copy of the key into the protected storage; false when it stays.
    QCoro::Task<bool> movePlainCopy(QString key);
    QCoro::Task<> settleStaleCopies();
    QCoro::Task<> loadSecureCache();
    // Each gives false (or no value) at once when the protected storage is no longer in use, and
    // puts it out of use at its first refusal or failure.
    QCoro::Task<bool> trySecureWrite(QString key, QString value);
    QCoro::Task<std::optional<QString>> trySecureRead(QString key);
    QCoro::Task<bool> trySecureDelete(QString key);
    void stopUsingSecureStore();
    QStringList staleKeys() const;
    void setStale(const QStringList &keys, bool stale);
    int intOr(const QString &key, int def) const;
    QString textOr(const QString &key) const;

    PreferenceStore *m_store;
    SecureStore *m_secure;
    QHash<QString, QString> m_cache;
    bool m_secureUsable = true;
    // Counts clearAuthData calls: a setter that was waiting on the protected storage while a
    // sign-out cleared everything leaves the stores as the sign-out left them.
    quint64 m_clears = 0;
};
