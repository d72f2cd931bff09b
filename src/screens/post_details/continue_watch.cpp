/*
 * Converts between stored watch progress and the arguments the player opens with. playerArgsFor
 * checks the progress against the title's current files, and canContinue asks it for the answer,
 * so an offer to continue and the actual resuming follow the same rules. optimisticWatchData goes
 * the other way, from player arguments to a progress record. For a film, seasonIndex carries the
 * file position in both directions.
 */
#include "continue_watch.h"

namespace continue_watch {

std::optional<ContinueWatchArgs> playerArgsFor(const PostDetails &details, const WatchData &watchData, bool isSeries)
{
    const MovieType type = movieTypeFromName(watchData.type);
    if (isSeries) {
        const auto &seasons = details.seriesDlbox();
        if (!seasons || seasons->isEmpty())
            return std::nullopt;
        // The positions come from stored progress and may no longer fit the list, so each is
        // checked before it is used as an index.
        if (watchData.season < 0 || watchData.season >= seasons->size())
            return std::nullopt;
        const SeriesDownloadBox &box = seasons->at(watchData.season).items();
        if (watchData.episode < 0 || watchData.episode >= box.getEpisodesCount())
            return std::nullopt;
        // The episode can exist and still have no file of the stored type.
        if (box.getAllQualityCodes(type, watchData.episode).isEmpty())
            return std::nullopt;
        return ContinueWatchArgs{details, type, watchData.season, watchData.episode, true};
    }
    const auto &box = details.moviesDlbox();
    if (!box || box->items(type).isEmpty())
        return std::nullopt;
    return ContinueWatchArgs{details, type, movieQualityIndex(*box, type, watchData.qualityCode), -1, true};
}

int movieQualityIndex(const MovieDownloadBox &box, MovieType type, const QString &qualityCode)
{
    const QList<MovieInfo> &files = box.items(type);
    // A full pass over the codes comes before the pass over quality texts, so a code match late in
    // the list beats a text match at the start.
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].qualityCode() == qualityCode)
            return i;
    }
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].quality() == qualityCode)
            return i;
    }
    // Position 0 names a real file only when the list is not empty, which playerArgsFor checks
    // before calling.
    return 0;
}

std::optional<WatchData> optimisticWatchData(const ContinueWatchArgs &args, bool isSeries)
{
    QString quality;
    QString qualityCode;
    if (isSeries) {
        const auto &seasons = args.postDetails.seriesDlbox();
        if (!seasons || args.seasonIndex < 0 || args.seasonIndex >= seasons->size())
            return std::nullopt;
        const QStringList info = seasons->at(args.seasonIndex).items().getEpisodeInfo(args.movieType, args.episodeIndex, 0);
        // The size is tested before the two entries are read. Either a quality text or a code is
        // enough; with both empty there is no file to record.
        if (info.size() < 2 || (info[0].isEmpty() && info[1].isEmpty()))
            return std::nullopt;
        quality = info[0];
        qualityCode = info[1];
    } else {
        const auto &box = args.postDetails.moviesDlbox();
        if (!box)
            return std::nullopt;
        // For a film this argument is the file position, despite the field's name.
        const QStringList info = box->getItemInfo(args.movieType, args.seasonIndex);
        if (info.size() < 2 || (info[0].isEmpty() && info[1].isEmpty()))
            return std::nullopt;
        quality = info[0];
        qualityCode = info[1];
    }
    WatchData data;
    data.id = args.postDetails.id();
    data.type = movieTypeName(args.movieType);
    data.quality = quality;
    data.qualityCode = qualityCode;
    // canContinue refuses a time of 0, so 1 is the smallest value that lets this record be offered
    // for resuming.
    data.time = 1;
    data.duration = 0;
    data.season = isSeries ? args.seasonIndex : -1;
    data.episode = isSeries ? args.episodeIndex : -1;
    return data;
}

bool canContinue(const std::optional<PostDetails> &details, const std::optional<WatchData> &watchData, bool isSeries)
{
    // The cheap checks come first and also guard the two dereferences below.
    if (!details || !watchData || watchData->time <= 0)
        return false;
    return playerArgsFor(*details, *watchData, isSeries).has_value();
}

} // namespace continue_watch
