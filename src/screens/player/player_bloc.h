#pragma once

// The player's state holder for what it stores: the subtitle style and speed preferences, and the
// episode being watched. The playback itself is run by PlayerController.

#include "common/bloc.h"
#include "repository/video_repository.h" // WatchingEpisode

#include <QCoroTask>
#include <optional>
#include <variant>

class AppRepository;
class VideoRepository;

struct PlayerGetSubDefaultsEvent
{
};

// Each given subtitle value is written; the speed index always is.
struct PlayerSetSubDefaultsEvent
{
    std::optional<int> subTextColor;
    std::optional<int> subBgColor;
    std::optional<int> subFont;
    std::optional<int> subSize;
    std::optional<int> subMargin;
    int speedIndex = 1;
};

// isNew: insert (or update the row of the same post, season and episode); else update by key.
struct PlayerSaveWatchingEpisodeEvent
{
    WatchingEpisode episode;
    bool isNew = true;
};

struct PlayerInitial
{
};

// The stored style, read so that the screen can use it as it is: size 10 to 72, margin 4 to 150
// and speed index 0 to 4 (the settings page writes the same keys).
struct PlayerGetSubDefaultsSuccess
{
    int subTextColor = 0;
    int subBgColor = 2;
    int subFont = 1;
    int subSize = 30;
    int subMargin = 69;
    int speedIndex = 1;
};

struct PlayerSaveWatchingEpisodeSuccess
{
    WatchingEpisode episode;
};

using PlayerState = std::variant<PlayerInitial, PlayerGetSubDefaultsSuccess, PlayerSaveWatchingEpisodeSuccess>;

class PlayerBloc : public Bloc<PlayerState>
{
    Q_OBJECT

public:
    PlayerBloc(AppRepository *app, VideoRepository *videos, QObject *parent = nullptr);

    void add(PlayerGetSubDefaultsEvent event);
    void add(PlayerSetSubDefaultsEvent event);
    // The returned task ends once the state is emitted (callers may ignore it).
    QCoro::Task<> add(PlayerSaveWatchingEpisodeEvent event);

    static constexpr int kSubSizeMin = 10;
    static constexpr int kSubSizeMax = 72;
    static constexpr int kSubMarginMin = 4;
    static constexpr int kSubMarginMax = 150;

private:
    AppRepository *m_app;
    VideoRepository *m_videos;
};
