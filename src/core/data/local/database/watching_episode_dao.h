#pragma once

// Statements over `WatchingEpisode`. Synchronous; throws DatabaseError on failure.

#include "data/local/database/model/watching_episode.h"

#include <optional>

class VelmoraDatabase;

class WatchingEpisodeDao
{
public:
    explicit WatchingEpisodeDao(VelmoraDatabase *db) : m_db(db) {}
    virtual ~WatchingEpisodeDao() = default;

    // The newest row of the post, season and episode.
    virtual std::optional<WatchingEpisode> getEpisode(qint64 id, int season, int episode);
    // INSERT OR REPLACE; returns the row's pk.
    virtual qint64 insert(const WatchingEpisode &row);
    // Update and delete match on pk (a row without pk changes nothing).
    virtual void update(const WatchingEpisode &row);
    virtual void deleteEpisode(const WatchingEpisode &row);
    virtual void deleteAll();

    VelmoraDatabase *database() const { return m_db; }

private:
    VelmoraDatabase *m_db;
};
