#pragma once

// The watch-history database "velmora.db": one SQLite connection shared by the four data-access
// objects. Every statement runs on the interface thread, one at a time, with bound parameters.

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <stdexcept>
#include <type_traits>

class QSqlQuery;

// A statement or the database itself failed. The text names the statement's purpose and SQLite's
// message; it never holds row values.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class VelmoraDatabase
{
public:
    static constexpr int kVersion = 1;
    static constexpr const char *kFileName = "velmora.db";

    // The file in the user's application-support folder for this application (not created here).
    static QString defaultPath();

    // Opens the database file, creating it and its missing parent folders when needed, switches on
    // foreign keys, WAL journaling with full synchronisation, and creates the four tables when
    // missing. Throws DatabaseError when the folder or the file cannot be created or opened.
    static std::unique_ptr<VelmoraDatabase> open(const QString &filePath);

    ~VelmoraDatabase();
    VelmoraDatabase(const VelmoraDatabase &) = delete;
    VelmoraDatabase &operator=(const VelmoraDatabase &) = delete;

    QString filePath() const { return m_filePath; }
    QSqlDatabase connection() const;

    // A prepared statement on this connection; throws DatabaseError when it does not prepare.
    QSqlQuery prepare(const QString &sql) const;
    // Runs a prepared, bound statement; throws DatabaseError (with `what` in the text) on failure.
    static void exec(QSqlQuery &query, const char *what);

    // Runs f inside one transaction (BEGIN IMMEDIATE ... COMMIT); rolls back and rethrows when f
    // throws. Nested calls join the outer transaction.
    template <typename F>
    auto transaction(F &&f) -> decltype(f())
    {
        if (m_inTransaction)
            return f();
        begin();
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                commit();
            } else {
                auto result = f();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    VelmoraDatabase(QString connectionName, QString filePath);
    void createSchema();
    void begin();
    void commit();
    void rollback() noexcept;

    QString m_connectionName;
    QString m_filePath;
    bool m_inTransaction = false;
};
