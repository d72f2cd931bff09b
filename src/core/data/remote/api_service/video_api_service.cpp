/*
 * Builds the catalogue requests and hands them to the base class's get, post and del, together
 * with the reader that turns the answer into records. Identifiers mostly go into the path, filters
 * and pages into the query, and user input or progress into a form. Methods return the base's task
 * directly and keep nothing between calls. SearchQuery gathers the search filters and becomes a
 * query only when search is called.
 */
#include "video_api_service.h"

namespace {

// Path pieces and query values are text, so numbers pass through here; form values can stay
// qint64. An int argument widens without loss.
QString num(qint64 v)
{
    return QString::number(v);
}

} // namespace

// Unset filters are not left out: a default query with the text "dune" still sends genre_id=0, an
// empty type and page=1. A new filter needs both a field and a pair here.
QueryParams SearchQuery::toQuery() const
{
    return {
        {QStringLiteral("s"), s},
        {QStringLiteral("type"), type},
        {QStringLiteral("genre_id"), num(genreId)},
        {QStringLiteral("imdb"), num(imdb)},
        {QStringLiteral("orderby"), orderBy},
        {QStringLiteral("country"), num(country)},
        {QStringLiteral("language"), num(language)},
        {QStringLiteral("age_rate"), ageRate},
        {QStringLiteral("network"), QStringLiteral("0")},
        {QStringLiteral("actor"), actor},
        {QStringLiteral("director"), director},
        {QStringLiteral("is_dubbed"), isDubbed ? QStringLiteral("on") : QString()},
        {QStringLiteral("year_from"), num(yearFrom)},
        {QStringLiteral("year_to"), num(yearTo)},
        {QStringLiteral("page"), num(page)},
    };
}

// Uses the section type's own reader in place of the json list reader that the other lists here
// share.
QCoro::Task<ApiResponse<QList<HomeSection>>> VideoApiService::getHomeSections()
{
    return get<QList<HomeSection>>(QStringLiteral("/home/sections"), &HomeSection::createFromJson);
}

// The keys differ from those of the search: "genre" and "order_by" here, "genre_id" and "orderby"
// in SearchQuery::toQuery. They cannot be swapped between the two requests.
QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getPostWithTaxonomy(QString taxonomy, qint64 id, int genre,
                                                                           QString type, QString orderBy, int imdb,
                                                                           int page)
{
    QString path = QStringLiteral("/archive/") + pathSegment(taxonomy) + QLatin1Char('/') + num(id);
    QueryParams query{
        {QStringLiteral("genre"), num(genre)},
        {QStringLiteral("type"), std::move(type)},
        {QStringLiteral("order_by"), std::move(orderBy)},
        {QStringLiteral("imdb"), num(imdb)},
        {QStringLiteral("page"), num(page)},
    };
    return get<QList<Post>>(std::move(path), &json::objectListResult<Post>, std::move(query));
}

// The type is a path segment here, whereas getPostWithTaxonomy sends it in the query. The status,
// free and dubbed filters are texts passed on unchanged, and an empty one still sends its key.
QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getPosts(QString type, int genre, int imdb, QString orderBy,
                                                                QString broadcastStatus, QString dlboxType,
                                                                QString miniSerial, QString free, QString isDubbed,
                                                                int page)
{
    QString path = QStringLiteral("/archive/") + pathSegment(type);
    QueryParams query{
        {QStringLiteral("genre"), num(genre)},
        {QStringLiteral("imdb"), num(imdb)},
        {QStringLiteral("order_by"), std::move(orderBy)},
        {QStringLiteral("broadcast_status"), std::move(broadcastStatus)},
        {QStringLiteral("dlbox_type"), std::move(dlboxType)},
        {QStringLiteral("mini_serial"), std::move(miniSerial)},
        {QStringLiteral("free"), std::move(free)},
        {QStringLiteral("is_dubbed"), std::move(isDubbed)},
        {QStringLiteral("page"), num(page)},
    };
    return get<QList<Post>>(std::move(path), &json::objectListResult<Post>, std::move(query));
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getTop250Movies()
{
    return get<QList<Post>>(QStringLiteral("/top-250-movies"), &json::objectListResult<Post>);
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getTop250Series()
{
    return get<QList<Post>>(QStringLiteral("/top-250-series"), &json::objectListResult<Post>);
}

// The query is held by value and turned into pairs before the request is made, so later edits to
// the caller's filters have no effect. The QPointer becomes null by itself if the token object is
// destroyed.
QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::search(SearchQuery query, QPointer<CancelToken> cancel)
{
    return get<QList<Post>>(QStringLiteral("/advanced_search"), &json::objectListResult<Post>, query.toQuery(), cancel);
}

QCoro::Task<ApiResponse<PostDetails>> VideoApiService::getPostDetails(qint64 postId)
{
    return get<PostDetails>(QStringLiteral("/post/") + num(postId), &json::objectResult<PostDetails>);
}

// The vote is cast with a get, and the answer brings a LikeInfo. Post 42 with "like" gives
// "/like_dislike/post/42/like".
QCoro::Task<ApiResponse<LikeInfo>> VideoApiService::likePost(qint64 postId, QString action)
{
    QString path = QStringLiteral("/like_dislike/post/") + num(postId) + QLatin1Char('/') + action;
    return get<LikeInfo>(std::move(path), &json::objectResult<LikeInfo>);
}

QCoro::Task<ApiResponse<QList<Comment>>> VideoApiService::getComments(qint64 postId, int page)
{
    QString path = QStringLiteral("/post/") + num(postId) + QStringLiteral("/comments");
    return get<QList<Comment>>(std::move(path), &json::objectListResult<Comment>, pageQuery(page));
}

// Only the text is the caller's choice; the spoiler mark and the comment id are always zero.
QCoro::Task<ApiResponse<NoData>> VideoApiService::addComment(qint64 postId, QString comment)
{
    QString path = QStringLiteral("/comment/") + num(postId) + QStringLiteral("/add");
    FormBody form{
        {QStringLiteral("comment"), std::move(comment)},
        {QStringLiteral("spoil_comment"), qint64(0)},
        {QStringLiteral("comment_id"), qint64(0)},
    };
    return post<NoData>(std::move(path), &ignoreResult, std::move(form));
}

// The path says everything, so the post has no form: title 42 with "add" gives
// "/watchlist/42/add".
QCoro::Task<ApiResponse<NoData>> VideoApiService::updateWatchList(qint64 postId, QString action)
{
    QString path = QStringLiteral("/watchlist/") + num(postId) + QLatin1Char('/') + action;
    return post<NoData>(std::move(path), &ignoreResult);
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getWatchList(int page)
{
    return get<QList<Post>>(QStringLiteral("/watchlist/list"), &json::objectListResult<Post>, pageQuery(page));
}

// The title is in the path, while season and episode are form fields that are sent even when zero.
QCoro::Task<ApiResponse<NoData>> VideoApiService::saveWatchStatus(qint64 postId, QString status, qint64 seasonId,
                                                                  qint64 episodeId)
{
    QString path = QStringLiteral("/post/") + num(postId) + QStringLiteral("/save-watch-status");
    FormBody form{
        {QStringLiteral("watch_status"), std::move(status)},
        {QStringLiteral("season_id"), seasonId},
        {QStringLiteral("episode_id"), episodeId},
    };
    return post<NoData>(std::move(path), &ignoreResult, std::move(form));
}

QCoro::Task<ApiResponse<QList<PlayStatus>>> VideoApiService::getRecentlyViewed(int page)
{
    return get<QList<PlayStatus>>(QStringLiteral("/recently_viewed"), &json::objectListResult<PlayStatus>,
                                  pageQuery(page));
}

// Zero takes no special branch; it simply yields "/recently_viewed/0/delete".
QCoro::Task<ApiResponse<NoData>> VideoApiService::deleteRecentlyViewed(qint64 postId)
{
    return del<NoData>(QStringLiteral("/recently_viewed/") + num(postId) + QStringLiteral("/delete"), &ignoreResult);
}

// Reads the titles of one personal list; the lists themselves come from
// UserApiService::getUserLists.
QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getListPosts(qint64 listId, int page)
{
    QString path = QStringLiteral("/lists/") + num(listId) + QStringLiteral("/posts");
    return get<QList<Post>>(std::move(path), &json::objectListResult<Post>, pageQuery(page));
}

// The title id is a form field here, not part of the path as in saveWatchStatus. All five
// arguments are qint64, so the compiler will not notice a swapped pair such as position and
// duration.
QCoro::Task<ApiResponse<NoData>> VideoApiService::savePlayStatus(qint64 postId, qint64 seasonId, qint64 episodeId,
                                                                 qint64 currentTime, qint64 duration)
{
    FormBody form{
        {QStringLiteral("post_id"), postId},
        {QStringLiteral("season_id"), seasonId},
        {QStringLiteral("episode_id"), episodeId},
        {QStringLiteral("current_time"), currentTime},
        {QStringLiteral("duration"), duration},
    };
    return post<NoData>(QStringLiteral("/save-play-status-data"), &ignoreResult, std::move(form));
}
