/*
 * Keeps sign-in values in the protected storage, falls back to the preference file when that
 * storage refuses, and reads ordinary settings with defaults. init() has to finish before the
 * cache reflects what is stored. Three pieces of state tie the coroutines together: m_secureUsable
 * stops further attempts after a failure, m_clears lets a suspended write notice a sign-out, and
 * the list of stale keys in the preference file marks protected copies that the next start must
 * not trust.
 */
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
    // The order matters: migration can mark keys stale, settling deletes their protected copies,
    // and loading then reads whatever is still marked.
    co_await migrateAuthToSecureStorage();
    co_await settleStaleCopies();
    co_await loadSecureCache();
}

void SharedPreferenceHelper::stopUsingSecureStore()
{
    if (!m_secureUsable)
        return;
    // From here on the three try methods answer at once without calling the storage, so one
    // refusal does not lead to a failure or prompt per key.
    m_secureUsable = false;
    qCInfo(lcStorage) << "Protected storage refused or failed; sign-in data stays in the preference file for the rest of this run";
}

// The text parameters are taken by value because the coroutine can outlive the caller's strings
// while it is suspended.
QCoro::Task<bool> SharedPreferenceHelper::trySecureWrite(QString key, QString value)
{
    if (!m_secureUsable)
        co_return false;
    const bool written = co_await m_secure->write(std::move(key), std::move(value));
    if (!written)
        stopUsingSecureStore();
    co_return written;
}

QCoro::Task<std::optional<QString>> SharedPreferenceHelper::trySecureRead(QString key)
{
    if (!m_secureUsable)
        co_return std::nullopt;
    const auto result = co_await m_secure->read(std::move(key));
    // A key without a value is a normal answer; only a platform failure switches the storage off.
    if (result.platformFailure)
        stopUsingSecureStore();
    co_return result.value;
}

QCoro::Task<bool> SharedPreferenceHelper::trySecureDelete(QString key)
{
    if (!m_secureUsable)
        co_return false;
    const bool deleted = co_await m_secure->remove(std::move(key));
    if (!deleted)
        stopUsingSecureStore();
    co_return deleted;
}

QStringList SharedPreferenceHelper::staleKeys() const
{
    // Skipping empty parts makes an absent setting an empty list and not a list with one empty
    // key.
    return textOr(staleKeysKey()).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// One call either only adds or only removes, so comparing sizes is enough to detect a change. With
// "email,phone" stored, marking phone stale writes nothing, while unmarking it stores "email".
void SharedPreferenceHelper::setStale(const QStringList &keys, bool stale)
{
    QStringList list = staleKeys();
    const qsizetype before = list.size();
    for (const QString &key : keys) {
        if (stale && !list.contains(key))
            list.append(key);
        else if (!stale)
            list.removeAll(key);
    }
    if (list.size() == before)
        return;
    if (list.isEmpty())
        m_store->remove(staleKeysKey());
    else
        m_store->setString(staleKeysKey(), list.join(QLatin1Char(',')));
}

QCoro::Task<> SharedPreferenceHelper::setSecure(QString key, QString value)
{
    // Done before the first await, so readers of the cache see the new value while the storage is
    // still busy.
    m_cache.insert(key, value);
    // Remembered across the await. If clearAuthData runs in between, the numbers differ and this
    // call stops; going on could put a value back into the preference file after the sign-out.
    const quint64 clears = m_clears;
    if (!value.isEmpty()) {
        const bool stored = co_await trySecureWrite(key, value);
        if (clears != m_clears)
            co_return;
        if (!stored) {
            qCDebug(lcStorage) << "Protected storage unavailable; keeping" << key << "in the preference file";
            m_store->setString(key, value);
            // An older protected copy may still be there: it must not win at the next start.
            setStale({key}, true);
            co_return;
        }
    } else {
        const bool deleted = co_await trySecureDelete(key);
        if (clears != m_clears)
            co_return;
        if (!deleted)
            setStale({key}, true);
    }
    // The protected storage now holds the current value (or nothing): no copy is stale.
    m_store->remove(key);
    setStale({key}, false);
}

QCoro::Task<> SharedPreferenceHelper::migrateAuthToSecureStorage()
{
    if (m_store->getBool(kMigratedFlag).value_or(false))
        co_return;
    for (const QString &key : protectedKeys()) {
        const bool moved = co_await movePlainCopy(key);
        if (!moved)
            setStale({key}, true);
    }
    // Set even when some moves failed. Those keys are in the stale list, and settleStaleCopies
    // takes them up again, so the loop above need not run twice.
    m_store->setBool(kMigratedFlag, true);
}

QCoro::Task<bool> SharedPreferenceHelper::movePlainCopy(QString key)
{
    // Nothing to move counts as moved, so such a key is not marked stale.
    const auto plain = m_store->getString(key);
    if (!plain || plain->isEmpty())
        co_return true;
    const bool moved = co_await trySecureWrite(key, *plain);
    // Removed only after the protected write succeeded: an interruption in between leaves two
    // copies, never none.
    if (moved)
        m_store->remove(key);
    co_return moved;
}

QCoro::Task<> SharedPreferenceHelper::settleStaleCopies()
{
    // The protected copy of a stale key is out of date (a sign-out or a change that the protected
    // storage refused): delete it; a plain copy, the newer value, moves into the protected storage.
    const QStringList stale = staleKeys();
    for (const QString &key : stale) {
        const bool deleted = co_await trySecureDelete(key);
        if (!deleted)
            co_return; // still refused: the keys stay stale and only their plain copies are read
        // The mark goes only after the delete, so an interrupted run repeats the delete at the
        // next start.
        setStale({key}, false);
        // The result can be ignored: if the move fails, the plain copy stays, and loadSecureCache
        // finds it when the protected storage has no value.
        co_await movePlainCopy(key);
    }
}

QCoro::Task<> SharedPreferenceHelper::loadSecureCache()
{
    const QStringList stale = staleKeys();
    for (const QString &key : protectedKeys()) {
        std::optional<QString> value;
        // A stale key never asks the protected storage, because its old value would win over the
        // newer plain one or undo a sign-out.
        if (!stale.contains(key))
            value = co_await trySecureRead(key);
        if (!value)
            value = m_store->getString(key);
        // Each protected key gets an entry, empty when neither place has a value.
        m_cache.insert(key, value.value_or(QString()));
    }
}

QCoro::Task<> SharedPreferenceHelper::clearAuthData()
{
    // Raised before anything is awaited, so a setSecure call suspended at this moment sees the
    // change when it resumes.
    ++m_clears;
    // Taken now because a failing delete below switches m_secureUsable off, and the second round
    // must know whether the storage worked at the start.
    const bool wasUsable = m_secureUsable;
    for (const QString &key : protectedKeys())
        m_cache.insert(key, QString());
    // Every delete starts before the first is awaited.
    std::vector<QCoro::Task<bool>> deletes;
    deletes.reserve(protectedKeys().size());
    for (const QString &key : protectedKeys())
        deletes.push_back(trySecureDelete(key));
    // The plain copies go before the first await, so they do not wait for a slow protected
    // storage.
    for (const QString &key : protectedKeys())
        m_store->remove(key);
    QStringList failed;
    // The tasks were added in the order of protectedKeys(), so index i names the key of task i.
    for (qsizetype i = 0; i < protectedKeys().size(); ++i) {
        const bool deleted = co_await deletes[size_t(i)];
        if (!deleted)
            failed.append(protectedKeys().at(i));
    }
    // One more try, key by key, for deletes that failed in this sign-out (a delete asks for no
    // password); the first that fails again ends the tries.
    if (wasUsable && !failed.isEmpty()) {
        QStringList still;
        for (const QString &key : failed) {
            if (still.isEmpty()) {
                // Calls the storage directly, since trySecureDelete would refuse after the first
                // failure. If a, b and c failed and b fails again, a is done and both b and c stay
                // on the list, c without another try.
                const bool deleted = co_await m_secure->remove(key);
                if (deleted)
                    continue;
            }
            still.append(key);
        }
        failed = still;
    }
    if (!failed.isEmpty()) {
        qCWarning(lcStorage) << "Protected storage kept" << failed.size()
                             << "sign-in values; they are ignored and deleted at the next start";
        setStale(failed, true);
    }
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
    // An empty folder is stored as no setting at all; getDownloadDirectory returns empty text for
    // both.
    if (value.isEmpty())
        m_store->remove(QStringLiteral("downloadDirectory"));
    else
        m_store->setString(QStringLiteral("downloadDirectory"), value);
}

int SharedPreferenceHelper::clampConcurrentDownloads(qint64 n)
{
    // 0 becomes 1, so downloads can never be stopped by this setting, and 50 becomes 20.
    return int(std::clamp<qint64>(n, 1, 20));
}

int SharedPreferenceHelper::getMaxConcurrentDownloads() const
{
    // Clamped on reading as well as on writing, because the file can be edited by hand: 5000000000
    // is first cut to the largest int by intOr and then to 20.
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

// Text of the wrong type reads as empty, just like an absent key, so staleKeys() and the getters
// above do not throw for it.
QString SharedPreferenceHelper::textOr(const QString &key) const
{
    try {
        return m_store->getString(key).value_or(QString());
    } catch (const PreferenceTypeError &) {
        return {};
    }
}
