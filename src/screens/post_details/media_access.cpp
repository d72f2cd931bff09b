/*
 * Decides whether playback or a download may go ahead, and builds the prompt shown when it may
 * not. The decision is a plain function of two flags, which currentMediaAccess fills from the
 * state in memory.
 */
#include "media_access.h"

#include "data/local/temp_db.h"

MediaAccess mediaAccessFor(bool loggedIn, bool haveVip)
{
    // Sign-in is tested first, so a signed-out user is sent to sign in whatever haveVip says.
    if (!loggedIn)
        return MediaAccess::NeedsSignIn;
    return haveVip ? MediaAccess::Granted : MediaAccess::NeedsSubscription;
}

MediaAccess currentMediaAccess()
{
    return mediaAccessFor(TempDb::isLoggedIn().value(), TempDb::vipInfo().value().haveVip());
}

QVariantMap mediaAccessPrompt(MediaAccess access, const QString &actionLabel)
{
    // The granted map has no other keys, so a caller must check granted before reading text or
    // route.
    if (access == MediaAccess::Granted)
        return {{QStringLiteral("granted"), true}};
    const bool signIn = access == MediaAccess::NeedsSignIn;
    return {
        {QStringLiteral("granted"), false},
        {QStringLiteral("text"), signIn ? QStringLiteral("برای %1 ابتدا وارد حساب کاربری شوید").arg(actionLabel)
                                        : QStringLiteral("برای %1 نیاز به اشتراک فعال دارید").arg(actionLabel)},
        {QStringLiteral("confirmText"), signIn ? QStringLiteral("ورود / ثبت‌نام") : QStringLiteral("خرید اشتراک")},
        {QStringLiteral("cancelText"), QStringLiteral("انصراف")},
        {QStringLiteral("route"), signIn ? QStringLiteral("/auth") : QStringLiteral("/subscription")},
    };
}
