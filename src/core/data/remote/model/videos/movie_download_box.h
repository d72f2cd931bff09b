#pragma once

// A film's files, one list per version type.

#include "movie_info.h"
#include "movie_type.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <array>

class MovieDownloadBox
{
public:
    // The keys "subtitle", "dubbed", "native" and "screen", each a list of file objects; absent or
    // null gives an empty list.
    static MovieDownloadBox fromJson(const QJsonObject &obj);

    // The files of one version type, in the service's order.
    const QList<MovieInfo> &items(MovieType type) const;
    // True when no type has a file.
    bool isEmpty() const;

    // One text per file: quality, " - ", encoder (the separator is there even without an encoder).
    QStringList getQualities(MovieType type) const;
    // The file's link; the empty text when the index is outside the list.
    QString getLink(MovieType type, int index) const;
    // Quality, quality code and encoder of the file; three empty texts when the index is outside
    // the list.
    QStringList getItemInfo(MovieType type, int index) const;
    // defaultStreamQualityIndex over the type's files.
    int getDefaultQualityIndex(MovieType type, int preference) const;

    bool operator==(const MovieDownloadBox &) const = default;

private:
    std::array<QList<MovieInfo>, 4> m_lists;
};
