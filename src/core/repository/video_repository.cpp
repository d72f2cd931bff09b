/*
 * Serves post data from two sources: the remote service behind m_api and the local watch tables
 * behind the DAOs. Most service methods await one call and turn its answer into a DataState with
 * toDataState(), while the local ones run their DAO calls inside local(), which turns an exception
 * into an error state. saveUnsavedRemotelyData joins the two sides: it reads stored progress not
 * yet reported, sends it row by row and marks the accepted rows. It relies on the sign-in flag,
 * currentApiKey and m_sending, which can change each time it waits for an answer.
 */
#include "video_repository.h"

#include "common/logging.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/temp_db.h"

#include <QDateTime>

namespace {

// Runs a database step; a failure is logged and becomes the generic error.
template <typename T, typename F>
DataState<T> local(const char *what, F &&f)
{
    // f runs synchronously, so lambdas that capture a coroutine's parameters by reference finish
    // before that coroutine ends. Only std::exception and its subclasses are turned into an error;
    // anything else thrown passes through to the caller.
    try {
        return f();
    } catch (const std::exception &e) {
        qCWarning(lcStorage) << what << "failed:" << e.what();
        return DataError{genericErrorMessage()};
    }
}

// A missing row is not an error: an empty optional becomes a success without data. Callers have to
// test data() as well as isSuccess() before reading the row.
template <typename T>
DataState<T> fromOptional(const std::optional<T> &row)
{
    return DataSuccess<T>{row, QString()};
}

// Success for steps that return nothing. It means only that no exception was thrown, so a deletion
// that matched no row ends here too.
DataState<NoData> done()
{
    return DataSuccess<NoData>{std::nullopt, QString()};
}

// Milliseconds since the Unix epoch in UTC, so stored times do not shift with the time zone.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Only stores the pointers; nothing is read or sent yet. The objects must stay valid while a task
// is pending, because saveUnsavedRemotelyData uses the DAO again after the service has answered.
VideoRepository::VideoRepository(VideoApiService *api, WatchDao *watchDao, WatchedEpisodeDao *watchedEpisodeDao,
                                 WatchedMovieDao *watchedMovieDao, WatchingEpisodeDao *watchingEpisodeDao)
    : m_api(api)
    , m_watchDao(watchDao)
    , m_watchedEpisodeDao(watchedEpisodeDao)
    , m_watchedMovieDao(watchedMovieDao)
    , m_watchingEpisodeDao(watchingEpisodeDao)
{
}

// ---- Service operations: the standard conversion of the answer.

QCoro::Task<DataState<QList<HomeSection>>> VideoRepository::getHomeSections()
{
    const auto response = co_await m_api->getHomeSections();
    DataState<QList<HomeSection>> state = response.toDataState();
    // The shared value is replaced only by a success that carries data. After a failed or empty
    // answer the sections loaded earlier stay in TempDb.
    if (state.isSuccess() && state.data())
        TempDb::homeSections().setValue(*state.data());
    co_return state;
}

// Text parameters are taken by value because the coroutine may outlive the caller's arguments;
// each is then moved on into the service call.
QCoro::Task<DataState<QList<Post>>> VideoRepository::getPostWithTaxonomy(QString taxonomy, qint64 id, int genre,
                                                                         QString type, QString orderBy, int imdb,
                                                                         int page)
{
    const auto response = co_await m_api->getPostWithTaxonomy(std::move(taxonomy), id, genre, std::move(type),
                                                              std::move(orderBy), imdb, page);
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::getPosts(QString type, int genre, int imdb, QString orderBy,
                                                              QString broadcastStatus, QString dlboxType,
                                                              QString miniSerial, QString free, QString isDubbed,
                                                              int page)
{
    const auto response =
        co_await m_api->getPosts(std::move(type), genre, imdb, std::move(orderBy), std::move(broadcastStatus),
                                 std::move(dlboxType), std::move(miniSerial), std::move(free), std::move(isDubbed), page);
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::getTop250Movies()
{
    const auto response = co_await m_api->getTop250Movies();
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::getTop250Series()
{
    const auto response = co_await m_api->getTop250Series();
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::search(QString query, QPointer<CancelToken> cancel, int page,
                                                            SearchOptions filters)
{
    // The query is gathered from three places: the text and the page are separate parameters, the
    // rest is copied from filters. A new filter has to be copied here too, or it never reaches the
    // service.
    SearchQuery q;
    q.s = std::move(query);
    q.type = filters.type;
    q.genreId = filters.genreId;
    q.imdb = filters.imdb;
    q.orderBy = filters.orderBy;
    q.country = filters.country;
    q.language = filters.language;
    q.ageRate = filters.ageRate;
    q.actor = filters.actor;
    q.director = filters.director;
    q.isDubbed = filters.isDubbed;
    q.yearFrom = filters.yearFrom;
    q.yearTo = filters.yearTo;
    q.page = page;
    // cancel is a QPointer, so it turns null if the token is destroyed rather than dangling.
    const auto response = co_await m_api->search(std::move(q), cancel);
    co_return response.toDataState();
}

QCoro::Task<DataState<PostDetails>> VideoRepository::getPostDetails(qint64 postId)
{
    const auto response = co_await m_api->getPostDetails(postId);
    co_return response.toDataState();
}

QCoro::Task<DataState<LikeInfo>> VideoRepository::likePost(qint64 postId, QString action)
{
    const auto response = co_await m_api->likePost(postId, std::move(action));
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Comment>>> VideoRepository::getComments(qint64 postId, int page)
{
    const auto response = co_await m_api->getComments(postId, page);
    co_return response.toDataState();
}

QCoro::Task<DataState<NoData>> VideoRepository::addComment(qint64 postId, QString comment)
{
    const auto response = co_await m_api->addComment(postId, std::move(comment));
    co_return response.toDataState();
}

QCoro::Task<DataState<NoData>> VideoRepository::updateWatchList(qint64 postId, QString action)
{
    const auto response = co_await m_api->updateWatchList(postId, std::move(action));
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::getWatchList(int page)
{
    const auto response = co_await m_api->getWatchList(page);
    co_return response.toDataState();
}

// seasonId and episodeId go out unchanged, unlike the indexes in saveWatchStatusRemotely, which
// pass through serviceNumber first.
QCoro::Task<DataState<NoData>> VideoRepository::saveWatchStatus(qint64 postId, QString status, qint64 seasonId,
                                                                 qint64 episodeId)
{
    const auto response = co_await m_api->saveWatchStatus(postId, std::move(status), seasonId, episodeId);
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<PlayStatus>>> VideoRepository::getRecentlyViewed(int page)
{
    const auto response = co_await m_api->getRecentlyViewed(page);
    co_return response.toDataState();
}

// Only the service is asked to forget the post; rows in the local watch tables stay until
// deleteWatchDataWithId or deleteReportedWatchData is called.
QCoro::Task<DataState<NoData>> VideoRepository::deleteRecentlyViewed(qint64 postId)
{
    const auto response = co_await m_api->deleteRecentlyViewed(postId);
    co_return response.toDataState();
}

QCoro::Task<DataState<QList<Post>>> VideoRepository::getListPosts(qint64 listId, int page)
{
    const auto response = co_await m_api->getListPosts(listId, page);
    co_return response.toDataState();
}

// ---- Progress reports.

QCoro::Task<> VideoRepository::saveWatchStatusRemotely(qint64 postId, int seasonIndex, int episodeIndex,
                                                       qint64 currentTime, qint64 duration)
{
    const qint64 season = serviceNumber(seasonIndex);
    const qint64 episode = serviceNumber(episodeIndex);
    // The answer is dropped, so a caller cannot tell whether the report arrived. The times are
    // passed on as they come, and the resend below gives this same call seconds, so currentTime
    // and duration must be in seconds, not milliseconds.
    co_await m_api->savePlayStatus(postId, season, episode, currentTime, duration);
}

QCoro::Task<> VideoRepository::saveUnsavedRemotelyData()
{
    if (!TempDb::isLoggedIn().value())
        co_return;
    QList<WatchData> rows;
    try {
        rows = m_watchDao->getUnsavedRemotelyData();
    } catch (const std::exception &e) {
        qCWarning(lcStorage) << "Reading unsent progress failed:" << e.what();
        co_return;
    }
    // A copy, not a reference: the global key may change during a wait, and the loop compares
    // against the key it started with.
    const QString signedInKey = currentApiKey;
    for (const WatchData &row : rows) {
        // Progress belongs to the account that was signed in when the resend started: after a
        // sign-out or a sign-in to another account, nothing more goes out under this call.
        if (!TempDb::isLoggedIn().value() || currentApiKey != signedInKey)
            break;
        // A row whose report is already on its way (an overlapping call) is left to that call.
        if (!row.pk || m_sending.contains(*row.pk))
            continue;
        const qint64 pk = *row.pk;
        // Entered before the wait, so that an overlapping call that runs meanwhile sees the key
        // and skips the row. The set has no lock, so these calls must share one thread.
        m_sending.insert(pk);
        // The same numbering as the threshold report: the service counts seasons and episodes from 1.
        const qint64 season = serviceNumber(row.season);
        const qint64 episode = serviceNumber(row.episode);
        // Rows hold milliseconds and the service takes seconds. Integer division drops the
        // remainder: 65,500 becomes 65.
        const qint64 seconds = row.time / 1000;
        const qint64 durationSeconds = row.duration / 1000;
        const auto response = co_await m_api->savePlayStatus(row.id, season, episode, seconds, durationSeconds);
        // Released whether or not the report was accepted, otherwise a refused row would be
        // skipped by later calls too.
        m_sending.remove(pk);
        // A refused row keeps its unsent flag for a later call, and the loop goes on with the next
        // one.
        if (!response.status)
            continue;
        try {
            // Mark the row as it was sent; progress saved while the report travelled stays unsent,
            // so newer positions are neither overwritten nor lost.
            m_watchDao->database()->transaction([&] {
                // Read again because row is a snapshot from before the wait. If it was sent at
                // 60,000 ms and saveWatchData has since stored 75,000 ms, time differs and the row
                // is left alone. A row deleted meanwhile is not recreated.
                const auto current = m_watchDao->getData(row.id, row.season, row.episode);
                if (!current || current->pk != row.pk || current->updatedAt != row.updatedAt
                    || current->time != row.time || current->isSavedRemotely)
                    return;
                WatchData sent = *current;
                sent.isSavedRemotely = true;
                m_watchDao->update(sent);
            });
        } catch (const std::exception &e) {
            // A failure here leaves the row unsent, so a later call may report the same position
            // twice.
            qCWarning(lcStorage) << "Marking progress as sent failed:" << e.what();
        }
    }
}

// ---- Local watch history.

QCoro::Task<DataState<WatchData>> VideoRepository::getWatchData(qint64 id, int season, int episode)
{
    co_return local<WatchData>("Reading watch data",
                               [&] { return fromOptional(m_watchDao->getData(id, season, episode)); });
}

QCoro::Task<DataState<WatchData>> VideoRepository::getLatestWatchData(qint64 id)
{
    co_return local<WatchData>("Reading the latest watch data",
                               [&] { return fromOptional(m_watchDao->getLatestById(id)); });
}

QCoro::Task<DataState<WatchData>> VideoRepository::saveWatchData(WatchData row)
{
    // Replaces any time the caller set. The resend compares this stamp to notice that a row was
    // saved again during its report.
    row.updatedAt = nowMs();
    co_return local<WatchData>("Saving watch data", [&] {
        // One transaction: the read, the write and the clean-up cannot interleave with another
        // save, from this process or another, so one row remains per post, season and episode.
        return m_watchDao->database()->transaction([&]() -> DataState<WatchData> {
            const auto existing = m_watchDao->getData(row.id, row.season, row.episode);
            WatchData stored = row;
            // The caller's pk is ignored: the key comes from the insert or from the row already
            // stored. On an update the other fields, isSavedRemotely included, are taken from the
            // caller's row.
            if (!existing || !existing->pk) {
                stored.pk = m_watchDao->insert(row);
            } else {
                stored.pk = existing->pk;
                m_watchDao->update(stored);
            }
            // Must follow the insert or update, since it needs the key of the row to keep.
            m_watchDao->deleteDuplicatesExcept(stored.id, stored.season, stored.episode, *stored.pk);
            return DataState<WatchData>::success(stored);
        });
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::deleteWatchDataWithId(qint64 id)
{
    co_return local<NoData>("Deleting watch data", [&] {
        m_watchDao->deleteWithId(id);
        return done();
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::deleteReportedWatchData(qint64 id, int season, int episode)
{
    co_return local<NoData>("Deleting reported watch data", [&] {
        m_watchDao->deleteReported(id, season, episode);
        return done();
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::saveWatchedMovie(WatchedMovie row)
{
    co_return local<NoData>("Saving a watched title", [&] {
        // Stored as the caller filled it in; unlike saveWatchedEpisode, no time is stamped here.
        m_watchedMovieDao->insert(row);
        return done();
    });
}

QCoro::Task<DataState<QList<WatchedEpisode>>> VideoRepository::getWatchedEpisodes(qint64 id)
{
    co_return local<QList<WatchedEpisode>>("Reading watched episodes", [&] {
        // With no episodes marked, this is a success holding an empty list, not one without data.
        return DataState<QList<WatchedEpisode>>::success(m_watchedEpisodeDao->getWatchedEpisodes(id));
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::saveWatchedEpisode(WatchedEpisode row)
{
    // This stamp is kept only for a first marking; if the episode is already stored, the new row
    // is discarded along with it.
    row.time = nowMs();
    co_return local<NoData>("Saving a watched episode", [&] {
        // One row per episode: a second marking of the same episode keeps the first.
        const QList<WatchedEpisode> stored = m_watchedEpisodeDao->getWatchedEpisodes(row.id);
        for (const WatchedEpisode &w : stored) {
            if (w.season == row.season && w.episode == row.episode)
                return done();
        }
        m_watchedEpisodeDao->insert(row);
        return done();
    });
}

QCoro::Task<DataState<WatchingEpisode>> VideoRepository::getWatchingEpisode(qint64 id, int season, int episode)
{
    co_return local<WatchingEpisode>("Reading the episode being watched",
                                     [&] { return fromOptional(m_watchingEpisodeDao->getEpisode(id, season, episode)); });
}

QCoro::Task<DataState<WatchingEpisode>> VideoRepository::saveWatchingEpisode(WatchingEpisode row)
{
    co_return local<WatchingEpisode>("Saving the episode being watched", [&] {
        return m_watchingEpisodeDao->database()->transaction([&]() -> DataState<WatchingEpisode> {
            auto existing = m_watchingEpisodeDao->getEpisode(row.id, row.season, row.episode);
            if (!existing) {
                WatchingEpisode stored = row;
                stored.pk = m_watchingEpisodeDao->insert(row);
                return DataState<WatchingEpisode>::success(stored);
            }
            // Only these three fields are taken from the caller; the key and the rest of the
            // stored row are kept. The result is the stored row with its pk, not the caller's
            // copy.
            existing->time = row.time;
            existing->duration = row.duration;
            existing->type = row.type;
            m_watchingEpisodeDao->update(*existing);
            return DataState<WatchingEpisode>::success(*existing);
        });
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::updateWatchingEpisode(WatchingEpisode row)
{
    co_return local<NoData>("Updating the episode being watched", [&] {
        // Writes the row as given, without the look-up by post, season and episode that
        // saveWatchingEpisode does first.
        m_watchingEpisodeDao->update(row);
        return done();
    });
}

QCoro::Task<DataState<NoData>> VideoRepository::deleteWatchingEpisode(WatchingEpisode row)
{
    co_return local<NoData>("Deleting the episode being watched", [&] {
        m_watchingEpisodeDao->deleteEpisode(row);
        return done();
    });
}
