/*
 * Builds each kind of state in its own factory, which sets only the fields that kind carries and
 * leaves the rest at their defaults. Of placeholders, error, empty text and grid, exactly one is
 * shown for any state.
 */
#include "taxonomy_posts_state.h"


TaxonomyPostsState TaxonomyPostsState::loading(TaxonomyPostsFiltersView filters)
{
    return TaxonomyPostsState(Kind::TaxonomyPostsLoading, std::move(filters));
}

TaxonomyPostsState TaxonomyPostsState::loadingMore(TaxonomyPostsFiltersView filters, QList<Post> posts)
{
    TaxonomyPostsState s(Kind::TaxonomyPostsLoadingMore, std::move(filters));
    s.m_posts = std::move(posts);
    // The bloc starts a further page only while the end has not been reached, so more is still
    // expected here.
    s.m_hasMore = true;
    return s;
}

TaxonomyPostsState TaxonomyPostsState::success(TaxonomyPostsFiltersView filters, QList<Post> posts, bool hasMore)
{
    TaxonomyPostsState s(Kind::TaxonomyPostsSuccess, std::move(filters));
    s.m_posts = std::move(posts);
    s.m_hasMore = hasMore;
    return s;
}

TaxonomyPostsState TaxonomyPostsState::error(TaxonomyPostsFiltersView filters, QString message)
{
    TaxonomyPostsState s(Kind::TaxonomyPostsError, std::move(filters));
    s.m_message = std::move(message);
    return s;
}

bool TaxonomyPostsState::showPlaceholders() const
{
    return m_kind == Kind::TaxonomyPostsInitial || m_kind == Kind::TaxonomyPostsLoading;
}

// The titles already loaded stay in view while the next page is on its way.
bool TaxonomyPostsState::showGrid() const
{
    return m_kind == Kind::TaxonomyPostsLoadingMore || (m_kind == Kind::TaxonomyPostsSuccess && !m_posts.isEmpty());
}
