#pragma once

// The catalogue operations for the state holders, and the front of the local watch-history
// database for the player and the title page. Nothing here throws: every failure, of the service
// or of the database, becomes a DataError.

#include "common/data_state.h"
#include "data/local/database/model/watch_data.h"
#include "data/local/database/model/watched_episode.h"
#include "data/local/database/model/watched_movie.h"
#include "data/local/database/model/watching_episode.h"
#include "data/remote/api_service/video_api_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>

class WatchDao;
class WatchedEpisodeDao;
class WatchedMovieDao;
class WatchingEpisodeDao;

// The named filters of a search request, with their defaults (the screen's SearchFilters differ:
// they start sorted by "date").
struct SearchOptions
{
    QString actor;
    QString ageRate;
    int country = 0;
    QString director;
    int genreId = 0;
    int imdb = 0;
    bool isDubbed = false;
    int language = 0;
    QString orderBy;
    QString type;
    int yearFrom = 0;
    int yearTo = 0;
};

class VideoRepository
{
public:
    VideoRepository(VideoApiService *api, WatchDao *watchDao, WatchedEpisodeDao *watchedEpisodeDao,
                    WatchedMovieDao *watchedMovieDao, WatchingEpisodeDao *watchingEpisodeDao);

    // On success the list also becomes TempDb::homeSections.
    QCoro::Task<DataState<QList<HomeSection>>> getHomeSections();
    QCoro::Task<DataState<QList<Post>>> getPostWithTaxonomy(QString taxonomy, qint64 id, int genre, QString type,
                                                            QString orderBy, int imdb, int page);
    QCoro::Task<DataState<QList<Post>>> getPosts(QString type, int genre, int imdb, QString orderBy,
                                                 QString broadcastStatus, QString dlboxType, QString miniSerial,
                                                 QString free, QString isDubbed, int page);
    QCoro::Task<DataState<QList<Post>>> getTop250Movies();
    QCoro::Task<DataState<QList<Post>>> getTop250Series();
    // A cancelled search ends as DataError with the client's cancellation text.
    QCoro::Task<DataState<QList<Post>>> search(QString query, QPointer<CancelToken> cancel, int page,
                                               SearchOptions filters = {});
    QCoro::Task<DataState<PostDetails>> getPostDetails(qint64 postId);
    QCoro::Task<DataState<LikeInfo>> likePost(qint64 postId, QString action);
    QCoro::Task<DataState<QList<Comment>>> getComments(qint64 postId, int page);
    QCoro::Task<DataState<NoData>> addComment(qint64 postId, QString comment);
    QCoro::Task<DataState<NoData>> updateWatchList(qint64 postId, QString action);
    QCoro::Task<DataState<QList<Post>>> getWatchList(int page);
    QCoro::Task<DataState<NoData>> saveWatchStatus(qint64 postId, QString status, qint64 seasonId, qint64 episodeId);
    QCoro::Task<DataState<QList<PlayStatus>>> getRecentlyViewed(int page);
    QCoro::Task<DataState<NoData>> deleteRecentlyViewed(qint64 postId);
    QCoro::Task<DataState<QList<Post>>> getListPosts(qint64 listId, int page);

    // Reports progress with zero-based indexes made one-based (a film's -1 becomes 0); times in
    // seconds. The answer is not looked at.
    QCoro::Task<> saveWatchStatusRemotely(qint64 postId, int seasonIndex, int episodeIndex, qint64 currentTime,
                                          qint64 duration);
    // Signed in only: sends every unsent progress row (numbered as saveWatchStatusRemotely does,
    // times in seconds) and marks each one the service accepted, unless it changed meanwhile.
    QCoro::Task<> saveUnsavedRemotelyData();

    // The local watch history. A missing row is a DataSuccess without data.
    QCoro::Task<DataState<WatchData>> getWatchData(qint64 id, int season, int episode);
    QCoro::Task<DataState<WatchData>> getLatestWatchData(qint64 id);
    // Stamps updatedAt and keeps exactly one row per post, season and episode; gives the row stored.
    QCoro::Task<DataState<WatchData>> saveWatchData(WatchData row);
    QCoro::Task<DataState<NoData>> deleteWatchDataWithId(qint64 id);
    // After a title or episode was reported as watched: its own row and the post's rows already
    // sent go; progress of other episodes not yet sent stays.
    QCoro::Task<DataState<NoData>> deleteReportedWatchData(qint64 id, int season, int episode);
    QCoro::Task<DataState<NoData>> saveWatchedMovie(WatchedMovie row);
    QCoro::Task<DataState<QList<WatchedEpisode>>> getWatchedEpisodes(qint64 id);
    // Stamps time with now; keeps one row per post, season and episode.
    QCoro::Task<DataState<NoData>> saveWatchedEpisode(WatchedEpisode row);
    QCoro::Task<DataState<WatchingEpisode>> getWatchingEpisode(qint64 id, int season, int episode);
    // Inserts, or updates time, duration and type of the stored row of the same post, season and
    // episode; gives the row stored.
    QCoro::Task<DataState<WatchingEpisode>> saveWatchingEpisode(WatchingEpisode row);
    QCoro::Task<DataState<NoData>> updateWatchingEpisode(WatchingEpisode row);
    QCoro::Task<DataState<NoData>> deleteWatchingEpisode(WatchingEpisode row);

    // The service's numbering of a zero-based season or episode index: from 1, and 0 for a film's -1.
    static qint64 serviceNumber(int index) { return index < 0 ? 0 : qint64(index) + 1; }

private:
    VideoApiService *m_api;
    WatchDao *m_watchDao;
    WatchedEpisodeDao *m_watchedEpisodeDao;
    WatchedMovieDao *m_watchedMovieDao;
    WatchingEpisodeDao *m_watchingEpisodeDao;
    QSet<qint64> m_sending; // pks of unsent rows with a report in flight
};
