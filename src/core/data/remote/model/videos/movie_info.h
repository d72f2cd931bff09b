#pragma once

// One file of a title (a film's file, or one episode in a quality group) and one quality group of
// a season's version type.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class MovieInfo
{
    Q_GADGET
    VELMORA_PROPERTY(QString, name)
    VELMORA_PROPERTY(QString, link)
    VELMORA_PROPERTY(QString, quality)
    VELMORA_PROPERTY(QString, mainQuality)
    VELMORA_PROPERTY(QString, qualityCode)
    VELMORA_PROPERTY(QString, subtitleTypes)
    VELMORA_PROPERTY(QString, encoder)
    VELMORA_PROPERTY(QString, size)

public:
    // Every key is text; absent or null reads as the empty text.
    static MovieInfo fromJson(const QJsonObject &obj);

    // "قسمت " and the trimmed name, or, when that is empty, "قسمت " and the given number (callers
    // pass the one-based position).
    Q_INVOKABLE QString episodeLabel(int number) const;

    bool operator==(const MovieInfo &) const = default;
};

class QualityInfo
{
    Q_GADGET
    VELMORA_PROPERTY(QString, quality)
    VELMORA_PROPERTY(QString, qualityCode)
    VELMORA_PROPERTY(QString, mainQuality)
    VELMORA_PROPERTY(QString, encoders)
    VELMORA_PROPERTY(QString, subtitleTypes)
    VELMORA_PROPERTY(QString, size)
    VELMORA_FIELD(QList<MovieInfo>, episodes)

public:
    static QualityInfo fromJson(const QJsonObject &obj);
    // The group with the given episodes and the other fields of `fields` (used by merging).
    static QualityInfo withEpisodes(const QualityInfo &fields, QList<MovieInfo> episodes);

    bool operator==(const QualityInfo &) const = default;
};
