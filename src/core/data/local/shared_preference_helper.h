#pragma once

// The one facade over the two persistent stores: sign-in data in the protected storage (mirrored
// in an in-memory cache so it reads without waiting), settings in the ordinary preference store.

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
    // Forgets every protected key; the getters give the empty text at once.
    QCoro::Task<> clearAuthData();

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
    QCoro::Task<> loadSecureCache();
    QCoro::Task<bool> trySecureWrite(QString key, QString value);
    QCoro::Task<std::optional<QString>> trySecureRead(QString key);
    QCoro::Task<> trySecureDelete(QString key);
    int intOr(const QString &key, int def) const;
    QString textOr(const QString &key) const;

    PreferenceStore *m_store;
    SecureStore *m_secure;
    QHash<QString, QString> m_cache;
};
