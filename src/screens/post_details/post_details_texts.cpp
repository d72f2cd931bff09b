/*
 * Turns counts, types and status values into display text, groups comments into threads and clamps
 * season and episode numbers, keeping no state between calls. ratingSuffix builds on votesText.
 * clampEpisode stays within 1..count when count is at least 1, which episodeCount ensures for its
 * own results.
 */
#include "post_details_texts.h"

#include <QHash>
#include <cmath>

namespace post_details_texts {

QString votesText(qint64 votes)
{
    if (votes < 1000)
        return QString::number(votes);
    if (votes < 10000)
        return QString::number(double(votes) / 1000.0, 'f', 1) + QLatin1Char('k');
    // llround takes halves away from zero: 12500 votes give 12.5 and so "13k".
    return QString::number(std::llround(double(votes) / 1000.0)) + QLatin1Char('k');
}

QString ratingSuffix(qint64 votes)
{
    if (votes < 1)
        return QStringLiteral("/10");
    return QStringLiteral("/10  (") + votesText(votes) + QLatin1Char(')');
}

QString roleLabel(const QString &type)
{
    if (type.compare(QLatin1String("actor"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("بازیگر");
    if (type.compare(QLatin1String("director"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("کارگردان");
    return type;
}

bool castClickable(qint64 id, const QString &type)
{
    return id > 0 && !type.trimmed().isEmpty();
}

QList<CommentThread> commentThreads(const QList<Comment> &comments)
{
    QList<CommentThread> threads;
    // Holds positions rather than pointers, because append can move the threads in memory. If an
    // id occurs twice, the later thread takes the replies.
    QHash<qint64, qsizetype> byId;
    for (const Comment &c : comments) {
        if (c.parentId() == 0) {
            byId.insert(c.id(), threads.size());
            threads.append(CommentThread{c, {}});
        }
    }
    // A separate pass lets a reply find its parent even when the reply was loaded first.
    for (const Comment &c : comments) {
        if (c.parentId() != 0 && byId.contains(c.parentId()))
            threads[byId.value(c.parentId())].replies.append(c);
    }
    return threads;
}

QStringList watchStatusValues()
{
    return {QStringLiteral("not_watched"), QStringLiteral("watching"), QStringLiteral("watched")};
}

QString watchStatusLabel(const QString &value)
{
    if (value == QLatin1String("watching"))
        return QStringLiteral("دارم می‌بینم");
    if (value == QLatin1String("watched"))
        return QStringLiteral("دیدمش رفت");
    return QStringLiteral("می‌خوام ببینم");
}

int clampSeason(qint64 season, int seasonCount)
{
    if (seasonCount < 1 || season < 1)
        return 1;
    // Compared as 64-bit before narrowing, so a huge number gives seasonCount instead of wrapping.
    return season > seasonCount ? seasonCount : int(season);
}

int episodeCount(const PostDetails &details, int season)
{
    const auto &seasons = details.seriesDlbox();
    if (!seasons || seasons->isEmpty() || season < 1 || season > seasons->size())
        return 1;
    // Seasons count from 1 and the list from 0: season 3 reads index 2.
    const int count = seasons->at(season - 1).items().getEpisodesCount();
    return count > 0 ? count : 1;
}

int clampEpisode(qint64 episode, int count)
{
    if (episode < 1)
        return 1;
    return episode > count ? count : int(episode);
}

} // namespace post_details_texts
