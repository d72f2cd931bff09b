/*
 * Moves the player's preferences and the row of the episode being watched between the repositories
 * and the bloc's state. Loading preferences emits them as a state, while storing them emits
 * nothing. Saving an episode writes the row, reads it back and emits the result.
 */
#include "player_bloc.h"

#include "repository/app_repository.h"
#include "repository/video_repository.h"

#include <QtGlobal>

PlayerBloc::PlayerBloc(AppRepository *app, VideoRepository *videos, QObject *parent)
    : Bloc(PlayerInitial{}, parent), m_app(app), m_videos(videos)
{
}

void PlayerBloc::add(PlayerGetSubDefaultsEvent)
{
    PlayerGetSubDefaultsSuccess s;
    s.subTextColor = m_app->getSubTextColor();
    s.subBgColor = m_app->getSubBgColor();
    s.subFont = m_app->getSubFont();
    // Stored values are limited on reading too: a size of 200 becomes 72 and one of 5 becomes 10.
    s.subSize = qBound(kSubSizeMin, m_app->getSubSize(), kSubSizeMax);
    s.subMargin = qBound(kSubMarginMin, m_app->getSubMargin(), kSubMarginMax);
    s.speedIndex = qBound(0, m_app->getVideoSpeed(), 4);
    emitState(s);
}

void PlayerBloc::add(PlayerSetSubDefaultsEvent event)
{
    if (event.subTextColor)
        m_app->setSubTextColor(*event.subTextColor);
    if (event.subBgColor)
        m_app->setSubBgColor(*event.subBgColor);
    if (event.subFont)
        m_app->setSubFont(*event.subFont);
    if (event.subSize)
        m_app->setSubSize(qBound(kSubSizeMin, *event.subSize, kSubSizeMax));
    if (event.subMargin)
        m_app->setSubMargin(qBound(kSubMarginMin, *event.subMargin, kSubMarginMax));
    m_app->setVideoSpeed(qBound(0, event.speedIndex, 4));
}

QCoro::Task<> PlayerBloc::add(PlayerSaveWatchingEpisodeEvent event)
{
    // The guard is tested after each wait, before a member is used again.
    auto guard = alive();
    const WatchingEpisode row = event.episode;
    if (event.isNew) {
        DataState<WatchingEpisode> saved = co_await m_videos->saveWatchingEpisode(row);
        Q_UNUSED(saved);
    } else {
        DataState<NoData> updated = co_await m_videos->updateWatchingEpisode(row);
        Q_UNUSED(updated);
    }
    if (!guard)
        co_return;
    // Reads the row back by its key so that the state carries it as stored; when nothing is found,
    // the row that was passed in is emitted instead.
    DataState<WatchingEpisode> read = co_await m_videos->getWatchingEpisode(row.id, row.season, row.episode);
    if (!guard)
        co_return;
    WatchingEpisode result = row;
    if (read.data())
        result = *read.data();
    emitState(PlayerSaveWatchingEpisodeSuccess{result});
}
