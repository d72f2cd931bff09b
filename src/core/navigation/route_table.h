#pragma once

// The application's routes: every path, where its page sits, the argument it reads and the
// placeholder shown when that argument is missing. Pure data and pure functions, read by the
// router model and by the views.

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace routes {

// Frame pages are shown inside the main window frame (sidebar, header, page); window pages
// replace the whole window.
enum class Placement { Window, Frame };

// How a page gets its state holder.
enum class HolderKind {
    None,   // the page has no holder
    Fresh,  // a new holder from the registry for each visit, closed with the page
    Shared, // the registry's singleton, which leaving the page does not close
};

struct RouteInfo
{
    QString path;
    Placement placement = Placement::Frame;
    QString screen;
    HolderKind holder = HolderKind::None;
    // Shown instead of the screen when the argument gives nothing; empty when the route needs none.
    QString placeholder;
};

const QList<RouteInfo> &routeTable();
// The route for a path (the path part of a location, without query or fragment).
std::optional<RouteInfo> findRoute(const QString &path);

// The path part of a location such as "/post-details?x=1"; empty when the text names no path.
QString pathOfLocation(const QString &location);

// True when the address belongs to the application's own URL scheme, which the router never shows.
bool isAppSchemeAddress(const QString &address);

// Whether the frame shows its header above the page at this path.
bool showsHeader(const QString &path);

// The identifier and kind of the ticket that "/ticket-details" opens: an integer, or a map with
// "id" (an integer, or a text holding one) and optionally "type" (a non-empty text; default
// "ticket"). Nothing when no identifier can be read.
struct TicketTarget
{
    qint64 id = 0;
    QString kind;
    bool operator==(const TicketTarget &) const = default;
};
std::optional<TicketTarget> ticketTargetFromArgument(const QVariant &argument);

// The placeholder title to show instead of the screen of `path` for this argument, or nothing
// when the screen can be shown.
std::optional<QString> placeholderFor(const QString &path, const QVariant &argument);

} // namespace routes
