#pragma once

// The watch history as the application builds it — one SQLite file, the DAOs of its four tables
// and the video repository over them — and a demo account's key, for the tests of the screens
// that read and write that history against the demo service.

#include "common/api_response.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/remote/api_service/base_api_service.h"
#include "data/remote/api_service/video_api_service.h"
#include "repository/video_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>
#include <optional>

struct WatchHistory
{
    WatchHistory(const QString &databasePath, VideoApiService *api)
        : db(VelmoraDatabase::open(databasePath))
        , watch(std::make_unique<WatchDao>(db.get()))
        , watchedEpisodes(std::make_unique<WatchedEpisodeDao>(db.get()))
        , watchedMovies(std::make_unique<WatchedMovieDao>(db.get()))
        , watchingEpisodes(std::make_unique<WatchingEpisodeDao>(db.get()))
        , repo(std::make_unique<VideoRepository>(api, watch.get(), watchedEpisodes.get(), watchedMovies.get(),
                                                 watchingEpisodes.get()))
    {
    }

    std::unique_ptr<VelmoraDatabase> db;
    std::unique_ptr<WatchDao> watch;
    std::unique_ptr<WatchedEpisodeDao> watchedEpisodes;
    std::unique_ptr<WatchedMovieDao> watchedMovies;
    std::unique_ptr<WatchingEpisodeDao> watchingEpisodes;
    std::unique_ptr<VideoRepository> repo;
};

// The api key of a demo account (password "velmora1234"); empty when the sign-in failed.
inline QString demoApiKey(DioHelper *dio, const QString &username)
{
    BaseApiService base(dio);
    std::optional<FormBody> form = FormBody{{"username", username}, {"password", QStringLiteral("velmora1234")}};
    auto login = QCoro::waitFor(base.post<QJsonValue>("/login", &rawResult, std::move(form)));
    if (!login.status || !login.result)
        return QString();
    return login.result->toObject().value("api_key").toString();
}
