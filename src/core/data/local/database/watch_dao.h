#pragma once

// Statements over `WatchData`. Every call is synchronous and throws DatabaseError on failure.

#include "data/local/database/model/watch_data.h"

#include <QList>
#include <optional>

class VelmoraDatabase;

class WatchDao
{
public:
    explicit WatchDao(VelmoraDatabase *db) : m_db(db) {}
    virtual ~WatchDao() = default;

    // The newest row of the post, season and episode.
    virtual std::optional<WatchData> getData(qint64 id, int season, int episode);
    // The newest row of the post with a positive time, of any season and episode.
    virtual std::optional<WatchData> getLatestById(qint64 id);
    virtual QList<WatchData> getUnsavedRemotelyData();
    virtual void deleteDuplicatesExcept(qint64 id, int season, int episode, qint64 pk);
    virtual void deleteWithId(qint64 id);
    // The row of one season and episode of the post, and the post's rows already sent.
    virtual void deleteReported(qint64 id, int season, int episode);
    virtual void deleteAll();
    // INSERT OR REPLACE of every column; returns the row's pk (assigned when absent).
    virtual qint64 insert(const WatchData &row);
    // Every column of the row whose pk matches (a row without pk changes nothing).
    virtual void update(const WatchData &row);

    VelmoraDatabase *database() const { return m_db; }

private:
    VelmoraDatabase *m_db;
};
