/*
 * Keeps the position within series episodes. A caller looks up a row with getEpisode, and the pk
 * it carries is what update and deleteEpisode use to find that row again. A row without a pk has
 * not been stored yet, so those two ignore it, and insert is the way to obtain a key.
 */
#include "watching_episode_dao.h"

#include "row_mapping.h"
#include "velmora_database.h"

// Nothing in the table prevents two rows for one episode, so the highest pk, normally the latest
// insert, is chosen. nullopt means that no row matches.
std::optional<WatchingEpisode> WatchingEpisodeDao::getEpisode(qint64 id, int season, int episode)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "SELECT * FROM WatchingEpisode WHERE id = ?1 AND season = ?2 AND episode = ?3 ORDER BY pk DESC LIMIT 1"));
    q.bindValue(0, id);
    q.bindValue(1, season);
    q.bindValue(2, episode);
    VelmoraDatabase::exec(q, "Reading the episode being watched");
    if (!q.next())
        return std::nullopt;
    WatchingEpisode row;
    row.pk = dbrow::optionalInt64(q, "pk");
    row.id = dbrow::int64(q, "id");
    row.season = dbrow::int32(q, "season");
    row.episode = dbrow::int32(q, "episode");
    row.time = dbrow::int64(q, "time");
    row.duration = dbrow::int64(q, "duration");
    row.type = dbrow::text(q, "type");
    return row;
}

qint64 WatchingEpisodeDao::insert(const WatchingEpisode &row)
{
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "INSERT OR REPLACE INTO `WatchingEpisode` (`pk`,`id`,`season`,`episode`,`time`,`duration`,`type`) "
        "VALUES (?,?,?,?,?,?,?)"));
    // Without a pk each call adds another row, even for an episode already present; with a known
    // pk the old row is replaced.
    q.bindValue(0, dbrow::bindable(row.pk));
    q.bindValue(1, row.id);
    q.bindValue(2, row.season);
    q.bindValue(3, row.episode);
    q.bindValue(4, row.time);
    q.bindValue(5, row.duration);
    q.bindValue(6, row.type);
    VelmoraDatabase::exec(q, "Inserting the episode being watched");
    // Callers that want to update or delete this row later must keep the returned key, because the
    // row passed in is const and is not changed.
    return q.lastInsertId().toLongLong();
}

void WatchingEpisodeDao::update(const WatchingEpisode &row)
{
    if (!row.pk)
        return;
    QSqlQuery q = m_db->prepare(QStringLiteral(
        "UPDATE OR REPLACE `WatchingEpisode` SET `pk` = ?1, `id` = ?2, `season` = ?3, `episode` = ?4, `time` = ?5, "
        "`duration` = ?6, `type` = ?7 WHERE `pk` = ?8"));
    q.bindValue(0, *row.pk);
    q.bindValue(1, row.id);
    q.bindValue(2, row.season);
    q.bindValue(3, row.episode);
    q.bindValue(4, row.time);
    q.bindValue(5, row.duration);
    q.bindValue(6, row.type);
    // Index 7 fills ?8, the search key, with the value already bound to ?1. A pk no longer in the
    // table updates nothing and does not throw.
    q.bindValue(7, *row.pk);
    VelmoraDatabase::exec(q, "Updating the episode being watched");
}

// Only pk decides what is deleted; the other fields are not compared, so a row with an outdated
// time still removes its stored counterpart.
void WatchingEpisodeDao::deleteEpisode(const WatchingEpisode &row)
{
    if (!row.pk)
        return;
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM `WatchingEpisode` WHERE `pk` = ?1"));
    q.bindValue(0, *row.pk);
    VelmoraDatabase::exec(q, "Deleting the episode being watched");
}

void WatchingEpisodeDao::deleteAll()
{
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM WatchingEpisode"));
    VelmoraDatabase::exec(q, "Deleting all episodes being watched");
}
