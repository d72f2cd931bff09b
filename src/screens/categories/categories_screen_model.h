#pragma once

// The categories screen: one card per genre of TempDb::genres, in list order, each drawn over the
// genre's picture or, without one, over a gradient of a fixed palette chosen by the card's
// position; a card opens the genre's listing. Nothing here loads: the genres come with start-up.

#include "data/remote/model/gadget_list_model.h"
#include "data/remote/model/videos/genre.h"

#include <QObject>
#include <QVariant>

class CategoriesScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *genres READ genres CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    // The genres as they are when the screen opens.
    explicit CategoriesScreenModel(QObject *parent = nullptr);
    CategoriesScreenModel(QList<Genre> genres, QObject *parent);

    QAbstractItemModel *genres() { return &m_genres; }
    bool isEmpty() const { return m_genres.items().isEmpty(); }
    static QString heading() { return QStringLiteral("دسته‌بندی‌ها"); }
    static QString emptyText() { return QStringLiteral("دسته‌بندی‌ای یافت نشد"); }

    // The colours of the card at this position: {"from", "to"} of the diagonal gradient and
    // "accent" of the glow, one of eight pairs taken by the position modulo 8.
    Q_INVOKABLE static QVariantMap cardPalette(int index);
    // The grid: cards at most 280 wide and 88 high, 10 apart.
    Q_INVOKABLE static int columnCount(qreal width);
    // The listing a card opens: the genre's, titled with its name (a TaxonomyPostsArgs).
    Q_INVOKABLE QVariant openArgs(int index) const;

private:
    GadgetListModel<Genre> m_genres;
};
