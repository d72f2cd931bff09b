#pragma once

// The application's messenger for snackbars. `showVelmoraSnackbar` queues a message behind the one
// on screen; `showVelmoraSnackbarMessage` replaces whatever is shown and does nothing until the
// application view has attached itself. The view shows `current` and calls `dismissCurrent` when
// a snackbar's display time is over.

#include <QObject>
#include <QQueue>
#include <QString>

class SnackbarController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ isShowing NOTIFY currentChanged)
    // Bumped for every snackbar shown, so the view restarts its timer even for an equal text.
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)

public:
    using QObject::QObject;

    // The process-wide messenger, created on first use.
    static SnackbarController &instance();

    QString current() const { return m_current; }
    bool isShowing() const { return m_showing; }
    int serial() const { return m_serial; }
    bool isAttached() const { return m_attached; }
    int pendingCount() const { return int(m_queue.size()); }

    // The application view exists (true) or is gone (false).
    Q_INVOKABLE void setAttached(bool attached);
    // Queued behind the snackbar on screen.
    Q_INVOKABLE void show(const QString &message);
    // Hides the snackbar on screen and shows this one; nothing before the view is attached.
    Q_INVOKABLE void showReplacing(const QString &message);
    // The snackbar on screen has been shown long enough.
    Q_INVOKABLE void dismissCurrent();

Q_SIGNALS:
    void currentChanged();

private:
    void present(const QString &message);

    QQueue<QString> m_queue;
    QString m_current;
    bool m_showing = false;
    bool m_attached = false;
    int m_serial = 0;
};

// Shows a snackbar through the messenger the screen belongs to (queued).
void showVelmoraSnackbar(const QString &message);
// Replaces the snackbar on screen; usable where no screen is at hand.
void showVelmoraSnackbarMessage(const QString &message);
