#pragma once

// The splash screen's own state and its reactions to SplashBloc: whether the update prompt shows,
// what each new state leads to (the installer, a message, the prompt, the main window), the
// prompt's "later" rule, the offline dialog's buttons. One per visit of the screen; the view
// only binds to it and forwards taps.

#include "splash_state.h"

#include <QObject>
#include <QPointer>

class SplashBloc;

class SplashScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayShownChanged)

public:
    explicit SplashScreenController(SplashBloc *bloc, QObject *parent = nullptr);

    bool overlayShown() const { return m_overlayShown; }

    // After the screen's first frame: starts the start-up sequence.
    Q_INVOKABLE void start();
    // The update prompt's "later": nothing while the update is required; otherwise hides the
    // prompt, resets the download and goes to the main window.
    Q_INVOKABLE void later();
    // The offline dialog's buttons (support: the service's address, web addresses only).
    Q_INVOKABLE void openSupport();
    Q_INVOKABLE void openDownloads();
    Q_INVOKABLE void retry();

    // What a new state of the start-up flow leads to (the view's listener).
    void react(const SplashState &state);

Q_SIGNALS:
    void overlayShownChanged();
    void navigateRequested(const QString &path);
    void messageRequested(const QString &text);

private:
    void setOverlayShown(bool shown);
    void goMain();

    QPointer<SplashBloc> m_bloc;
    bool m_overlayShown = false;
    bool m_left = false; // went to the main window: later states are not this screen's
};
