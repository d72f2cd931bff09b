#pragma once

// The search: a typed query or submitted filters, a sort order, and the results page by page (a
// page of fewer than 10 titles, or one that brings nothing new, is the last).
//
// Each fetch has its own cancellation token: a new search cancels the running request, and an
// answer whose token was cancelled or replaced meanwhile produces no state, counts no page and
// leaves the running mark to the newer fetch.

#include "common/bloc.h"
#include "data/remote/model/gadget_list_model.h"
#include "search_event.h"
#include "search_state.h"
#include "taxonomy_posts/grid_paging.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

class CancelToken;
class VideoRepository;

class SearchBloc : public Bloc<SearchState>
{
    Q_OBJECT
    Q_PROPERTY(SearchState state READ state NOTIFY stateChanged)
    // The results, growing page by page (rows are inserted, not reset, when a page arrives).
    Q_PROPERTY(QAbstractItemModel *posts READ posts CONSTANT)

public:
    explicit SearchBloc(VideoRepository *repository, QObject *parent = nullptr);
    ~SearchBloc() override;

    void add(SearchEvent event);

    QAbstractItemModel *posts() { return &m_model; }
    const QList<Post> &postItems() const { return m_model.items(); }
    const SearchFilters &filters() const { return m_filters; }
    const QString &query() const { return m_query; }
    bool filterMode() const { return m_filterMode; }
    int pagesLoaded() const { return m_pages; }
    static constexpr int kFullPage = 10;

    Q_INVOKABLE void loadMore() { add(SearchLoadMoreEvent{}); }

    // The paging trigger, called by the grid on every scroll movement and once after the frame
    // that follows a success that brought titles: asks for the next page while the state is a
    // success with more to come, not already loading more, and the grid cannot scroll or is near
    // its end.
    Q_INVOKABLE void gridMoved(qreal contentY, qreal originY, qreal contentHeight, qreal height);
    static bool wantsMore(const SearchState &state, const GridScroll &scroll);
    // The results grid has the listing grid's layout: cards at most 170 wide, 16 apart.
    Q_INVOKABLE static int columnCount(qreal width) { return gridColumnCount(width, 170, 16); }

private:
    void onReset();
    void onQuery(const QString &text);
    void onFiltersSubmit(const SearchFiltersSubmitEvent &event);
    void onOrderChanged(const QString &orderBy);
    void onLoadMore();
    void startAnew();
    void cancelCurrent();
    QCoro::Task<> fetch(bool anew);
    void emitWithPosts(SearchState state);
    bool hasSearch() const;

    VideoRepository *m_repository;
    GadgetListModel<Post> m_model;

    SearchFilters m_filters;
    QString m_query;
    bool m_filterMode = false;
    int m_pages = 0;
    QList<Post> m_posts;
    QSet<qint64> m_ids;
    bool m_ended = false;
    bool m_running = false;
    QPointer<CancelToken> m_token; // of the current request
};
