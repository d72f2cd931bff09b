#pragma once

// Statements over `WatchedEpisode`. Synchronous; throws DatabaseError on failure.

#include "data/local/database/model/watched_episode.h"

#include <QList>

class VelmoraDatabase;

class WatchedEpisodeDao
{
public:
    explicit WatchedEpisodeDao(VelmoraDatabase *db) : m_db(db) {}
    virtual ~WatchedEpisodeDao() = default;

    virtual QList<WatchedEpisode> getWatchedEpisodes(qint64 id);
    // INSERT OR REPLACE; returns the row's pk.
    virtual qint64 insert(const WatchedEpisode &row);
    virtual void deleteAll();

private:
    VelmoraDatabase *m_db;
};
