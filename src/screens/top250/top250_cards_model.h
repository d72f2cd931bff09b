#pragma once

// The ranked titles as the top-250 cards show them: rank (position + 1), the badge's size, up to
// four genre names, the title, the meta line's pieces, and whether the card can be opened (a
// title the catalogue does not carry comes with id 0 and cannot).

#include "data/remote/model/videos/post.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class Top250CardsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RecordRole = Qt::UserRole + 1, // the Post, for "/post-details"
        RankRole,                      // 1-based
        RankTextRole,
        BadgeWidthRole,
        BadgeFontSizeRole,
        TitleRole,                     // title, or faTitle when title is empty
        GenresRole,                    // up to 4 names from TempDb::genres
        YearRole,                      // the release year; "" when it is "0"
        RatingRole,                    // imdbRate; "" when there is none
        ShowDotRole,                   // a "·" between a year and a rating
        PosterRole,                    // thumbnail
        BackgroundRole,                // bgThumbnail, or thumbnail when that is empty
        AvailableRole,                 // id not 0: hover effect and click
    };

    explicit Top250CardsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setPosts(QList<Post> posts);
    const QList<Post> &posts() const { return m_posts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rank badge: 32 pixels high; 32 wide with text size 20 for ranks 1 to 9, 38 with 17 for
    // 10 to 99, 46 with 14 from 100 on.
    static int badgeWidth(int rank);
    static int badgeFontSize(int rank);
    // The card title: title, or faTitle when title is empty.
    static QString cardTitle(const Post &post);

private:
    QList<Post> m_posts;
};
