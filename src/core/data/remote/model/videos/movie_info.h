#pragma once

// One file of a title (a film's file, or one episode in a quality group) and one quality group of
// a season's version type.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The record keeps its JSON object, checked when read, and gives each text on request: a title's
// details carry thousands of files of which a viewer opens a few, so no text is copied up front.
#define VELMORA_FILE_TEXT(name, jsonKey)                                                            \
    Q_PROPERTY(QString name READ name CONSTANT)                                                     \
public:                                                                                             \
    QString name() const { return m_obj.value(QLatin1StringView(jsonKey)).toString(); }

class MovieInfo
{
    Q_GADGET
    VELMORA_FILE_TEXT(name, "name")
    VELMORA_FILE_TEXT(link, "link")
    VELMORA_FILE_TEXT(quality, "quality")
    VELMORA_FILE_TEXT(mainQuality, "main_quality")
    VELMORA_FILE_TEXT(qualityCode, "quality_code")
    VELMORA_FILE_TEXT(subtitleTypes, "subtitle_types")
    VELMORA_FILE_TEXT(encoder, "encoder")
    VELMORA_FILE_TEXT(size, "size")

public:
    // Every key is text; absent or null reads as the empty text; any other kind fails.
    static MovieInfo fromJson(const QJsonObject &obj);

    // "قسمت " and the trimmed name, or, when that is empty, "قسمت " and the given number (callers
    // pass the one-based position).
    Q_INVOKABLE QString episodeLabel(int number) const;

    // Equal when every text is equal (keys the record does not read are not compared).
    bool operator==(const MovieInfo &other) const;

private:
    QJsonObject m_obj;
};

#undef VELMORA_FILE_TEXT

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
