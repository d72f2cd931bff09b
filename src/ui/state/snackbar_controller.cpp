/*
 * Decides which snackbar message is current and which ones wait. show() presents at once or
 * queues, and dismissCurrent() moves on to the next in arrival order or ends the display. Each
 * change of the current message goes out through currentChanged, after the state has been updated.
 */
#include "snackbar_controller.h"

SnackbarController &SnackbarController::instance()
{
    static SnackbarController controller;
    return controller;
}

void SnackbarController::setAttached(bool attached)
{
    m_attached = attached;
    if (!attached) {
        // Waiting messages are dropped too, so none of them appears when a view attaches again.
        m_queue.clear();
        if (m_showing) {
            m_showing = false;
            m_current.clear();
            Q_EMIT currentChanged();
        }
    }
}

void SnackbarController::present(const QString &message)
{
    m_current = message.trimmed();
    m_showing = true;
    // Raised before the signal, so a listener already reads the new serial.
    ++m_serial;
    Q_EMIT currentChanged();
}

void SnackbarController::show(const QString &message)
{
    if (m_showing) {
        m_queue.enqueue(message);
        return;
    }
    present(message);
}

void SnackbarController::showReplacing(const QString &message)
{
    if (!m_attached)
        return;
    // The queue is left alone: messages waiting behind the replaced one still follow after this
    // one is dismissed.
    present(message);
}

void SnackbarController::dismissCurrent()
{
    if (!m_showing)
        return;
    if (!m_queue.isEmpty()) {
        present(m_queue.dequeue());
        return;
    }
    m_showing = false;
    m_current.clear();
    Q_EMIT currentChanged();
}

void showVelmoraSnackbar(const QString &message)
{
    SnackbarController::instance().show(message);
}

void showVelmoraSnackbarMessage(const QString &message)
{
    SnackbarController::instance().showReplacing(message);
}
