#include "video_api_service.h"

// Every call builds its path, query and converter as named locals before awaiting: g++ 12
// mishandles temporaries inside co_await expressions.

namespace {

QString num(qint64 v)
{
    return QString::number(v);
}

ResultConverter<QList<Post>> postList()
{
    return &json::objectListResult<Post>;
}

} // namespace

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

QCoro::Task<ApiResponse<QList<HomeSection>>> VideoApiService::getHomeSections()
{
    ResultConverter<QList<HomeSection>> convert = &HomeSection::createFromJson;
    QString path = QStringLiteral("/home/sections");
    auto response = co_await get<QList<HomeSection>>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getPostWithTaxonomy(QString taxonomy, qint64 id, int genre,
                                                                           QString type, QString orderBy, int imdb,
                                                                           int page)
{
    QString path = QStringLiteral("/archive/") + pathSegment(taxonomy) + QLatin1Char('/') + num(id);
    QueryParams query{
        {QStringLiteral("genre"), num(genre)},
        {QStringLiteral("type"), type},
        {QStringLiteral("order_by"), orderBy},
        {QStringLiteral("imdb"), num(imdb)},
        {QStringLiteral("page"), num(page)},
    };
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getPosts(QString type, int genre, int imdb, QString orderBy,
                                                                QString broadcastStatus, QString dlboxType,
                                                                QString miniSerial, QString free, QString isDubbed,
                                                                int page)
{
    QString path = QStringLiteral("/archive/") + pathSegment(type);
    QueryParams query{
        {QStringLiteral("genre"), num(genre)},
        {QStringLiteral("imdb"), num(imdb)},
        {QStringLiteral("order_by"), orderBy},
        {QStringLiteral("broadcast_status"), broadcastStatus},
        {QStringLiteral("dlbox_type"), dlboxType},
        {QStringLiteral("mini_serial"), miniSerial},
        {QStringLiteral("free"), free},
        {QStringLiteral("is_dubbed"), isDubbed},
        {QStringLiteral("page"), num(page)},
    };
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getTop250Movies()
{
    QString path = QStringLiteral("/top-250-movies");
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getTop250Series()
{
    QString path = QStringLiteral("/top-250-series");
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::search(SearchQuery query, QPointer<CancelToken> cancel)
{
    QString path = QStringLiteral("/advanced_search");
    QueryParams params = query.toQuery();
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert), std::move(params), cancel);
    co_return response;
}

QCoro::Task<ApiResponse<PostDetails>> VideoApiService::getPostDetails(qint64 postId)
{
    QString path = QStringLiteral("/post/") + num(postId);
    ResultConverter<PostDetails> convert = &json::objectResult<PostDetails>;
    auto response = co_await get<PostDetails>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<LikeInfo>> VideoApiService::likePost(qint64 postId, QString action)
{
    QString path = QStringLiteral("/like_dislike/post/") + num(postId) + QLatin1Char('/') + action;
    ResultConverter<LikeInfo> convert = &json::objectResult<LikeInfo>;
    auto response = co_await get<LikeInfo>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Comment>>> VideoApiService::getComments(qint64 postId, int page)
{
    QString path = QStringLiteral("/post/") + num(postId) + QStringLiteral("/comments");
    QueryParams query{{QStringLiteral("page"), num(page)}};
    ResultConverter<QList<Comment>> convert = &json::objectListResult<Comment>;
    auto response = co_await get<QList<Comment>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<NoData>> VideoApiService::addComment(qint64 postId, QString comment)
{
    QString path = QStringLiteral("/comment/") + num(postId) + QStringLiteral("/add");
    std::optional<FormBody> body = FormBody{
        {QStringLiteral("comment"), comment},
        {QStringLiteral("spoil_comment"), qint64(0)},
        {QStringLiteral("comment_id"), qint64(0)},
    };
    ResultConverter<NoData> convert = &ignoreResult;
    auto response = co_await post<NoData>(std::move(path), std::move(convert), std::move(body));
    co_return response;
}

QCoro::Task<ApiResponse<NoData>> VideoApiService::updateWatchList(qint64 postId, QString action)
{
    QString path = QStringLiteral("/watchlist/") + num(postId) + QLatin1Char('/') + action;
    ResultConverter<NoData> convert = &ignoreResult;
    auto response = co_await post<NoData>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getWatchList(int page)
{
    QString path = QStringLiteral("/watchlist/list");
    QueryParams query{{QStringLiteral("page"), num(page)}};
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<NoData>> VideoApiService::saveWatchStatus(qint64 postId, QString status, qint64 seasonId,
                                                                  qint64 episodeId)
{
    QString path = QStringLiteral("/post/") + num(postId) + QStringLiteral("/save-watch-status");
    std::optional<FormBody> body = FormBody{
        {QStringLiteral("watch_status"), status},
        {QStringLiteral("season_id"), seasonId},
        {QStringLiteral("episode_id"), episodeId},
    };
    ResultConverter<NoData> convert = &ignoreResult;
    auto response = co_await post<NoData>(std::move(path), std::move(convert), std::move(body));
    co_return response;
}

QCoro::Task<ApiResponse<QList<PlayStatus>>> VideoApiService::getRecentlyViewed(int page)
{
    QString path = QStringLiteral("/recently_viewed");
    QueryParams query{{QStringLiteral("page"), num(page)}};
    ResultConverter<QList<PlayStatus>> convert = &json::objectListResult<PlayStatus>;
    auto response = co_await get<QList<PlayStatus>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<NoData>> VideoApiService::deleteRecentlyViewed(qint64 postId)
{
    QString path = QStringLiteral("/recently_viewed/") + num(postId) + QStringLiteral("/delete");
    ResultConverter<NoData> convert = &ignoreResult;
    auto response = co_await del<NoData>(std::move(path), std::move(convert));
    co_return response;
}

QCoro::Task<ApiResponse<QList<Post>>> VideoApiService::getListPosts(qint64 listId, int page)
{
    QString path = QStringLiteral("/lists/") + num(listId) + QStringLiteral("/posts");
    QueryParams query{{QStringLiteral("page"), num(page)}};
    auto convert = postList();
    auto response = co_await get<QList<Post>>(std::move(path), std::move(convert), std::move(query));
    co_return response;
}

QCoro::Task<ApiResponse<NoData>> VideoApiService::savePlayStatus(qint64 postId, qint64 seasonId, qint64 episodeId,
                                                                 qint64 currentTime, qint64 duration)
{
    QString path = QStringLiteral("/save-play-status-data");
    std::optional<FormBody> body = FormBody{
        {QStringLiteral("post_id"), postId},
        {QStringLiteral("season_id"), seasonId},
        {QStringLiteral("episode_id"), episodeId},
        {QStringLiteral("current_time"), currentTime},
        {QStringLiteral("duration"), duration},
    };
    ResultConverter<NoData> convert = &ignoreResult;
    auto response = co_await post<NoData>(std::move(path), std::move(convert), std::move(body));
    co_return response;
}
