#pragma once

// The continue-watching rules of the title page: which stored progress can be resumed, and the
// provisional progress recorded when playback starts (so the page offers to continue at once).

#include "repository/video_repository.h" // WatchData, the rows the repository hands out
#include "data/remote/model/videos/movie_download_box.h"
#include "data/remote/model/videos/movie_type.h"
#include "data/remote/model/videos/post_details.h"

#include <optional>

// What the player is opened with to resume: a series' season and episode positions, or a film's
// file position (in seasonIndex, episodeIndex -1).
struct ContinueWatchArgs
{
    PostDetails postDetails;
    MovieType movieType = MovieType::subtitle;
    int seasonIndex = 0;
    int episodeIndex = -1;
    bool autoResume = true;

    bool operator==(const ContinueWatchArgs &) const = default;
};

namespace continue_watch {

// The arguments that resume `watchData`, or none when the record no longer holds what it names.
std::optional<ContinueWatchArgs> playerArgsFor(const PostDetails &details, const WatchData &watchData, bool isSeries);
// The position of the stored quality among a film's files of one type: by quality code, else by
// quality text, else 0.
int movieQualityIndex(const MovieDownloadBox &box, MovieType type, const QString &qualityCode);
// The provisional progress of a playback about to start, or none when the arguments name no file.
std::optional<WatchData> optimisticWatchData(const ContinueWatchArgs &args, bool isSeries);
// Whether the page offers to continue: progress past 0, the record loaded, and resumable.
bool canContinue(const std::optional<PostDetails> &details, const std::optional<WatchData> &watchData, bool isSeries);

} // namespace continue_watch
