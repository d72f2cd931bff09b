/*
 * Holds one snapshot of the search: its kind, the posts loaded so far, the paging flags and an
 * error text. The static factories build it and there are no setters, so a change means a whole
 * new value. The show... properties derive from the kind and the post list, and at most one of
 * them is true at a time.
 */
#pragma once

// States of SearchBloc: immutable values; QML reads what to draw from the derived properties, the
// results go out through the holder's list model.

#include "data/remote/model/videos/post.h"

#include <QList>
#include <QObject>
#include <QString>

class SearchState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore CONSTANT)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(int postCount READ postCount CONSTANT)
    // What the results area shows (the empty hint is the screen's own rule).
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders CONSTANT)
    Q_PROPERTY(bool showGrid READ showGrid CONSTANT)
    Q_PROPERTY(bool showNoResults READ showNoResults CONSTANT)
    Q_PROPERTY(bool showError READ showError CONSTANT)

public:
    // Registered with Q_ENUM so that QML can compare kinds by name.
    enum class Kind { SearchInitial, SearchLoading, SearchSuccess, SearchError };
    Q_ENUM(Kind)

    SearchState() = default;
    // The member defaults already describe the start: SearchInitial, no posts, both flags false.
    static SearchState initial() { return {}; }
    static SearchState loading()
    {
        SearchState s;
        s.m_kind = Kind::SearchLoading;
        return s;
    }
    // An empty list is a valid success and means that nothing matched. isLoadingMore marks a
    // further page on its way while the present posts stay in the grid.
    static SearchState success(QList<Post> posts, bool hasMore, bool isLoadingMore)
    {
        SearchState s;
        s.m_kind = Kind::SearchSuccess;
        s.m_posts = std::move(posts);
        s.m_hasMore = hasMore;
        s.m_isLoadingMore = isLoadingMore;
        return s;
    }
    // Carries only the message: the posts are empty, so postCount is 0 in this state.
    static SearchState error(QString message)
    {
        SearchState s;
        s.m_kind = Kind::SearchError;
        s.m_message = std::move(message);
        return s;
    }

    Kind kind() const { return m_kind; }
    // Unmodifiable (a copy shares the data).
    const QList<Post> &posts() const { return m_posts; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    QString message() const { return m_message; }
    int postCount() const { return int(m_posts.size()); }

    bool showPlaceholders() const { return m_kind == Kind::SearchLoading; }
    // Success splits on the list: 3 posts show the grid, 0 posts show the no-results text.
    bool showGrid() const { return m_kind == Kind::SearchSuccess && !m_posts.isEmpty(); }
    bool showNoResults() const { return m_kind == Kind::SearchSuccess && m_posts.isEmpty(); }
    bool showError() const { return m_kind == Kind::SearchError; }

private:
    Kind m_kind = Kind::SearchInitial;
    QList<Post> m_posts;
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    QString m_message;
};

Q_DECLARE_METATYPE(SearchState)
