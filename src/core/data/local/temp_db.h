#pragma once

// Process-wide state that lives only in memory and is rebuilt on every start.

#include "common/observable.h"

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

    // Puts every value back to its initial state (used by tests between cases).
    static void resetForTesting();
};
