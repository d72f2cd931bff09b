#pragma once

// What the player route is opened with: one title, the version type, the season and episode
// positions (a film keeps its file position in seasonIndex), and optionally a downloaded file.

#include "data/remote/model/videos/movie_type.h"
#include "data/remote/model/videos/post_details.h"

#include <QMetaType>
#include <QString>

struct PlayerArgs
{
    Q_GADGET
    Q_PROPERTY(bool isLocalPlayback READ isLocalPlayback CONSTANT)
    Q_PROPERTY(QString filePath MEMBER filePath CONSTANT)
    Q_PROPERTY(int seasonIndex MEMBER seasonIndex CONSTANT)
    Q_PROPERTY(int episodeIndex MEMBER episodeIndex CONSTANT)
    Q_PROPERTY(bool autoResume MEMBER autoResume CONSTANT)

public:
    PostDetails postDetails;
    MovieType movieType = MovieType::subtitle;
    // Series: the season's position in the title's season list. Film: the file's position in the
    // type's list, or -1 to let the player choose by the quality preference.
    int seasonIndex = 0;
    // Series: the episode index. Film: -1.
    int episodeIndex = -1;
    // A downloaded file; when not empty the playback is local.
    QString filePath;
    // Resume stored progress without asking.
    bool autoResume = false;

    bool isLocalPlayback() const { return !filePath.isEmpty(); }
    bool isSeries() const { return postDetails.isSeries(); }

    // The arguments for playing a downloaded file: a stand-in title with id 0 named `title`, with
    // `thumbnailUrl` as its background, type subtitle, both positions 0, no automatic resume.
    static PlayerArgs localFile(const QString &filePath, const QString &thumbnailUrl, const QString &title);

    bool operator==(const PlayerArgs &) const = default;
};

Q_DECLARE_METATYPE(PlayerArgs)
