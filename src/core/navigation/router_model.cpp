/*
 * Keeps the stack of open pages and announces its changes. The root level holds window pages and
 * frames, and a frame holds at least one page of its own. go, push and pop alter the stack and end
 * in changed, which brings the row model in line before locationChanged goes out; pageRemoved
 * comes earlier, while the row model still shows the old stack. Page and frame keys come from one
 * counter, so rows of both kinds can be told apart by key.
 */
#include "navigation/router_model.h"

#include "common/logging.h"

using routes::Placement;

RouterModel::RouterModel(QObject *parent) : QObject(parent) {}

void RouterModel::start(const QString &initialLocation)
{
    const QString trimmed = initialLocation.trimmed();
    if (routes::isAppSchemeAddress(trimmed)) {
        // Redirected to the last location shown: a running router stays where it is.
        if (m_root.isEmpty())
            go(m_lastAppLocation);
        return;
    }
    // go runs as the last test, so a location without a route also ends at the splash page.
    if (trimmed.isEmpty() || trimmed == QLatin1String("/") || !go(trimmed))
        go(QStringLiteral("/splash"));
}

std::optional<QString> RouterModel::resolve(const QString &location) const
{
    // A link of the application's own scheme is handled by the deep-link handler, never shown.
    if (routes::isAppSchemeAddress(location))
        return std::nullopt;
    const QString path = routes::pathOfLocation(location.trimmed());
    if (!routes::findRoute(path)) {
        qCWarning(lcUi) << "No route for" << path;
        return std::nullopt;
    }
    // Only the path survives: "/search?q=x" becomes "/search", so data for a page has to travel in
    // the argument.
    return path;
}

RouterModel::Page RouterModel::makePage(const QString &path, const QVariant &argument)
{
    return Page{path, argument, ++m_nextKey};
}

bool RouterModel::go(const QString &location, const QVariant &argument)
{
    const auto path = resolve(location);
    if (!path)
        return false;
    const bool frame = routes::findRoute(*path)->placement == Placement::Frame;
    RootEntry entry;
    entry.isFrame = frame;
    Page page = makePage(*path, argument);
    if (frame) {
        // Going between frame routes keeps the frame and replaces only its pages.
        const bool keepFrame = !m_root.isEmpty() && m_root.first().isFrame;
        // The kept key makes the frame's row equal to the old one. With the player above a frame,
        // going to "/search" removes the player's row and leaves row 0, though the page inside the
        // frame is new.
        entry.frameKey = keepFrame ? m_root.first().frameKey : ++m_nextKey;
        entry.frame = {page};
    } else {
        entry.page = page;
    }
    removeAll();
    m_root = {entry};
    changed();
    return true;
}

bool RouterModel::push(const QString &location, const QVariant &argument)
{
    const auto path = resolve(location);
    if (!path)
        return false;
    const bool frame = routes::findRoute(*path)->placement == Placement::Frame;
    Page page = makePage(*path, argument);
    // A frame page joins only a frame on top; above the player it opens a second frame with its
    // own key.
    if (frame && !m_root.isEmpty() && m_root.last().isFrame) {
        m_root.last().frame.append(page);
    } else {
        RootEntry entry;
        entry.isFrame = frame;
        if (frame) {
            entry.frameKey = ++m_nextKey;
            entry.frame = {page};
        } else {
            entry.page = page;
        }
        m_root.append(entry);
    }
    changed();
    return true;
}

bool RouterModel::canPop() const
{
    if (m_root.isEmpty())
        return false;
    return m_root.size() > 1 || (m_root.last().isFrame && m_root.last().frame.size() > 1);
}

bool RouterModel::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    RootEntry &top = m_root.last();
    Page removed;
    if (top.isFrame && top.frame.size() > 1) {
        removed = top.frame.takeLast();
    } else if (top.isFrame) {
        removed = top.frame.last();
        m_root.removeLast();
    } else {
        removed = top.page;
        m_root.removeLast();
    }
    // The page was copied out because removeLast ends the entry that top refers to. The stack is
    // already shorter here, so handlers see the page below.
    Q_EMIT pageRemoved(removed.path, removed.key);
    Q_EMIT poppedWith(removed.path, result);
    changed();
    return true;
}

// On the last page this goes to "/main", even from "/main" itself, which then gets a new page key.
void RouterModel::back()
{
    if (!pop())
        go(QStringLiteral("/main"));
}

// The reference points into the stack, so it must not be held across a change. frame.last() relies
// on frames never being empty: pop removes a frame together with its last page.
const RouterModel::Page &RouterModel::topPage() const
{
    static const Page none;
    if (m_root.isEmpty())
        return none;
    const RootEntry &top = m_root.last();
    return top.isFrame ? top.frame.last() : top.page;
}

QString RouterModel::location() const { return topPage().path; }
QVariant RouterModel::argument() const { return topPage().argument; }
int RouterModel::pageKey() const { return topPage().key; }
bool RouterModel::inFrame() const { return !m_root.isEmpty() && m_root.last().isFrame; }
bool RouterModel::showsHeader() const { return inFrame() && routes::showsHeader(location()); }

QList<int> RouterModel::livePageKeys() const
{
    QList<int> keys;
    for (const RootEntry &entry : m_root) {
        if (entry.isFrame) {
            for (const Page &page : entry.frame)
                keys.append(page.key);
        } else {
            keys.append(entry.page.key);
        }
    }
    return keys;
}

void RouterModel::removeAll()
{
    // The stack is emptied before the signals, so their handlers see an empty location. Pages are
    // reported top first.
    const QList<RootEntry> old = std::exchange(m_root, {});
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (it->isFrame) {
            for (auto page = it->frame.crbegin(); page != it->frame.crend(); ++page)
                Q_EMIT pageRemoved(page->path, page->key);
        } else {
            Q_EMIT pageRemoved(it->page.path, it->page.key);
        }
    }
}

void RouterModel::changed()
{
    const QString path = location();
    if (!path.isEmpty())
        m_lastAppLocation = path;
    QList<RootEntriesModel::Row> rows;
    rows.reserve(m_root.size());
    for (const RootEntry &entry : m_root) {
        if (entry.isFrame)
            rows.append({entry.frameKey, true, QString()});
        else
            rows.append({entry.page.key, false, entry.page.path});
    }
    // A page pushed inside the top frame leaves the rows equal, so only locationChanged tells of
    // it.
    m_entries.sync(rows);
    Q_EMIT locationChanged();
}

QString RouterModel::placeholderTitle() const
{
    return routes::placeholderFor(location(), argument()).value_or(QString());
}
