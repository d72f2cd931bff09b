#pragma once

// The catalogue endpoints: home sections, archives and taxonomy listings, search, top-250 lists,
// title details, votes, comments, watchlist, watch status, recently viewed titles and the
// play-status report.

#include "base_api_service.h"
#include "data/remote/model/comment/comment.h"
#include "data/remote/model/videos/home_section.h"
#include "data/remote/model/videos/like_info.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"
#include "data/remote/model/videos/post_details.h"

#include <QList>

// The filters of an advanced search; every one is always sent.
struct SearchQuery
{
    QString s;         // the search text
    QString type;      // title kind key, empty for all
    int genreId = 0;   // 0 for all
    int imdb = 0;      // minimum IMDb score, 0 for any
    QString orderBy;   // sort key, empty for the default
    int country = 0;   // 0 for all
    int language = 0;  // 0 for all
    QString ageRate;   // empty for all
    QString actor;     // empty for none
    QString director;  // empty for none
    bool isDubbed = false;
    int yearFrom = 0;  // 0 for none
    int yearTo = 0;    // 0 for none
    int page = 1;

    // The fifteen keys in the order the service expects.
    QueryParams toQuery() const;
};

class VideoApiService : public BaseApiService
{
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<ApiResponse<QList<HomeSection>>> getHomeSections();
    QCoro::Task<ApiResponse<QList<Post>>> getPostWithTaxonomy(QString taxonomy, qint64 id, int genre, QString type,
                                                              QString orderBy, int imdb, int page);
    QCoro::Task<ApiResponse<QList<Post>>> getPosts(QString type, int genre, int imdb, QString orderBy,
                                                   QString broadcastStatus, QString dlboxType, QString miniSerial,
                                                   QString free, QString isDubbed, int page);
    QCoro::Task<ApiResponse<QList<Post>>> getTop250Movies();
    QCoro::Task<ApiResponse<QList<Post>>> getTop250Series();
    // Cancelling the token ends the request with the client's cancellation text.
    QCoro::Task<ApiResponse<QList<Post>>> search(SearchQuery query, QPointer<CancelToken> cancel = nullptr);
    QCoro::Task<ApiResponse<PostDetails>> getPostDetails(qint64 postId);
    // action: "like" or "dislike".
    QCoro::Task<ApiResponse<LikeInfo>> likePost(qint64 postId, QString action);
    QCoro::Task<ApiResponse<QList<Comment>>> getComments(qint64 postId, int page);
    QCoro::Task<ApiResponse<NoData>> addComment(qint64 postId, QString comment);
    // action: "add" or "remove".
    QCoro::Task<ApiResponse<NoData>> updateWatchList(qint64 postId, QString action);
    QCoro::Task<ApiResponse<QList<Post>>> getWatchList(int page);
    QCoro::Task<ApiResponse<NoData>> saveWatchStatus(qint64 postId, QString status, qint64 seasonId,
                                                     qint64 episodeId);
    QCoro::Task<ApiResponse<QList<PlayStatus>>> getRecentlyViewed(int page);
    // postId 0 clears the whole list.
    QCoro::Task<ApiResponse<NoData>> deleteRecentlyViewed(qint64 postId);
    QCoro::Task<ApiResponse<QList<Post>>> getListPosts(qint64 listId, int page);
    // Season and episode as the service counts them (from 1; 0 for a film); times in seconds.
    QCoro::Task<ApiResponse<NoData>> savePlayStatus(qint64 postId, qint64 seasonId, qint64 episodeId,
                                                    qint64 currentTime, qint64 duration);
};
