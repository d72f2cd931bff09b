/*
 * Holds the preferences as one JSON object in memory, loaded at construction and written out whole
 * after each change. Getters read only the memory. Setters change the memory first and then call
 * save(), so when one returns false the new value still applies to this run while the file keeps
 * the old content. A missing or unreadable file simply leaves the store empty.
 */
#include "preference_store.h"

#include "common/json.h"
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder also needs the execute bit, without which its owner could not open the files inside.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Narrows an existing file to its owner; a file that is already private is left alone.
void restrictToOwner(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !(info.permissions() & kGroupOrOther))
        return;
    if (!QFile::setPermissions(path, kOwnerFile))
        qCWarning(lcStorage) << "Cannot make the preference file private to its owner";
}

// The folder of the file; when it does not exist yet it is made owner-only (its parents, such as
// the user's configuration folder, keep the usual mode).
bool ensureFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    // The two steps differ on purpose: mkpath creates the parents with the usual mode, and only
    // the last level is created with the owner-only mode.
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // mkdir also fails when the folder has appeared in the meantime; the second check counts that
    // as success.
    return QDir(parent).mkdir(QFileInfo(folder).fileName(), kOwnerFolder) || dir.exists();
}
} // namespace

// what() carries only a fixed text, while message() names the key and the expected type. The type
// name is a UTF-8 literal, hence fromUtf8.
PreferenceTypeError::PreferenceTypeError(const QString &key, const char *expected)
    : std::runtime_error("preference of the wrong type")
    , m_message(QStringLiteral("مقدار ذخیره‌شده برای «%1» از نوع %2 نیست").arg(key, QString::fromUtf8(expected)))
{
}

PreferenceStore::PreferenceStore(QString filePath)
    : m_path(filePath.isEmpty() ? defaultPath() : std::move(filePath))
{
    reload();
}

QString PreferenceStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("preferences.json"));
}

void PreferenceStore::reload()
{
    // Cleared first, so each early return below leaves an empty store and not the values of an
    // earlier load.
    m_data = {};
    restrictToOwner(m_path);
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON of another shape, such as a list, counts as damaged too, because keys can only be
    // looked up in an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection and start afresh rather than refusing to run.
        const QString aside = m_path + QStringLiteral(".damaged");
        // QFile::copy refuses to overwrite, so an older copy has to go first. Only the latest
        // damaged file is kept; the original stays in place until the next save replaces it.
        QFile::remove(aside);
        if (QFile::copy(m_path, aside))
            QFile::setPermissions(aside, kOwnerFile);
        qCWarning(lcStorage) << "Preference file is not valid JSON; a copy was kept beside it and a fresh one is used";
        return;
    }
    m_data = doc.object();
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const QJsonValue v = m_data.value(key);
    // A stored null reads as absent, although contains() still reports its key.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw PreferenceTypeError(key, "متن");
    return v.toString();
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    try {
        // A whole number, clamped to the 64-bit range.
        return json::integerValue(v, key);
    } catch (const json::JsonError &) {
        // Translated so that callers of the getters have a single exception type to catch.
        throw PreferenceTypeError(key, "عدد صحیح");
    }
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw PreferenceTypeError(key, "بولی");
    return v.toBool();
}

bool PreferenceStore::setString(const QString &key, const QString &value)
{
    m_data.insert(key, value);
    return save();
}

bool PreferenceStore::setInt(const QString &key, qint64 value)
{
    m_data.insert(key, double(value));
    return save();
}

bool PreferenceStore::setBool(const QString &key, bool value)
{
    m_data.insert(key, value);
    return save();
}

bool PreferenceStore::remove(const QString &key)
{
    // Removing an absent key succeeds without touching the file.
    if (!m_data.contains(key))
        return true;
    m_data.remove(key);
    return save();
}

bool PreferenceStore::save()
{
    // Must come first: QSaveFile creates its temporary file beside the target and cannot open it
    // without the folder.
    if (!ensureFolder(QFileInfo(m_path).absolutePath())) {
        qCWarning(lcStorage) << "Cannot create the folder of the preference file";
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "Cannot write the preference file:" << file.errorString();
        return false;
    }
    // Before anything is written: a new file would otherwise get the umask's mode, and a
    // replacement copies the mode of the file it replaces.
    if (!file.setPermissions(kOwnerFile)) {
        qCWarning(lcStorage) << "Cannot make the preference file private to its owner";
        // Discards the temporary file, so the previous preference file remains as it was.
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(m_data).toJson(QJsonDocument::Indented));
    // The result of write() needs no check of its own: QSaveFile remembers a write error, and
    // commit() then fails without replacing the old file.
    if (!file.commit()) {
        qCWarning(lcStorage) << "Cannot write the preference file:" << file.errorString();
        return false;
    }
    return true;
}
