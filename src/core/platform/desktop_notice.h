#pragma once

// The desktop's short notices: a notification with a title and a body, and the system's alert
// sound. Each works or fails on its own; a failure is reported to the caller, never raised.
// Linux: the freedesktop notification service on the session bus, and the desktop's sound theme
// ("complete") through libcanberra's player. Windows: the notification area's balloon (shown as
// a toast by Windows 10 and later) and the system's message beep.

#include <QString>

namespace desktop_notice {

// Prepares notifications. False when this desktop offers none; calling it again retries.
bool setUp();

// Shows a notification. A later one with the same id takes the place of an earlier one still on
// screen. False when it could not be handed to the desktop.
bool show(const QString &id, const QString &title, const QString &body);

// Starts the system's alert sound without waiting for it. False when no way to play it exists.
bool playAlertSound();

} // namespace desktop_notice
