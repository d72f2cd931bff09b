#pragma once

// The state behind the main window frame: the sidebar entries for the current location and
// sign-in state, the header's links and account controls, the profile menu's subscription card,
// the sidebar's cross-fade formulas, and sign-out. Everything here is derived from the router's
// location and TempDb; the view only draws it.

#include "common/observable.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSet>
#include <QTimer>
#include <QVariantList>

class UserRepository;
class VideoRepository;

class MainFrame : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    Q_PROPERTY(QVariantList mainItems READ mainItems NOTIFY changed)
    Q_PROPERTY(QVariantList bottomItems READ bottomItems NOTIFY changed)
    Q_PROPERTY(QVariantList headerLinks READ headerLinks NOTIFY changed)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
    Q_PROPERTY(bool haveUnreadNotif READ haveUnreadNotif NOTIFY changed)
    Q_PROPERTY(bool haveVip READ haveVip NOTIFY changed)
    Q_PROPERTY(QString subscriptionText READ subscriptionText NOTIFY changed)
    Q_PROPERTY(QString subscriptionButtonText READ subscriptionButtonText NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY changed)
    Q_PROPERTY(QString vipBadgeText READ vipBadgeText NOTIFY changed)
    Q_PROPERTY(QString accountButtonText READ accountButtonText NOTIFY changed)
    Q_PROPERTY(QVariantList menuItems READ menuItems CONSTANT)
    Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY menuVisibleChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)

public:
    MainFrame(UserRepository *users, VideoRepository *videos, QObject *parent = nullptr);
    ~MainFrame() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);

    QVariantList mainItems() const;
    QVariantList bottomItems() const;
    QVariantList headerLinks() const;
    bool loggedIn() const;
    bool haveUnreadNotif() const;
    bool haveVip() const;
    QString subscriptionText() const;
    QString subscriptionButtonText() const;
    QString userName() const;
    QString avatarUrl() const;
    QString avatarInitial() const;
    // The badge of the profile menu's user row: "فعال" with a subscription, "غیرفعال" without.
    QString vipBadgeText() const;
    // The header's filled button: "خرید اشتراک" signed in, "ورود / ثبت‌نام" signed out.
    QString accountButtonText() const;
    // The profile menu's entries in display order, each {label, icon}.
    QVariantList menuItems() const;
    bool menuVisible() const { return m_menuVisible; }
    bool signingOut() const { return m_signingOut; }

    // The sidebar's cross-fade at expansion t (0 collapsed, 1 expanded).
    Q_INVOKABLE static double labelOpacity(double t);
    Q_INVOKABLE static double markOpacity(double t);
    Q_INVOKABLE static double logoOpacity(double t);

    // The profile menu's hover rule: entering the avatar or the panel ("avatar", "panel") shows
    // the menu and cancels a pending hide; once the pointer is over neither, a hide follows after
    // 180 ms; a tap outside hides at once. Areas are tracked apart, so one pointer move that enters
    // the panel and leaves the avatar closes nothing whichever of the two is reported first.
    Q_INVOKABLE void pointerEntered(const QString &area);
    Q_INVOKABLE void pointerLeft(const QString &area);
    Q_INVOKABLE void hideMenu();
    static constexpr int kMenuHideDelayMs = 180;

    // Taps. Each ends in navigateRequested, or in a sign-out confirmation for the menu's "خروج".
    Q_INVOKABLE void openAccountButton();       // "/subscription" signed in, "/auth" signed out
    Q_INVOKABLE void openProfile();             // the avatar: hides the menu, "/profile"
    Q_INVOKABLE void openSubscription();        // the card's button: hides the menu, "/subscription"
    Q_INVOKABLE void openMenuItem(int index);   // hides the menu, then the entry's action
    Q_INVOKABLE void openSidebarEntry(const QString &path); // only paths the sidebar may go to

    // Signs out after the user confirmed; ends with navigateRequested("/main") when the sign-out
    // succeeded, signOutFailed(message) otherwise.
    Q_INVOKABLE void signOut();

    // Digits 0-9 as "۰۱۲۳۴۵۶۷۸۹"; other characters unchanged.
    static QString toPersianDigits(qint64 n);

Q_SIGNALS:
    void changed();
    void menuVisibleChanged();
    void signingOutChanged();
    void navigateRequested(const QString &path);
    void signOutConfirmationRequested();
    void signOutFailed(const QString &message);

private:
    QCoro::Task<> runSignOut();
    void setMenuVisible(bool visible);
    QVariantList itemsFor(bool bottom) const;

    UserRepository *m_users;
    VideoRepository *m_videos;
    QString m_location;
    bool m_menuVisible = false;
    bool m_signingOut = false;
    QTimer m_hideTimer;
    QSet<QString> m_hoveredAreas;
    ObservableValue<bool>::ListenerId m_loginListener = 0;
    ObservableValue<bool>::ListenerId m_unreadListener = 0;
    int m_vipListener = 0;
};
