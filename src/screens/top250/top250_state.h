#pragma once

// Top250Bloc's kind, event and states: immutable values; QML reads what to draw from the derived
// properties, the titles go out through the holder's list model.

#include "data/remote/model/videos/post.h"

#include <QList>
#include <QObject>
#include <QString>

enum class Top250Type { movies, series };

// Loads the list; sent when the screen opens and by the retry button.
struct Top250LoadEvent
{
};

class Top250State
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders CONSTANT)
    Q_PROPERTY(bool showError READ showError CONSTANT)
    Q_PROPERTY(bool showEmpty READ showEmpty CONSTANT)
    Q_PROPERTY(bool showGrid READ showGrid CONSTANT)

public:
    enum class Kind { Top250Initial, Top250Loading, Top250Success, Top250Error };
    Q_ENUM(Kind)

    Top250State() = default;
    static Top250State initial() { return {}; }
    static Top250State loading()
    {
        Top250State s;
        s.m_kind = Kind::Top250Loading;
        return s;
    }
    static Top250State success(QList<Post> posts)
    {
        Top250State s;
        s.m_kind = Kind::Top250Success;
        s.m_posts = std::move(posts);
        return s;
    }
    static Top250State error(QString message)
    {
        Top250State s;
        s.m_kind = Kind::Top250Error;
        s.m_message = std::move(message);
        return s;
    }

    Kind kind() const { return m_kind; }
    // In the service's order; unmodifiable (a copy shares the data).
    const QList<Post> &posts() const { return m_posts; }
    QString message() const { return m_message; }

    bool showPlaceholders() const { return m_kind == Kind::Top250Initial || m_kind == Kind::Top250Loading; }
    bool showError() const { return m_kind == Kind::Top250Error; }
    bool showEmpty() const { return m_kind == Kind::Top250Success && m_posts.isEmpty(); }
    bool showGrid() const { return m_kind == Kind::Top250Success && !m_posts.isEmpty(); }

private:
    Kind m_kind = Kind::Top250Initial;
    QList<Post> m_posts;
    QString m_message;
};

Q_DECLARE_METATYPE(Top250State)
