/*
 * Stores and reads playback progress through the shared VelmoraDatabase: each method prepares a
 * statement, binds its values by position and runs it, and the reads turn rows into WatchData with
 * readRow. The table has no unique key on post, season and episode, so one episode may have
 * several rows; the single-row reads pick the newest, and deleteDuplicatesExcept clears the rest.
 * bindValue counts from 0 while the SQL counts from 1, so index 0 fills ?1. No method opens a
 * transaction, so calls that must succeed together belong inside VelmoraDatabase::transaction.
 */
#include "watch_dao.h"

#include "row_mapping.h"
#include "velmora_database.h"

namespace {

// The query must already stand on a row. Columns are found by name, so their order in the table
// does not matter here.
WatchData readRow(const QSqlQuery &q)
{
    WatchData row;
    row.pk = dbrow::optionalInt64(q, "pk");
    row.id = dbrow::int64(q, "id");
    row.type = dbrow::text(q, "type");
    row.quality = dbrow::text(q, "quality");
    row.qualityCode = dbrow::text(q, "qualityCode");
    row.time = dbrow::int64(q, "time");
    row.duration = dbrow::int64(q, "duration");
    row.season = dbrow::int32(q, "season");
    row.episode = dbrow::int32(q, "episode");
    row.audioTrack = dbrow::int32(q, "audioTrack");
    row.subtitleTrack = dbrow::int32(q, "subtitleTrack");
    row.updatedAt = dbrow::int64(q, "updatedAt");
    row.isSavedRemotely = dbrow::int64(q, "isSavedRemotely") != 0;
    return row;
}

// Binds every column but pk, in table order, from the second placeholder on.
void bindColumns(QSqlQuery &q, const WatchData &row)
{
    // Index 0 is left for the caller to fill with pk. insert and update both list the columns in
    // this order, so a new column has to change both statements and these indexes together.
    q.bindValue(1, row.id);
    q.bindValue(2, row.type);
    q.bindValue(3, row.quality);
    q.bindValue(4, row.qualityCode);
    q.bindValue(5, row.time);
    q.bindValue(6, row.duration);
    q.bindValue(7, row.season);
    q.bindValue(8, row.episode);
    q.bindValue(9, row.audioTrack);
    q.bindValue(10, row.subtitleTrack);
    q.bindValue(11, row.updatedAt);
    q.bindValue(12, row.isSavedRemotely ? 1 : 0);
}

// A query stands before its first row after exec, hence the next(). No match is a normal result,
// not an error.
std::optional<WatchData> firstRow(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

} // namespace

// pk settles ties: of two rows with the same updatedAt and pk 3 and 7, row 7 is returned.
std::optional<WatchData> WatchDao::getData(qint64 id, int season, int episode)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "SELECT * FROM WatchData WHERE id=?1 AND season=?2 AND episode=?3 ORDER BY updatedAt DESC, pk DESC LIMIT 1"));
    q.bindValue(0, id);
    q.bindValue(1, season);
    q.bindValue(2, episode);
    VelmoraDatabase::exec(q, "Reading watch data");
    return firstRow(q);
}

// A newer row at time 0 is passed over, so an older one at 90000 ms is returned instead.
std::optional<WatchData> WatchDao::getLatestById(qint64 id)
{
    QSqlQuery q = m_db->prepare(
        QStringLiteral("SELECT * FROM WatchData WHERE id=?1 AND time > 0 ORDER BY updatedAt DESC, pk DESC LIMIT 1"));
    q.bindValue(0, id);
    VelmoraDatabase::exec(q, "Reading the latest watch data");
    return firstRow(q);
}

QList<WatchData> WatchDao::getUnsavedRemotelyData()
{
    QSqlQuery q = m_db->prepare(QStringLiteral("SELECT * FROM WatchData WHERE isSavedRemotely = 0"));
    VelmoraDatabase::exec(q, "Reading unsent watch data");
    QList<WatchData> rows;
    while (q.next())
        rows.append(readRow(q));
    return rows;
}

// With rows 3, 5 and 8 for one episode, pk 8 leaves only row 8. A pk that matches none of them
// removes all three.
void WatchDao::deleteDuplicatesExcept(qint64 id, int season, int episode, qint64 pk)
{
    QSqlQuery q =
        m_db->prepare(QStringLiteral("DELETE FROM WatchData WHERE id=?1 AND season=?2 AND episode=?3 AND pk!=?4"));
    q.bindValue(0, id);
    q.bindValue(1, season);
    q.bindValue(2, episode);
    q.bindValue(3, pk);
    VelmoraDatabase::exec(q, "Deleting duplicate watch data");
}

void WatchDao::deleteWithId(qint64 id)
{
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM WatchData WHERE id=?1"));
    q.bindValue(0, id);
    VelmoraDatabase::exec(q, "Deleting the watch data of a post");
}

// For post 5, season 0, episode 2, this removes that episode's rows, sent or not, and the post's
// other rows marked as sent. An unsent row for episode 3 stays.
void WatchDao::deleteReported(qint64 id, int season, int episode)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "DELETE FROM WatchData WHERE id=?1 AND ((season=?2 AND episode=?3) OR isSavedRemotely=1)"));
    q.bindValue(0, id);
    q.bindValue(1, season);
    q.bindValue(2, episode);
    VelmoraDatabase::exec(q, "Deleting the reported watch data of a post");
}

void WatchDao::deleteAll()
{
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM WatchData"));
    VelmoraDatabase::exec(q, "Deleting all watch data");
}

qint64 WatchDao::insert(const WatchData &row)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "INSERT OR REPLACE INTO `WatchData` (`pk`,`id`,`type`,`quality`,`qualityCode`,`time`,`duration`,`season`,"
        "`episode`,`audioTrack`,`subtitleTrack`,`updatedAt`,`isSavedRemotely`) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // An absent pk is bound as NULL and makes a new row; a pk already in the table replaces that
    // row.
    q.bindValue(0, dbrow::bindable(row.pk));
    bindColumns(q, row);
    VelmoraDatabase::exec(q, "Inserting watch data");
    // pk is an INTEGER PRIMARY KEY, which SQLite uses as the rowid, so the last insert id is the
    // pk.
    return q.lastInsertId().toLongLong();
}

void WatchDao::update(const WatchData &row)
{
    if (!row.pk)
        return;
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "UPDATE OR REPLACE `WatchData` SET `pk` = ?1, `id` = ?2, `type` = ?3, `quality` = ?4, `qualityCode` = ?5, "
        "`time` = ?6, `duration` = ?7, `season` = ?8, `episode` = ?9, `audioTrack` = ?10, `subtitleTrack` = ?11, "
        "`updatedAt` = ?12, `isSavedRemotely` = ?13 WHERE `pk` = ?14"));
    q.bindValue(0, *row.pk);
    bindColumns(q, row);
    // The same pk serves as the new value (?1) and as the search key (?14), so the row keeps its
    // key. If no row has it, nothing changes and no error is raised.
    q.bindValue(13, *row.pk);
    VelmoraDatabase::exec(q, "Updating watch data");
}
