/*
 * Records opened titles, one row per post, with a statement to clear them all.
 */
#include "watched_movie_dao.h"

#include "row_mapping.h"
#include "velmora_database.h"

void WatchedMovieDao::insert(const WatchedMovie &row)
{
    QSqlQuery q = m_db->prepare(QStringLiteral("INSERT OR REPLACE INTO `WatchedMovie` (`id`,`time`) VALUES (?,?)"));
    // The post id is the primary key, so opening a title again overwrites its time and adds no
    // second row.
    q.bindValue(0, row.id);
    q.bindValue(1, row.time);
    VelmoraDatabase::exec(q, "Inserting a watched title");
}

void WatchedMovieDao::deleteAll()
{
    QSqlQuery q = m_db->prepare(QStringLiteral("DELETE FROM WatchedMovie"));
    VelmoraDatabase::exec(q, "Deleting all watched titles");
}
