#pragma once

// The navigation state of the application as a model the views bind to: a root stack of window
// pages and frames, where a frame (the main window frame) holds its own nested stack of frame
// pages. go/push/pop/canPop act on it; every page gets a key that is new for each visit, so the
// view creates a fresh state holder per page and closes it with the page.

#include "navigation/root_entries_model.h"
#include "navigation/route_table.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class RouterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QVariant argument READ argument NOTIFY locationChanged)
    Q_PROPERTY(int pageKey READ pageKey NOTIFY locationChanged)
    Q_PROPERTY(bool inFrame READ inFrame NOTIFY locationChanged)
    Q_PROPERTY(bool showsHeader READ showsHeader NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    Q_PROPERTY(QString lastAppLocation READ lastAppLocation NOTIFY locationChanged)
    // The placeholder title shown instead of the top page's screen when its argument is missing.
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY locationChanged)
    // The root stack for the view (window pages and frames, bottom first).
    Q_PROPERTY(RootEntriesModel *rootEntries READ rootEntries CONSTANT)

public:
    struct Page
    {
        QString path;
        QVariant argument;
        int key = 0;
    };
    // One entry of the root stack: a window page, or a frame with its nested pages.
    struct RootEntry
    {
        bool isFrame = false;
        Page page;          // a window page
        QList<Page> frame;  // the frame's pages, bottom first
        int frameKey = 0;   // the frame's own key: the same while the frame stays
    };

    explicit RouterModel(QObject *parent = nullptr);

    // Starts at the location the operating system handed over; empty, "/" or an unknown path
    // starts at "/splash". A link of the application's scheme goes to the last location shown
    // (so a location handed over while running leaves the router where it is).
    Q_INVOKABLE void start(const QString &initialLocation = QString());

    // Replaces the whole stack with the page at `location`. False (and no change) for an unknown
    // path; an address of the application's URL scheme keeps the router where it is.
    Q_INVOKABLE bool go(const QString &location, const QVariant &argument = QVariant());
    // Puts the page on top: a frame page on the frame's stack when a frame is on top, otherwise
    // on the root stack (a window page covers the frame below it).
    Q_INVOKABLE bool push(const QString &location, const QVariant &argument = QVariant());
    // Removes the top page, handing `result` to whoever waits for it (poppedWith). False when
    // there is nothing to pop.
    Q_INVOKABLE bool pop(const QVariant &result = QVariant());
    bool canPop() const;
    // The back button: pop when possible, otherwise go to "/main".
    Q_INVOKABLE void back();

    QString location() const;
    QVariant argument() const;
    int pageKey() const;
    bool inFrame() const;
    bool showsHeader() const;
    QString lastAppLocation() const { return m_lastAppLocation; }
    QString placeholderTitle() const;
    RootEntriesModel *rootEntries() { return &m_entries; }

    const QList<RootEntry> &rootStack() const { return m_root; }
    // Keys of the pages that are still on a stack (the view keeps their holders open).
    QList<int> livePageKeys() const;

Q_SIGNALS:
    void locationChanged();
    // The page at `path` with `key` was removed; its holder is to be closed.
    void pageRemoved(const QString &path, int key);
    void poppedWith(const QString &path, const QVariant &result);

private:
    // Resolves a requested address to a known path, or nothing when no navigation happens.
    std::optional<QString> resolve(const QString &location) const;
    const Page &topPage() const;
    Page makePage(const QString &path, const QVariant &argument);
    void removeAll();
    void changed();

    QList<RootEntry> m_root;
    RootEntriesModel m_entries;
    QString m_lastAppLocation = QStringLiteral("/splash");
    int m_nextKey = 0;
};
