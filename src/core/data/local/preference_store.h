#pragma once

// The ordinary preference store: a small JSON file of text, integer and boolean values in the
// user's configuration folder. Every change is written at once, atomically, so a crash never
// leaves a half-written file. The file can hold sign-in data (when no protected storage exists),
// so it is readable by its owner only (0600), and a folder this store creates is owner-only too
// (0700); a file found with a wider mode is narrowed when the store opens or writes it.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

// A value of another type sits under a key read as this type.
class PreferenceTypeError : public std::runtime_error
{
public:
    PreferenceTypeError(const QString &key, const char *expected);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class PreferenceStore
{
public:
    // filePath empty: "preferences.json" in the user's configuration folder for this application.
    explicit PreferenceStore(QString filePath = {});

    static QString defaultPath();
    const QString &filePath() const { return m_path; }

    bool contains(const QString &key) const { return m_data.contains(key); }
    // Absent gives nullopt; a value of another type throws PreferenceTypeError. An integer beyond
    // the 64-bit range (a hand-edited file) reads as the nearest 64-bit value.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;

    // Each returns whether the file was written.
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool setBool(const QString &key, bool value);
    bool remove(const QString &key);

    // Re-reads the file (for tests that write it behind the store's back).
    void reload();

private:
    bool save();

    QString m_path;
    QJsonObject m_data;
};
