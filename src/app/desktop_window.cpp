/*
 * Gives the main window its size, place and state while it is still hidden, then shows and
 * activates it on request; both functions ignore a null window.
 */
#include "desktop_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

void initDesktopWindow(QQuickWindow *window)
{
    if (!window)
        return;
    const QSize size(1280, 720);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    window->setTitle(QStringLiteral("Velmora"));
    window->setColor(QColor(0xFF121216));
    window->setFlags(window->flags() & ~Qt::Tool);
    window->setWindowState(Qt::WindowNoState);
    if (screen) {
        window->setScreen(screen);
        const QRect area = screen->geometry();
        // center() minus half the size gives the top left corner: a 1920 × 1080 screen at (0, 0)
        // has its centre at (959, 539), so the window starts at (319, 179).
        window->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    } else {
        window->resize(size);
    }
}

void ensureDesktopWindowVisible(QQuickWindow *window)
{
    if (!window)
        return;
    if (!window->isVisible())
        window->show();
    window->requestActivate();
}
