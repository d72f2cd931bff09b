#pragma once

// The taxonomy listing: a paged grid of the titles of one classification (the taxonomy form) or
// of archive parameters (the parameter form), with the type, genre, sort and score filters.
// Paging stops at an empty page or at a further page whose titles were all shown already.
//
// Every load has a generation: an answer to an older load (a filter change or a retry came in
// between) is dropped, so it can neither replace the current titles, nor count as a page, nor
// append to the new list.

#include "common/bloc.h"
#include "data/remote/model/gadget_list_model.h"
#include "grid_paging.h"
#include "navigation/taxonomy_posts_args.h"
#include "taxonomy_posts_event.h"
#include "taxonomy_posts_state.h"

#include <QCoroTask>
#include <QSet>

class VideoRepository;

class TaxonomyPostsBloc : public Bloc<TaxonomyPostsState>
{
    Q_OBJECT
    Q_PROPERTY(TaxonomyPostsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The titles shown, growing page by page (rows are inserted, not reset, when a page arrives).
    Q_PROPERTY(QAbstractItemModel *posts READ posts CONSTANT)
    Q_PROPERTY(int placeholderCount READ placeholderCount CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    TaxonomyPostsBloc(VideoRepository *repository, TaxonomyPostsArgs args, QObject *parent = nullptr);

    void add(TaxonomyPostsEvent event);

    const TaxonomyPostsArgs &args() const { return m_args; }
    QString title() const { return m_args.title; }
    QAbstractItemModel *posts() { return &m_model; }
    const QList<Post> &postItems() const { return m_model.items(); }
    static int placeholderCount() { return 20; }
    static QString emptyText() { return QStringLiteral("محتوایی در این دسته پیدا نشد"); }
    // How many pages of the current load have arrived.
    int pagesLoaded() const { return m_pages; }

    // The view's events.
    Q_INVOKABLE void load() { add(TaxonomyPostsLoadEvent{}); }
    Q_INVOKABLE void loadMore() { add(TaxonomyPostsLoadMoreEvent{}); }
    // One control changed: the rest of the filters stay as shown. The type is a kind's name
    // ("movie", "series", "animation", "anime") or "" for all.
    Q_INVOKABLE void changeType(const QString &postType);
    Q_INVOKABLE void changeGenre(qint64 genreId);
    Q_INVOKABLE void changeOrder(const QString &orderBy);
    Q_INVOKABLE void changeImdb(int imdb);

    // The paging trigger, called by the grid on every scroll movement, after its first frame and
    // after every frame in which the number of titles changed: asks for the next page while the
    // state is a success with more to come and the grid cannot scroll or is near its end.
    Q_INVOKABLE void gridMoved(qreal contentY, qreal originY, qreal contentHeight, qreal height);
    static bool wantsMore(const TaxonomyPostsState &state, const GridScroll &scroll);

    // The grid: cards at most 170 wide, 16 between columns; rows 266 high, 32 between rows.
    Q_INVOKABLE static int columnCount(qreal width) { return gridColumnCount(width, kCellMaxWidth, kColumnSpacing); }
    static constexpr qreal kCellMaxWidth = 170;
    static constexpr qreal kColumnSpacing = 16;

private:
    void onLoad();
    void onLoadMore();
    void onFiltersChanged(const TaxonomyPostsFiltersChangedEvent &event);
    QCoro::Task<> fetch(bool anew);
    TaxonomyPostsFiltersView filtersView() const;
    TaxonomyPostsFiltersChangedEvent currentFilters() const;
    void emitWithPosts(TaxonomyPostsState state);

    VideoRepository *m_repository;
    const TaxonomyPostsArgs m_args;
    GadgetListModel<Post> m_model;

    int m_pages = 0;
    QList<Post> m_posts;
    QSet<qint64> m_shownIds;
    bool m_ended = false;
    bool m_running = false;
    quint64 m_generation = 0; // of the current load; answers of another are dropped

    std::optional<PostType> m_postType;
    qint64 m_genreId = 0;
    QString m_orderBy;
    int m_imdb = 0;
};
