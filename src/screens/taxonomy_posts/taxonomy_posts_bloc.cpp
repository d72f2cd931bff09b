/*
 * Turns the view's events into paged requests and emits a state for each step. A load or a filter
 * change clears the paging fields and fetches page 1; a scroll near the grid's end fetches the
 * following page and appends it. Both paths end in fetch, a coroutine that checks after its wait
 * whether its answer still counts before it changes the titles.
 */
#include "taxonomy_posts_bloc.h"

#include "repository/video_repository.h"

using Kind = TaxonomyPostsState::Kind;

TaxonomyPostsBloc::TaxonomyPostsBloc(VideoRepository *repository, TaxonomyPostsArgs args, QObject *parent)
    : Bloc<TaxonomyPostsState>(TaxonomyPostsState::initial(), parent)
    , m_repository(repository)
    , m_args(std::move(args))
    , m_orderBy(m_args.orderBy)
{
}

void TaxonomyPostsBloc::add(TaxonomyPostsEvent event)
{
    if (std::holds_alternative<TaxonomyPostsLoadEvent>(event))
        onLoad();
    else if (std::holds_alternative<TaxonomyPostsLoadMoreEvent>(event))
        onLoadMore();
    else
        onFiltersChanged(std::get<TaxonomyPostsFiltersChangedEvent>(event));
}

TaxonomyPostsFiltersChangedEvent TaxonomyPostsBloc::currentFilters() const
{
    // Filled by position, so the order here must match the field order of the event struct.
    return {m_postType, m_genreId, m_orderBy, m_imdb};
}

void TaxonomyPostsBloc::changeType(const QString &postType)
{
    auto f = currentFilters();
    f.postType = postTypeFromName(postType);
    add(f);
}

void TaxonomyPostsBloc::changeGenre(qint64 genreId)
{
    auto f = currentFilters();
    f.genreId = genreId;
    add(f);
}

void TaxonomyPostsBloc::changeOrder(const QString &orderBy)
{
    auto f = currentFilters();
    f.orderBy = orderBy;
    add(f);
}

void TaxonomyPostsBloc::changeImdb(int imdb)
{
    auto f = currentFilters();
    f.imdb = imdb;
    add(f);
}

bool TaxonomyPostsBloc::wantsMore(const TaxonomyPostsState &state, const GridScroll &scroll)
{
    return state.kind() == Kind::TaxonomyPostsSuccess && state.hasMore() && gridWantsNextPage(scroll);
}

void TaxonomyPostsBloc::gridMoved(qreal contentY, qreal originY, qreal contentHeight, qreal height)
{
    // loadMore moves the state to loading-more, so further scroll calls fail this test until the
    // page has arrived or failed.
    if (wantsMore(state(), GridScroll{contentY, originY, contentHeight, height}))
        loadMore();
}

TaxonomyPostsFiltersView TaxonomyPostsBloc::filtersView() const
{
    TaxonomyPostsFiltersView view;
    view.postType = postTypeName(m_postType);
    view.lockGenre = m_args.locksGenre();
    view.id = view.lockGenre ? m_args.id : m_genreId;
    view.orderBy = m_orderBy;
    view.imdb = m_imdb;
    return view;
}

void TaxonomyPostsBloc::emitWithPosts(TaxonomyPostsState state)
{
    if (isClosed())
        return;
    // The model is updated before the state goes out, so whoever reacts to the new state finds its
    // rows in place.
    m_model.sync(state.posts());
    emitState(std::move(state));
}

void TaxonomyPostsBloc::onLoad()
{
    // This makes a fetch still waiting drop its answer, which is why a new load may start without
    // looking at m_running.
    ++m_generation;
    m_pages = 0;
    m_posts.clear();
    m_shownIds.clear();
    m_ended = false;
    emitWithPosts(TaxonomyPostsState::loading(filtersView()));
    fetch(true);
}

void TaxonomyPostsBloc::onFiltersChanged(const TaxonomyPostsFiltersChangedEvent &event)
{
    m_postType = event.postType;
    m_orderBy = event.orderBy;
    m_imdb = event.imdb;
    // For a genre listing m_genreId keeps its initial 0, and filtersView shows the listing's own
    // id instead.
    if (!m_args.locksGenre())
        m_genreId = event.genreId;
    onLoad();
}

void TaxonomyPostsBloc::onLoadMore()
{
    // Only from a shown page: never while a fetch runs, after the end, or before the first page.
    if (m_ended || m_running || state().kind() != Kind::TaxonomyPostsSuccess)
        return;
    emitWithPosts(TaxonomyPostsState::loadingMore(filtersView(), m_posts));
    fetch(false);
}

QCoro::Task<> TaxonomyPostsBloc::fetch(bool anew)
{
    // Taken before the wait, since the bloc may be destroyed while the request runs.
    const auto alive = this->alive();
    const quint64 generation = m_generation;
    m_running = true;
    // m_pages counts arrived pages only: if page 3 fails it stays 2, and the next try asks for
    // page 3 again.
    const int page = m_pages + 1;
    const int imdb = m_imdb;
    const QString orderBy = m_orderBy;

    DataState<QList<Post>> result;
    if (m_args.isTaxonomyForm()) {
        const int genre = m_args.locksGenre() ? 0 : int(m_genreId);
        const QString type = postTypeArchiveKey(m_postType);
        result = co_await m_repository->getPostWithTaxonomy(m_args.taxonomy, m_args.id, genre, type, orderBy, imdb,
                                                            page);
    } else {
        QString type = postTypeArchiveKey(m_postType);
        // The chosen kind wins over the listing's own types; movies are asked for when neither is
        // given.
        if (type.isEmpty())
            type = m_args.postTypes;
        if (type.isEmpty())
            type = QStringLiteral("movies");
        result = co_await m_repository->getPosts(type, int(m_genreId), imdb, orderBy, m_args.broadcastStatus,
                                                 m_args.dlboxType, m_args.miniSerial, m_args.free, m_args.dubbed,
                                                 page);
    }
    // This test must come first, as the generation check below already reads a member.
    if (!alive)
        co_return;
    // An answer to an older load: the current load owns the titles, the page count and the
    // running mark.
    if (generation != m_generation)
        co_return;
    // Cleared only after the generation check; an outdated answer would otherwise unmark the newer
    // fetch and let a second one start beside it.
    m_running = false;

    if (result.isError()) {
        if (anew)
            emitWithPosts(TaxonomyPostsState::error(filtersView(), result.message()));
        else // the titles stay and the same page is asked for again on the next scroll
            emitWithPosts(TaxonomyPostsState::success(filtersView(), m_posts, !m_ended));
        co_return;
    }

    const QList<Post> list = result.data().value_or(QList<Post>{});
    // Must be worked out before the new ids are inserted below, or every page would look already
    // shown. With ids 1, 2, 3 shown, a further page of 2, 3 ends the paging, while 3, 4 is
    // appended whole and paging goes on.
    bool allShown = !list.isEmpty();
    for (const Post &post : list)
        allShown = allShown && m_shownIds.contains(post.id());
    if (anew) {
        m_posts = list;
    } else {
        m_posts.append(list);
    }
    for (const Post &post : list)
        m_shownIds.insert(post.id());
    ++m_pages;
    if (list.isEmpty() || (!anew && allShown))
        m_ended = true;
    emitWithPosts(TaxonomyPostsState::success(filtersView(), m_posts, !m_ended));
}
