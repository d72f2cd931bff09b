/*
 * Serves the ranked titles to the view as a flat, read-only list, replaced as a whole by setPosts.
 * Nothing but the posts is stored: rank, badge size and fallback texts are worked out from the row
 * and its post at each data call.
 */
#include "top250_cards_model.h"

#include "data/local/temp_db.h"

void Top250CardsModel::setPosts(QList<Post> posts)
{
    // The list is swapped between the two reset calls, so views drop their old indexes and read
    // everything again.
    beginResetModel();
    m_posts = std::move(posts);
    endResetModel();
}

int Top250CardsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_posts.size());
}

// The limits follow the number of digits: rank 9 gives 32, rank 10 gives 38 and rank 100 gives 46.
// badgeFontSize changes at the same ranks, so keep the two in step.
int Top250CardsModel::badgeWidth(int rank)
{
    if (rank < 10)
        return 32;
    return rank < 100 ? 38 : 46;
}

int Top250CardsModel::badgeFontSize(int rank)
{
    if (rank < 10)
        return 20;
    return rank < 100 ? 17 : 14;
}

QString Top250CardsModel::cardTitle(const Post &post)
{
    const QString title = post.title();
    return title.isEmpty() ? post.faTitle() : title;
}

QVariant Top250CardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_posts.size())
        return {};
    const Post &post = m_posts.at(index.row());
    // The rank is purely the position, so the posts must arrive already in ranking order; row 0 is
    // rank 1.
    const int rank = index.row() + 1;
    switch (role) {
    case RecordRole:
        return QVariant::fromValue(post);
    case RankRole:
        return rank;
    case RankTextRole:
        return QString::number(rank);
    case BadgeWidthRole:
        return badgeWidth(rank);
    case BadgeFontSizeRole:
        return badgeFontSize(rank);
    case TitleRole:
        return cardTitle(post);
    case GenresRole:
        return genreLabels(post.genresId(), TempDb::genres, 4);
    case YearRole: {
        const QString year = post.releaseYear();
        return year == QLatin1String("0") ? QString() : year;
    }
    case RatingRole:
        return post.imdbRate();
    case ShowDotRole:
        return post.releaseYear() != QLatin1String("0") && !post.imdbRate().isEmpty();
    case PosterRole:
        return post.thumbnail();
    case BackgroundRole: {
        const QString bg = post.bgThumbnail();
        return bg.isEmpty() ? post.thumbnail() : bg;
    }
    case AvailableRole:
        return post.id() != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> Top250CardsModel::roleNames() const
{
    // These are the names QML delegates bind to; a new role needs an entry here as well as a case
    // in data.
    return {{RecordRole, "record"},       {RankRole, "rank"},
            {RankTextRole, "rankText"},   {BadgeWidthRole, "badgeWidth"},
            {BadgeFontSizeRole, "badgeFontSize"}, {TitleRole, "cardTitle"},
            {GenresRole, "genres"},       {YearRole, "year"},
            {RatingRole, "rating"},       {ShowDotRole, "showDot"},
            {PosterRole, "poster"},       {BackgroundRole, "background"},
            {AvailableRole, "available"}};
}
