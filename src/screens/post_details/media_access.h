#pragma once

// The gate in front of playback and downloads: a signed-in account with an active subscription
// goes ahead at once; anyone else is told what is missing and offered the way to it (buying a
// subscription, or signing in). Decided from the account state held in memory only.

#include <QObject>
#include <QString>
#include <QVariantMap>

enum class MediaAccess { Granted, NeedsSubscription, NeedsSignIn };

// From TempDb::isLoggedIn and TempDb::vipInfo.
MediaAccess currentMediaAccess();
MediaAccess mediaAccessFor(bool loggedIn, bool haveVip);

// What the view asks: {granted: bool} for a subscriber; otherwise also text, confirmText,
// cancelText and route (the page the confirm button replaces the current one with).
QVariantMap mediaAccessPrompt(MediaAccess access, const QString &actionLabel);

// For QML: ensureMediaAccess's decision for an action label ("پخش آنلاین", "ادامه تماشا",
// "دانلود").
class MediaAccessGuard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap check(const QString &actionLabel) const
    {
        return mediaAccessPrompt(currentMediaAccess(), actionLabel);
    }
};
