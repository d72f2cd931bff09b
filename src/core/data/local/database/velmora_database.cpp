#include "velmora_database.h"

#include "common/logging.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// The tables of version 1, created in this order.
const char *const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS `WatchData` (`pk` INTEGER PRIMARY KEY AUTOINCREMENT, `id` INTEGER NOT NULL, "
    "`type` TEXT NOT NULL, `quality` TEXT NOT NULL, `qualityCode` TEXT NOT NULL, `time` INTEGER NOT NULL, "
    "`duration` INTEGER NOT NULL, `season` INTEGER NOT NULL, `episode` INTEGER NOT NULL, "
    "`audioTrack` INTEGER NOT NULL, `subtitleTrack` INTEGER NOT NULL, `updatedAt` INTEGER NOT NULL, "
    "`isSavedRemotely` INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS `WatchedEpisode` (`pk` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "`id` INTEGER NOT NULL, `season` INTEGER NOT NULL, `episode` INTEGER NOT NULL, `type` TEXT NOT NULL, "
    "`time` INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS `WatchedMovie` (`id` INTEGER NOT NULL, `time` INTEGER NOT NULL, PRIMARY KEY (`id`))",
    "CREATE TABLE IF NOT EXISTS `WatchingEpisode` (`pk` INTEGER PRIMARY KEY AUTOINCREMENT, `id` INTEGER NOT NULL, "
    "`season` INTEGER NOT NULL, `episode` INTEGER NOT NULL, `time` INTEGER NOT NULL, `duration` INTEGER NOT NULL, "
    "`type` TEXT NOT NULL)",
};

// The two-argument arg() fills both places in one pass, so a "%1" inside the error text is left as
// it is.
QString describe(const char *what, const QSqlError &error)
{
    return QStringLiteral("%1 failed: %2").arg(QString::fromUtf8(what), error.text());
}

} // namespace

// toStdString() writes UTF-8, which message() reads back, so non-ASCII paths survive the round
// trip.
DatabaseError::DatabaseError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString VelmoraDatabase::defaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

std::unique_ptr<VelmoraDatabase> VelmoraDatabase::open(const QString &filePath)
{
    if (filePath.isEmpty())
        throw DatabaseError(QStringLiteral("No database path"));
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the database folder %1").arg(info.absolutePath()));
    if (info.exists() && info.isDir())
        throw DatabaseError(QStringLiteral("The database path is a folder: %1").arg(info.absoluteFilePath()));

    // addDatabase replaces a connection whose name is already in use, so each opening takes a new
    // number: "velmora.db#1", then "velmora.db#2".
    static QAtomicInteger<int> counter;
    const QString name = QStringLiteral("velmora.db#%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            // The handle is cleared first, since removeDatabase expects that nothing still uses
            // the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(QStringLiteral("The SQLite driver is not available"));
        }
        db.setDatabaseName(info.absoluteFilePath());
        // A statement that meets a lock held by another connection waits up to 5000 ms before it
        // fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString text = describe("Opening the database", db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(text);
        }
    }
    // From here the destructor closes and removes the connection, also when set-up throws.
    std::unique_ptr<VelmoraDatabase> database(new VelmoraDatabase(name, info.absoluteFilePath()));
    database->createSchema();
    return database;
}

VelmoraDatabase::VelmoraDatabase(QString connectionName, QString filePath)
    : m_connectionName(std::move(connectionName)), m_filePath(std::move(filePath))
{
}

// The inner block ends the handle's life before removeDatabase runs. Queries and handles obtained
// from this object must be gone by then too. Passing false avoids reopening a closed connection.
VelmoraDatabase::~VelmoraDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase VelmoraDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery VelmoraDatabase::prepare(const QString &sql) const
{
    QSqlQuery query(connection());
    if (!query.prepare(sql))
        throw DatabaseError(describe("Preparing a statement", query.lastError()));
    return query;
}

void VelmoraDatabase::exec(QSqlQuery &query, const char *what)
{
    if (!query.exec())
        throw DatabaseError(describe(what, query.lastError()));
}

void VelmoraDatabase::createSchema()
{
    auto run = [this](const QString &sql, const char *what) {
        QSqlQuery query(connection());
        if (!query.exec(sql))
            throw DatabaseError(describe(what, query.lastError()));
        return query;
    };

    // Reading the version first also tells a file that is not a database from a good one.
    QSqlQuery versionQuery = run(QStringLiteral("PRAGMA user_version"), "Reading the database version");
    const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
    // Resets the statement, so no read is still active when the journal mode is changed below.
    versionQuery.finish();

    run(QStringLiteral("PRAGMA foreign_keys = ON"), "Switching on foreign keys");
    // Write-ahead log with full synchronisation: every committed save survives a killed process and
    // a power loss, and a save interrupted half-way is rolled back on the next opening. Progress is
    // written every few seconds, so the extra sync per commit costs nothing noticeable.
    QSqlQuery journal = run(QStringLiteral("PRAGMA journal_mode = WAL"), "Choosing the journal mode");
    // SQLite answers with the mode now in force, which may differ from the one asked for. Another
    // mode is only logged, and opening goes on.
    const QString mode = journal.next() ? journal.value(0).toString().toLower() : QString();
    journal.finish();
    if (mode != QLatin1String("wal"))
        qCWarning(lcStorage) << "Write-ahead log unavailable; journal mode" << mode;
    run(QStringLiteral("PRAGMA synchronous = FULL"), "Choosing the synchronisation");

    // A new file reports version 0. Tables and version number are written in one transaction, so a
    // failure half-way leaves 0 in the file and the next opening starts again. A version above
    // kVersion matches neither branch and is left unchanged.
    if (version == 0) {
        transaction([&] {
            for (const char *sql : kCreateStatements)
                run(QString::fromUtf8(sql), "Creating a table");
            run(QStringLiteral("PRAGMA user_version = %1").arg(kVersion), "Writing the database version");
        });
    } else if (version < kVersion) {
        // No migrations exist between versions yet.
        transaction([&] { run(QStringLiteral("PRAGMA user_version = %1").arg(kVersion), "Writing the database version"); });
    }
}

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not at
// the first write inside the transaction. The flag is set only after success, so a failed BEGIN
// does not make later calls join a transaction that never started.
void VelmoraDatabase::begin()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw DatabaseError(describe("Starting a transaction", query.lastError()));
    m_inTransaction = true;
}

// When COMMIT fails the flag stays set; the exception reaches the catch block in transaction(),
// where rollback() clears it.
void VelmoraDatabase::commit()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("COMMIT")))
        throw DatabaseError(describe("Committing a transaction", query.lastError()));
    m_inTransaction = false;
}

// Runs while another exception is being handled, so a failure is logged and not thrown, and the
// first error reaches the caller. The flag is cleared either way, so the next transaction issues
// its own BEGIN.
void VelmoraDatabase::rollback() noexcept
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcStorage) << "Rolling back failed:" << query.lastError().text();
    m_inTransaction = false;
}
