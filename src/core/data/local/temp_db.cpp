/*
 * Holds the storage behind TempDb: observables live in function-local statics built on the first
 * call, the catalogue lists in static members. Callers get references to the same objects, so a
 * value set by one is seen by the others.
 */
#include "temp_db.h"

ObservableValue<bool> &TempDb::isLoggedIn()
{
    static ObservableValue<bool> value(false);
    return value;
}

ObservableValue<bool> &TempDb::haveUnreadNotif()
{
    static ObservableValue<bool> value(false);
    return value;
}

QList<Genre> TempDb::genres;
QList<Department> TempDb::departments;
QList<Taxonomy> TempDb::contries;
QList<Taxonomy> TempDb::languages;
QList<Taxonomy> TempDb::ageRates;

VipInfo TempDb::noSubscription()
{
    // Parsing an empty object makes this state whatever VipInfo::fromJson yields when its fields
    // are absent.
    return VipInfo::fromJson(QJsonObject());
}

ObservableValue<VipInfo> &TempDb::vipInfo()
{
    static ObservableValue<VipInfo> value(noSubscription());
    return value;
}

ObservableValue<QList<HomeSection>> &TempDb::homeSections()
{
    static ObservableValue<QList<HomeSection>> value;
    return value;
}

void TempDb::resetForTesting()
{
    // Observables are reset with setValue rather than rebuilt, so references taken earlier stay
    // valid.
    vipInfo().setValue(noSubscription());
    homeSections().setValue({});
    genres.clear();
    departments.clear();
    contries.clear();
    languages.clear();
    ageRates.clear();
    isLoggedIn().setValue(false);
    haveUnreadNotif().setValue(false);
    apiBaseUrl.clear();
    apiCertificatePin.clear();
    socketUrl.clear();
    currentApiKey.clear();
    currentUsername.clear();
    currentAvatar.clear();
    supportLink.clear();
}
