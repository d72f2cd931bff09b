/*
 * Keeps the window frame's presentation state and answers user actions with signals. The getters
 * compute their values on each read, many from TempDb or m_location, so the single changed()
 * signal, raised by three TempDb listeners and by setLocation, makes bindings read them again. The
 * profile menu follows reports of the pointer entering and leaving areas, with a single-shot timer
 * that delays hiding. Sign-out is a coroutine during which m_signingOut blocks a second run. The
 * class opens no page itself: whoever owns it must act on navigateRequested and
 * signOutConfirmationRequested.
 */
#include "main_frame.h"

#include "navigation/sidebar.h"
#include "data/local/temp_db.h"
#include "repository/user_repository.h"
#include "repository/video_repository.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {
// The opacity formulas are straight lines that run below 0 and above 1 outside their fade window;
// this cuts them to a valid opacity.
double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One entry of the profile menu; an empty path stands for the sign-out.
struct MenuItem
{
    QString label;
    QString icon;
    QString path;
};

// Built on the first call and shared afterwards. A position in this list is what the view hands to
// openMenuItem, so menuItems and openMenuItem must both read the same order.
const QList<MenuItem> &menuEntries()
{
    static const QList<MenuItem> entries{
        {QStringLiteral("حساب کاربری"), QStringLiteral("assets/img/player/player_settings_outline.svg"), QStringLiteral("/profile")},
        {QStringLiteral("علاقه مندی ها"), QStringLiteral("assets/img/sidebar/ic_heart.svg"), QStringLiteral("/watchlist")},
        {QStringLiteral("مشاهده های اخیر"), QStringLiteral("assets/img/sidebar/ic_eye.svg"), QStringLiteral("/recently-viewed")},
        {QStringLiteral("لیست های من"), QStringLiteral("assets/img/sidebar/ic_bookmark.svg"), QStringLiteral("/user-lists")},
        {QStringLiteral("پشتیبانی"), QStringLiteral("assets/img/sidebar/ic_support.svg"), QStringLiteral("/tickets")},
        {QStringLiteral("خروج"), QStringLiteral("assets/img/logout.svg"), QString()},
    };
    return entries;
}
} // namespace

MainFrame::MainFrame(UserRepository *users, VideoRepository *videos, QObject *parent)
    : QObject(parent), m_users(users), m_videos(videos)
{
    // Single shot, so one start gives one hide; starting it again while it runs begins the full
    // delay anew.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kMenuHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { setMenuVisible(false); });

    // The ids are kept because the destructor needs them to take the listeners off again.
    m_loginListener = TempDb::isLoggedIn().addListener([this](bool) { Q_EMIT changed(); });
    m_unreadListener = TempDb::haveUnreadNotif().addListener([this](bool) { Q_EMIT changed(); });
    m_vipListener = TempDb::vipInfo().addListener([this](const VipInfo &) { Q_EMIT changed(); });

    // Progress kept while offline goes to the service as soon as the frame opens.
    if (m_videos)
        m_videos->saveUnsavedRemotelyData();
}

MainFrame::~MainFrame()
{
    // The listeners capture a raw this. One left registered would be called on a destroyed frame
    // at the next change.
    TempDb::isLoggedIn().removeListener(m_loginListener);
    TempDb::haveUnreadNotif().removeListener(m_unreadListener);
    TempDb::vipInfo().removeListener(m_vipListener);
}

void MainFrame::setLocation(const QString &location)
{
    // An unchanged location emits nothing, which spares the view from rebuilding every list bound
    // to changed().
    if (m_location == location)
        return;
    m_location = location;
    Q_EMIT changed();
}

QVariantList MainFrame::itemsFor(bool bottom) const
{
    // The entries depend on the sign-in state and their selected flag on m_location, so a change
    // of either has to reach the view through changed().
    const auto items = sidebar::visibleItems(bottom ? sidebar::bottomItems() : sidebar::mainItems(), loggedIn());
    QVariantList out;
    for (const auto &item : items) {
        out.append(QVariantMap{
            {QStringLiteral("label"), item.label},
            {QStringLiteral("icon"), item.icon},
            {QStringLiteral("path"), item.path},
            {QStringLiteral("selected"), sidebar::isSelected(m_location, item.path)},
        });
    }
    return out;
}

QVariantList MainFrame::mainItems() const
{
    return itemsFor(false);
}

QVariantList MainFrame::bottomItems() const
{
    return itemsFor(true);
}

QVariantList MainFrame::headerLinks() const
{
    const QList<std::pair<QString, QString>> links{
        {QStringLiteral("خانه"), QStringLiteral("/main")},
        {QStringLiteral("جستجو"), QStringLiteral("/search")},
        {QStringLiteral("دسته‌بندی"), QStringLiteral("/genres-list")},
    };
    QVariantList out;
    // A link is current only on an exact match: at "/search" the second link is marked, at a
    // longer path none is.
    for (const auto &[label, path] : links)
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("path"), path},
                               {QStringLiteral("current"), path == m_location}});
    return out;
}

bool MainFrame::loggedIn() const
{
    return TempDb::isLoggedIn().value();
}

bool MainFrame::haveUnreadNotif() const
{
    return TempDb::haveUnreadNotif().value();
}

bool MainFrame::haveVip() const
{
    return TempDb::vipInfo().value().haveVip();
}

QString MainFrame::subscriptionText() const
{
    const VipInfo &vip = TempDb::vipInfo().value();
    if (!vip.haveVip())
        return QStringLiteral("اشتراک فعالی ندارید");
    // The count goes through toPersianDigits, so 12 days start the sentence with "۱۲".
    return toPersianDigits(vip.days()) + QStringLiteral(" روز از اشتراک شما باقی‌مانده است");
}

QString MainFrame::subscriptionButtonText() const
{
    return haveVip() ? QStringLiteral("تمدید اشتراک") : QStringLiteral("خرید اشتراک");
}

QString MainFrame::userName() const
{
    return currentUsername.isEmpty() ? QStringLiteral("کاربر") : currentUsername;
}

QString MainFrame::avatarUrl() const
{
    return currentAvatar;
}

QString MainFrame::avatarInitial() const
{
    if (currentUsername.isEmpty())
        return QStringLiteral("و");
    // Cuts at a grapheme boundary, so a letter with a combining mark or a surrogate pair stays
    // whole: "e" followed by U+0301 gives an end of 2. When no boundary is found the result is -1
    // and one code unit is taken.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, currentUsername);
    const qsizetype end = finder.toNextBoundary();
    return currentUsername.left(end > 0 ? end : 1);
}

QString MainFrame::vipBadgeText() const
{
    return haveVip() ? QStringLiteral("فعال") : QStringLiteral("غیرفعال");
}

QString MainFrame::accountButtonText() const
{
    return loggedIn() ? QStringLiteral("خرید اشتراک") : QStringLiteral("ورود / ثبت‌نام");
}

QVariantList MainFrame::menuItems() const
{
    QVariantList out;
    // The path is left out on purpose of the interface: the view sends back an index, and
    // openMenuItem looks the path up.
    for (const MenuItem &item : menuEntries())
        out.append(QVariantMap{{QStringLiteral("label"), item.label}, {QStringLiteral("icon"), item.icon}});
    return out;
}

void MainFrame::openAccountButton()
{
    Q_EMIT navigateRequested(loggedIn() ? QStringLiteral("/subscription") : QStringLiteral("/auth"));
}

void MainFrame::openProfile()
{
    hideMenu();
    Q_EMIT navigateRequested(QStringLiteral("/profile"));
}

void MainFrame::openSubscription()
{
    hideMenu();
    Q_EMIT navigateRequested(QStringLiteral("/subscription"));
}

void MainFrame::openMenuItem(int index)
{
    // The index comes from the view, and at() below requires one that lies inside the list.
    if (index < 0 || index >= menuEntries().size())
        return;
    // The menu is hidden before the signal goes out, so it is already closed when a receiver opens
    // a page or the confirmation.
    hideMenu();
    const MenuItem &item = menuEntries().at(index);
    if (item.path.isEmpty())
        Q_EMIT signOutConfirmationRequested();
    else
        Q_EMIT navigateRequested(item.path);
}

void MainFrame::openSidebarEntry(const QString &path)
{
    if (sidebar::canNavigateTo(path))
        Q_EMIT navigateRequested(path);
}

// Stays 0 up to t = 0.35 and reaches 1 at t = 0.8; at t = 0.575 it is 0.225 / 0.45 = 0.5.
double MainFrame::labelOpacity(double t)
{
    return clamp01((t - 0.35) / 0.45);
}

// Falls from 1 at t = 0 to 0 at t = 0.45, so it overlaps the incoming labels only between 0.35 and
// 0.45.
double MainFrame::markOpacity(double t)
{
    return clamp01(1.0 - t / 0.45);
}

// Rises from 0 at t = 0.4 to 1 at t = 0.8, ending together with the labels.
double MainFrame::logoOpacity(double t)
{
    return clamp01((t - 0.4) / 0.4);
}

QString MainFrame::toPersianDigits(qint64 n)
{
    static const QString digits = QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    QString text = QString::number(n);
    for (QChar &c : text) {
        // The distance from '0' is the index into the Persian digits, so 105 becomes "۱۰۵"; a
        // minus sign passes through.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = digits.at(c.unicode() - u'0');
    }
    return text;
}

void MainFrame::setMenuVisible(bool visible)
{
    if (m_menuVisible == visible)
        return;
    m_menuVisible = visible;
    // If "panel" stayed in the set after hiding, it would never become empty when the pointer
    // later leaves the avatar, and the hide timer would not start.
    if (!visible)
        m_hoveredAreas.remove(QStringLiteral("panel")); // a hidden panel reports no leave
    Q_EMIT menuVisibleChanged();
}

void MainFrame::pointerEntered(const QString &area)
{
    m_hoveredAreas.insert(area);
    m_hideTimer.stop();
    setMenuVisible(true);
}

void MainFrame::pointerLeft(const QString &area)
{
    // Going from avatar to panel, a leave reported first empties the set and starts the timer,
    // which the following enter stops. An enter reported first keeps the set from becoming empty
    // at all.
    m_hoveredAreas.remove(area);
    if (m_hoveredAreas.isEmpty())
        m_hideTimer.start();
}

void MainFrame::hideMenu()
{
    // Stops a pending hide as well, so an old timer cannot close a menu that is opened again right
    // afterwards.
    m_hideTimer.stop();
    setMenuVisible(false);
}

void MainFrame::signOut()
{
    // runSignOut sets the flag before its first wait, so a second tap during the request already
    // finds it true and returns.
    if (m_signingOut)
        return;
    runSignOut();
}

QCoro::Task<> MainFrame::runSignOut()
{
    // The frame can be destroyed while the logout is awaited, so the pointer is tested before
    // members are touched again.
    QPointer<MainFrame> self(this);
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    const DataState<NoData> result = co_await m_users->logout();
    if (!self)
        co_return;
    // Cleared before the result is examined, so after a failure the user can try again.
    m_signingOut = false;
    Q_EMIT signingOutChanged();
    if (const DataError *error = result.asError()) {
        Q_EMIT signOutFailed(error->message);
        co_return;
    }
    Q_EMIT navigateRequested(QStringLiteral("/main"));
}
