/*
 * Holds the two fixed groups of sidebar entries and decides which of them to show, which one is
 * highlighted and which paths a tap may open. Each group is built on its first call and then
 * handed out by reference, so callers share one list and filter it into a copy. The paths a tap
 * may open are a separate list, so a new entry needs its path there too.
 */
#include "navigation/sidebar.h"

namespace sidebar {

namespace {
// Icon and path are read as Latin-1, so only the label may hold Persian text.
SidebarItem item(QString label, const char *icon, const char *path, bool membersOnly)
{
    return SidebarItem{std::move(label), QStringLiteral("assets/img/sidebar/") + QLatin1String(icon),
                       QString::fromLatin1(path), membersOnly};
}
} // namespace

const QList<SidebarItem> &mainItems()
{
    static const QList<SidebarItem> items = {
        item(QStringLiteral("خانه"), "ic_home.svg", "/main", false),
        item(QStringLiteral("جستجو"), "ic_search.svg", "/search", false),
        item(QStringLiteral("علاقه\u200cمندی\u200cها"), "ic_heart.svg", "/watchlist", true),
        item(QStringLiteral("مشاهده\u200cهای اخیر"), "ic_eye.svg", "/recently-viewed", true),
        item(QStringLiteral("قفسه\u200cی ولمورا"), "ic_server.svg", "/watch-status-posts", true),
        item(QStringLiteral("لیست\u200cهای من"), "ic_bookmark.svg", "/user-lists", true),
        item(QStringLiteral("۲۵۰ فیلم برتر"), "ic_movies250.svg", "/top-250/movies", false),
        item(QStringLiteral("۲۵۰ سریال برتر"), "ic_series250.svg", "/top-250/series", false),
        item(QStringLiteral("دانلودها"), "ic_download.svg", "/download-manager", false),
        item(QStringLiteral("پشتیبانی"), "ic_support.svg", "/tickets", true),
    };
    return items;
}

const QList<SidebarItem> &bottomItems()
{
    static const QList<SidebarItem> items = {
        item(QStringLiteral("خرید اشتراک"), "ic_stars.svg", "/subscription", true),
        item(QStringLiteral("حساب کاربری"), "ic_user.svg", "/profile", true),
    };
    return items;
}

QList<SidebarItem> visibleItems(const QList<SidebarItem> &items, bool loggedIn)
{
    QList<SidebarItem> shown;
    for (const SidebarItem &entry : items) {
        // Signed out, five of the ten main entries remain and none of the bottom ones.
        if (loggedIn || !entry.membersOnly)
            shown.append(entry);
    }
    return shown;
}

bool isSelected(const QString &currentPath, const QString &entryPath)
{
    // Home returns before the prefix rule below, so "/" selects it but a path under "/main/" does
    // not.
    if (entryPath == QLatin1String("/main"))
        return currentPath == QLatin1String("/main") || currentPath == QLatin1String("/");
    // "/ticket-details" does not begin with "/tickets/", so the prefix rule would miss it.
    if (entryPath == QLatin1String("/tickets"))
        return currentPath == QLatin1String("/tickets") || currentPath == QLatin1String("/ticket-details");
    // The added slash lets "/user-lists/5" select "/user-lists" while "/user-lists-old" does not.
    return currentPath == entryPath || currentPath.startsWith(entryPath + QLatin1Char('/'));
}

bool canNavigateTo(const QString &path)
{
    // Matched whole: "/user-lists/5" is refused although "/user-lists" is allowed.
    static const QStringList allowed = {
        QStringLiteral("/main"),          QStringLiteral("/search"),          QStringLiteral("/genres-list"),
        QStringLiteral("/subscription"),  QStringLiteral("/profile"),         QStringLiteral("/watchlist"),
        QStringLiteral("/recently-viewed"), QStringLiteral("/watch-status-posts"), QStringLiteral("/user-lists"),
        QStringLiteral("/download-manager"), QStringLiteral("/tickets"),      QStringLiteral("/notifications"),
        QStringLiteral("/top-250/movies"), QStringLiteral("/top-250/series"),
    };
    return allowed.contains(path);
}

} // namespace sidebar
