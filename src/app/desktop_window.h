#pragma once

class QQuickWindow;

// Prepares the main window for its first showing: 1280 × 720, centred on the display under the
// mouse cursor (the primary one when none is), normal state, title "Velmora". It stays hidden:
// ensureDesktopWindowVisible shows it (the bootstrap does, once there is something to show).
void initDesktopWindow(QQuickWindow *window);
// Shows the window if it is hidden and focuses it; never fails.
void ensureDesktopWindowVisible(QQuickWindow *window);
