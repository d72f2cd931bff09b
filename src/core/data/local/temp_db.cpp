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

void TempDb::resetForTesting()
{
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
