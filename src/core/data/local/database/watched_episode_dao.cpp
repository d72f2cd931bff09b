/*
 * Keeps the list of watched episodes: insert adds or replaces a row, getWatchedEpisodes returns
 * those of one post, and deleteAll empties the table. Each call is a single statement on the
 * shared connection.
 */
#include "watched_episode_dao.h"

#include "row_mapping.h"
#include "velmora_database.h"

// Returns rows of all seasons in no promised order, and an empty list when the post has none. An
// episode inserted twice without a pk appears twice, since only pk is unique.
QList<WatchedEpisode> WatchedEpisodeDao::getWatchedEpisodes(qint64 id)
{
    QSqlQuery q = m_db->prepare(QStringLiteral("SELECT * FROM WatchedEpisode WHERE id=?1"));
    q.bindValue(0, id);
    VelmoraDatabase::exec(q, "Reading watched episodes");
    QList<WatchedEpisode> rows;
    while (q.next()) {
        WatchedEpisode row;
        row.pk = dbrow::optionalInt64(q, "pk");
        row.id = dbrow::int64(q, "id");
        row.season = dbrow::int32(q, "season");
        row.episode = dbrow::int32(q, "episode");
        row.type = dbrow::text(q, "type");
        row.time = dbrow::int64(q, "time");
        rows.append(row);
    }
    return rows;
}

qint64 WatchedEpisodeDao::insert(const WatchedEpisode &row)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "INSERT OR REPLACE INTO `WatchedEpisode` (`pk`,`id`,`season`,`episode`,`type`,`time`) VALUES (?,?,?,?,?,?)"));
    // SQLite assigns a key for NULL here although the column is declared NOT NULL, because pk
    // stands for the rowid.
    q.bindValue(0, dbrow::bindable(row.pk));
    q.bindValue(1, row.id);
    q.bindValue(2, row.season);
    q.bindValue(3, row.episode);
    q.bindValue(4, row.type);
    q.bindValue(5, row.time);
    VelmoraDatabase::exec(q, "Inserting a watched episode");
    return q.lastInsertId().toLongLong();
}

void WatchedEpisodeDao::deleteAll()
{
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM WatchedEpisode"));
    VelmoraDatabase::exec(q, "Deleting all watched episodes");
}
