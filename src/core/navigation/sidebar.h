#pragma once

// The entries of the main window's sidebar and which of them is selected for a location.

#include <QList>
#include <QString>

namespace sidebar {

struct SidebarItem
{
    QString label;
    QString icon;
    QString path;
    bool membersOnly = false;
};

// The main group, in display order.
const QList<SidebarItem> &mainItems();
// The group at the foot of the sidebar.
const QList<SidebarItem> &bottomItems();
// The entries shown for the sign-in state: members-only entries only while signed in.
QList<SidebarItem> visibleItems(const QList<SidebarItem> &items, bool loggedIn);

// Whether the entry for `entryPath` is selected while the router shows `currentPath`.
bool isSelected(const QString &currentPath, const QString &entryPath);

// Whether a tap on an entry may navigate to this path (other paths do nothing).
bool canNavigateTo(const QString &path);

} // namespace sidebar
