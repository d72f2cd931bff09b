#pragma once

// Lookups shared by the stream choice, the player and the download choice: numeric keys of names
// and quality labels, and the default quality of a list of files.

#include "movie_info.h"

#include <QList>
#include <QString>
#include <QStringView>

// The integer value of the first run of ASCII digits in the text; 0 when there is no digit or the
// run does not fit a 64-bit signed integer.
qint64 numericKey(QStringView text);

// The label a group or file is shown and compared by: its main quality trimmed, or, when that is
// empty, its quality trimmed.
QString qualityLabel(const MovieInfo &info);
QString qualityLabel(const QualityInfo &group);

// Orders two names by numeric key, then by plain text (code-unit order). True when a comes first.
bool numericKeyLess(const QString &a, const QString &b);

// The position of the file to play by default (see PlaybackQualityPrefs for the preference):
// for each height in priority order, the first file whose main quality holds the height and "x264";
// then for each height the first file whose main quality holds the height; else 0. An empty list
// gives 0.
int defaultStreamQualityIndex(const QList<MovieInfo> &entries, int preference);
