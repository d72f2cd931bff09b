#pragma once

// Statements over `WatchedMovie`. Synchronous; throws DatabaseError on failure.

#include "data/local/database/model/watched_movie.h"

class VelmoraDatabase;

class WatchedMovieDao
{
public:
    explicit WatchedMovieDao(VelmoraDatabase *db) : m_db(db) {}
    virtual ~WatchedMovieDao() = default;

    // INSERT OR REPLACE: an existing id gets the new time.
    virtual void insert(const WatchedMovie &row);
    virtual void deleteAll();

private:
    VelmoraDatabase *m_db;
};
