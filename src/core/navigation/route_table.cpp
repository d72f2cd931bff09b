/*
 * Answers what is asked about a path or its argument from one fixed table, with no other state. A
 * location is first cut down to its path, which is looked up by exact match; placement, holder and
 * placeholder come from the entry found. Arguments are judged apart from the table: identifiers
 * are read from several number types, and a placeholder is given when the route names one and the
 * argument cannot be used.
 */
#include "navigation/route_table.h"

#include "data/remote/model/videos/post.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace routes {

namespace {

RouteInfo route(const char *path, Placement placement, const char *screen, HolderKind holder,
                QString placeholder = {})
{
    return RouteInfo{QString::fromLatin1(path), placement, QString::fromLatin1(screen), holder,
                     std::move(placeholder)};
}

// An argument of a type that the registry knows only by name (the player's arguments live with
// the player).
bool hasTypeNamed(const QVariant &value, const char *name)
{
    return value.isValid() && value.metaType().isValid() && qstrcmp(value.metaType().name(), name) == 0;
}

// Numbers only: a text such as "12" gives nothing here, and neither does a bool.
std::optional<qint64> integerOf(const QVariant &value)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        // Beyond 64 signed bits: the largest identifier, never a wrapped negative one.
        return static_cast<qint64>(std::min<qulonglong>(value.toULongLong(), static_cast<qulonglong>(kMax)));
    case QMetaType::Double: {
        // A JSON number arrives as a double; only whole numbers are identifiers, clamped to 64 bits
        // (converting a larger double to an integer is undefined).
        const double d = value.toDouble();
        // 4.0 passes as 4 and 4.5 gives nothing; infinity and NaN stop at the first test.
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        // 2^63 is one above kMax, and kMax itself has no exact double, so the test is >= against
        // 2^63. The lower bound -2^63 is exact and can be converted, hence the plain < below.
        if (d >= 0x1p63)
            return kMax;
        if (d < -0x1p63)
            return kMin;
        return static_cast<qint64>(d);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

const QList<RouteInfo> &routeTable()
{
    using P = Placement;
    using H = HolderKind;
    // Built on first use and then shared, so references to it stay valid. Some paths name the same
    // screen, so the path identifies an entry, not the screen; paths must differ, as findRoute
    // stops at the first match.
    static const QList<RouteInfo> table = {
        route("/splash", P::Window, "SplashScreen", H::Shared),
        route("/main", P::Frame, "HomeScreen", H::None),
        route("/search", P::Frame, "SearchScreen", H::Fresh),
        route("/genres-list", P::Frame, "CategoriesScreen", H::None),
        route("/taxonomy-posts", P::Frame, "TaxonomyPostsScreen", H::Fresh),
        route("/post-type-archive", P::Frame, "TaxonomyPostsScreen", H::Fresh),
        route("/subscription", P::Frame, "SubscriptionScreen", H::Fresh),
        route("/profile", P::Frame, "ProfileScreen", H::Fresh),
        route("/watchlist", P::Frame, "WatchlistScreen", H::Fresh),
        route("/recently-viewed", P::Frame, "RecentlyViewedScreen", H::Fresh),
        route("/user-lists", P::Frame, "UserListsScreen", H::Fresh),
        route("/user-list-items", P::Frame, "UserListEditorScreen", H::Fresh),
        route("/user-list-posts", P::Frame, "UserListPostsScreen", H::Fresh, QStringLiteral("لیست")),
        route("/watch-status-posts", P::Frame, "WatchStatusScreen", H::Fresh),
        route("/requests", P::Frame, "RequestsScreen", H::Fresh),
        route("/notifications", P::Frame, "NotificationsScreen", H::Fresh),
        route("/download-manager", P::Frame, "DownloadManagerScreen", H::Shared),
        route("/tickets", P::Frame, "TicketsScreen", H::Fresh),
        route("/ticket-details", P::Frame, "TicketDetailsScreen", H::Fresh, QStringLiteral("جزئیات تیکت")),
        route("/top-250/movies", P::Frame, "Top250Screen", H::Fresh),
        route("/top-250/series", P::Frame, "Top250Screen", H::Fresh),
        route("/post-details", P::Frame, "PostDetailsScreen", H::Fresh, QStringLiteral("جزئیات")),
        route("/auth", P::Window, "AuthScreen", H::Fresh),
        route("/player", P::Window, "PlayerScreen", H::Fresh, QStringLiteral("پخش‌کننده")),
    };
    return table;
}

std::optional<RouteInfo> findRoute(const QString &path)
{
    for (const RouteInfo &info : routeTable()) {
        if (info.path == path)
            return info;
    }
    return std::nullopt;
}

// An invalid address gives the empty text, which no route has, so a lookup with it finds nothing.
QString pathOfLocation(const QString &location)
{
    const QUrl url(location);
    if (!url.isValid())
        return {};
    return url.path();
}

bool isAppSchemeAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    return url.scheme().compare(QLatin1String("velmora"), Qt::CaseInsensitive) == 0;
}

// An unknown path has no header, and post details is the one frame route left out.
bool showsHeader(const QString &path)
{
    const auto info = findRoute(path);
    return info && info->placement == Placement::Frame && path != QLatin1String("/post-details");
}

// A bare number is tried first, then only a map is read. A bare text "12" gives nothing, while a
// map with id " 12 " and an empty type gives 12 and "ticket".
std::optional<TicketTarget> ticketTargetFromArgument(const QVariant &argument)
{
    const QString defaultKind = QStringLiteral("ticket");
    if (const auto id = integerOf(argument))
        return TicketTarget{*id, defaultKind};
    if (argument.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = argument.toMap();
    const QVariant idValue = map.value(QStringLiteral("id"));
    std::optional<qint64> id = integerOf(idValue);
    if (!id && idValue.typeId() == QMetaType::QString) {
        bool ok = false;
        // ok is false for a text beyond 64 bits, so such an id is dropped, whereas integerOf
        // clamps a number that large.
        const qint64 parsed = idValue.toString().trimmed().toLongLong(&ok);
        if (ok)
            id = parsed;
    }
    if (!id)
        return std::nullopt;
    QString kind = defaultKind;
    const QVariant typeValue = map.value(QStringLiteral("type"));
    // A type that is not text is ignored and does not cost the ticket its identifier.
    if (typeValue.typeId() == QMetaType::QString && !typeValue.toString().isEmpty())
        kind = typeValue.toString();
    return TicketTarget{*id, kind};
}

// A route with a placeholder needs its own branch below: without one, readable stays false and the
// placeholder shows for every argument.
std::optional<QString> placeholderFor(const QString &path, const QVariant &argument)
{
    const auto info = findRoute(path);
    if (!info || info->placeholder.isEmpty())
        return std::nullopt;
    bool readable = false;
    // The variant must hold a Post by value; a pointer to one has another meta type.
    if (path == QLatin1String("/post-details"))
        readable = argument.metaType() == QMetaType::fromType<Post>();
    else if (path == QLatin1String("/player"))
        readable = hasTypeNamed(argument, "PlayerArgs");
    else if (path == QLatin1String("/ticket-details"))
        readable = ticketTargetFromArgument(argument).has_value();
    else if (path == QLatin1String("/user-list-posts"))
        // The list's own argument reader decides on anything given; nothing given gives nothing.
        readable = argument.isValid() && !argument.isNull();
    if (readable)
        return std::nullopt;
    return info->placeholder;
}

} // namespace routes
