#pragma once

// Process-wide state that lives only in memory and is rebuilt on every start.

#include "common/observable.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/app/search_taxonomies.h"
#include "data/remote/model/app/vip_info.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"

#include <QList>

#include <QString>

// Service address values, replaced together by UrlHelper::setData.
inline QString apiBaseUrl;
inline QString apiCertificatePin;
inline QString socketUrl;
// Sign-in values.
inline QString currentApiKey;
inline QString currentUsername;
inline QString currentAvatar;
inline QString supportLink;

// Shared observable and catalogue state. Each member is created on first use with its initial value.
class TempDb
{
public:
    static ObservableValue<bool> &isLoggedIn();
    static ObservableValue<bool> &haveUnreadNotif();
    // No subscription until the start-up bundle or a profile load says otherwise.
    static ObservableValue<VipInfo> &vipInfo();
    static ObservableValue<QList<HomeSection>> &homeSections();

    // Shared lists, replaced whole, never changed in place, without notification.
    static QList<Genre> genres;
    static QList<Department> departments;
    static QList<Taxonomy> contries;
    static QList<Taxonomy> languages;
    static QList<Taxonomy> ageRates;

    // The subscription status of a signed-out user or of one without a subscription.
    static VipInfo noSubscription();

    // Puts every value back to its initial state (used by tests between cases).
    static void resetForTesting();
};
