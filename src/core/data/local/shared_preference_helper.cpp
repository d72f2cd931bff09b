#include "shared_preference_helper.h"

#include "common/logging.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {
const QString kMigratedFlag = QStringLiteral("auth_migrated_to_secure_v1");
}

SharedPreferenceHelper::SharedPreferenceHelper(PreferenceStore *store, SecureStore *secure)
    : m_store(store), m_secure(secure)
{
}

const QStringList &SharedPreferenceHelper::protectedKeys()
{
    static const QStringList keys{
        QStringLiteral("apiKey"), QStringLiteral("username"), QStringLiteral("email"),
        QStringLiteral("avatar"), QStringLiteral("first_name"), QStringLiteral("last_name"),
        QStringLiteral("nickname"), QStringLiteral("phone"), QStringLiteral("city"),
        QStringLiteral("description"),
    };
    return keys;
}

QCoro::Task<> SharedPreferenceHelper::init()
{
    co_await migrateAuthToSecureStorage();
    co_await loadSecureCache();
}

QCoro::Task<bool> SharedPreferenceHelper::trySecureWrite(QString key, QString value)
{
    co_return co_await m_secure->write(std::move(key), std::move(value));
}

QCoro::Task<std::optional<QString>> SharedPreferenceHelper::trySecureRead(QString key)
{
    const auto result = co_await m_secure->read(std::move(key));
    co_return result.value;
}

QCoro::Task<> SharedPreferenceHelper::trySecureDelete(QString key)
{
    co_await m_secure->remove(std::move(key));
}

QCoro::Task<> SharedPreferenceHelper::setSecure(QString key, QString value)
{
    m_cache.insert(key, value);
    if (!value.isEmpty()) {
        const bool stored = co_await trySecureWrite(key, value);
        if (!stored) {
            qCInfo(lcStorage) << "Protected storage unavailable; keeping" << key << "in the preference file";
            m_store->setString(key, value);
            co_return;
        }
    } else {
        co_await trySecureDelete(key);
    }
    m_store->remove(key);
}

QCoro::Task<> SharedPreferenceHelper::migrateAuthToSecureStorage()
{
    if (m_store->getBool(kMigratedFlag).value_or(false))
        co_return;
    for (const QString &key : protectedKeys()) {
        const auto plain = m_store->getString(key);
        if (!plain || plain->isEmpty())
            continue;
        if (co_await trySecureWrite(key, *plain))
            m_store->remove(key);
    }
    m_store->setBool(kMigratedFlag, true);
}

QCoro::Task<> SharedPreferenceHelper::loadSecureCache()
{
    for (const QString &key : protectedKeys()) {
        std::optional<QString> value = co_await trySecureRead(key);
        if (!value)
            value = m_store->getString(key);
        m_cache.insert(key, value.value_or(QString()));
    }
}

QCoro::Task<> SharedPreferenceHelper::clearAuthData()
{
    for (const QString &key : protectedKeys())
        m_cache.insert(key, QString());
    // Every delete starts before the first is awaited.
    std::vector<QCoro::Task<>> deletes;
    deletes.reserve(protectedKeys().size());
    for (const QString &key : protectedKeys())
        deletes.push_back(trySecureDelete(key));
    for (const QString &key : protectedKeys())
        m_store->remove(key);
    for (auto &task : deletes)
        co_await task;
}

QString SharedPreferenceHelper::getUrlData() const
{
    return textOr(QStringLiteral("urlData"));
}

void SharedPreferenceHelper::setUrlData(const QString &value)
{
    m_store->setString(QStringLiteral("urlData"), value);
}

QString SharedPreferenceHelper::getDownloadDirectory() const
{
    return textOr(QStringLiteral("downloadDirectory"));
}

void SharedPreferenceHelper::setDownloadDirectory(const QString &value)
{
    if (value.isEmpty())
        m_store->remove(QStringLiteral("downloadDirectory"));
    else
        m_store->setString(QStringLiteral("downloadDirectory"), value);
}

int SharedPreferenceHelper::clampConcurrentDownloads(qint64 n)
{
    return int(std::clamp<qint64>(n, 1, 20));
}

int SharedPreferenceHelper::getMaxConcurrentDownloads() const
{
    return clampConcurrentDownloads(intOr(QStringLiteral("maxConcurrentDownloads"), 2));
}

void SharedPreferenceHelper::setMaxConcurrentDownloads(int n)
{
    m_store->setInt(QStringLiteral("maxConcurrentDownloads"), clampConcurrentDownloads(n));
}

int SharedPreferenceHelper::intOr(const QString &key, int def) const
{
    // A setting of the wrong type reads as its default rather than stopping the caller; a number
    // beyond the range of int (a hand-edited file) reads as the nearest int.
    try {
        const qint64 n = m_store->getInt(key).value_or(def);
        return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    } catch (const PreferenceTypeError &) {
        return def;
    }
}

QString SharedPreferenceHelper::textOr(const QString &key) const
{
    try {
        return m_store->getString(key).value_or(QString());
    } catch (const PreferenceTypeError &) {
        return {};
    }
}
