#include "preference_store.h"

#include "common/json.h"
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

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
    m_data = {};
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection and start afresh rather than refusing to run.
        const QString aside = m_path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::copy(m_path, aside);
        qCWarning(lcStorage) << "Preference file is not valid JSON; a copy was kept beside it and a fresh one is used";
        return;
    }
    m_data = doc.object();
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const QJsonValue v = m_data.value(key);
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
    if (!m_data.contains(key))
        return true;
    m_data.remove(key);
    return save();
}

bool PreferenceStore::save()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "Cannot write the preference file:" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(m_data).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcStorage) << "Cannot write the preference file:" << file.errorString();
        return false;
    }
    return true;
}
