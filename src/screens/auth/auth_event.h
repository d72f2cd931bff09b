#pragma once

// AuthBloc's events: one per sign-in action. Each carries the texts as typed; the holder trims them.

#include <QString>

struct AuthLoginWithUsernameEvent
{
    QString username;
    QString password;
};

// The one-time token delivered by the QR channel.
struct AuthLoginWithTokenEvent
{
    QString easyLoginToken;
};

// The ID token of a Google sign-in.
struct AuthLoginWithGoogleEvent
{
    QString idToken;
};

struct AuthSendOtpEvent
{
    QString mobile;
};

struct AuthVerifyOtpEvent
{
    QString mobile;
    QString code;
};

// A device of the list shown at the device limit, by position; -1 is every device.
struct AuthDeleteDeviceEvent
{
    int position = -1;
};

// The device-limit dialog was closed without a choice (or the retry was given up): the sign-in
// that hit the limit is over.
struct AuthDeviceLimitDismissedEvent
{
};

struct AuthRegisterEvent
{
    QString email;
    QString username;
    QString password;
    QString mobile; // may be empty
};

struct AuthForgotPasswordEvent
{
    QString email;
};
