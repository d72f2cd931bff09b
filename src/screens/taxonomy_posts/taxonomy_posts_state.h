#pragma once

// States of TaxonomyPostsBloc: immutable values, each with the filters the controls show. QML
// reads what to draw from the derived properties; the posts themselves go out through the
// holder's list model.

#include "data/remote/model/videos/post.h"

#include <QList>
#include <QObject>
#include <QString>

// What the filter controls show.
class TaxonomyPostsFiltersView
{
    Q_GADGET
    Q_PROPERTY(QString postType MEMBER postType)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString orderBy MEMBER orderBy)
    Q_PROPERTY(int imdb MEMBER imdb)
    Q_PROPERTY(bool lockGenre MEMBER lockGenre)

public:
    QString postType; // the kind's name ("movie", "series", "animation", "anime"), "" = all
    qint64 id = 0;    // the genre shown: the listing's own for a genre listing, else the chosen one
    QString orderBy;
    int imdb = 0;
    bool lockGenre = false; // a genre listing: the genre cannot be changed

    bool operator==(const TaxonomyPostsFiltersView &) const = default;
};

class TaxonomyPostsState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(TaxonomyPostsFiltersView filters READ filters CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(int postCount READ postCount CONSTANT)
    // What the content area shows.
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders CONSTANT)
    Q_PROPERTY(bool showError READ showError CONSTANT)
    Q_PROPERTY(bool showEmpty READ showEmpty CONSTANT)
    Q_PROPERTY(bool showGrid READ showGrid CONSTANT)
    Q_PROPERTY(bool showMoreSpinner READ showMoreSpinner CONSTANT)

public:
    enum class Kind {
        TaxonomyPostsInitial,
        TaxonomyPostsLoading,
        TaxonomyPostsLoadingMore,
        TaxonomyPostsSuccess,
        TaxonomyPostsError
    };
    Q_ENUM(Kind)

    TaxonomyPostsState() = default;
    static TaxonomyPostsState initial() { return {}; }
    static TaxonomyPostsState loading(TaxonomyPostsFiltersView filters);
    static TaxonomyPostsState loadingMore(TaxonomyPostsFiltersView filters, QList<Post> posts);
    static TaxonomyPostsState success(TaxonomyPostsFiltersView filters, QList<Post> posts, bool hasMore);
    static TaxonomyPostsState error(TaxonomyPostsFiltersView filters, QString message);

    Kind kind() const { return m_kind; }
    TaxonomyPostsFiltersView filters() const { return m_filters; }
    // An unmodifiable list: a copy shares the data.
    const QList<Post> &posts() const { return m_posts; }
    bool hasMore() const { return m_hasMore; }
    QString message() const { return m_message; }
    int postCount() const { return int(m_posts.size()); }

    bool showPlaceholders() const;
    bool showError() const { return m_kind == Kind::TaxonomyPostsError; }
    bool showEmpty() const { return m_kind == Kind::TaxonomyPostsSuccess && m_posts.isEmpty(); }
    bool showGrid() const;
    bool showMoreSpinner() const { return m_kind == Kind::TaxonomyPostsLoadingMore; }

private:
    TaxonomyPostsState(Kind kind, TaxonomyPostsFiltersView filters) : m_kind(kind), m_filters(std::move(filters)) {}

    Kind m_kind = Kind::TaxonomyPostsInitial;
    TaxonomyPostsFiltersView m_filters;
    QList<Post> m_posts;
    bool m_hasMore = false;
    QString m_message;
};

Q_DECLARE_METATYPE(TaxonomyPostsFiltersView)
Q_DECLARE_METATYPE(TaxonomyPostsState)
