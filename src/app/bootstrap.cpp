#include "bootstrap.h"

#include "common/logging.h"
#include "data/local/preference_store.h"
#include "desktop_window.h"
#include "setup_locator.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <exception>
#include <memory>

namespace {
// Runs fn once, after the next frame of the window has been shown.
template <typename F>
void afterNextFrame(QQuickWindow *window, QObject *context, F fn)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, context, [connection, done, fn]() {
        if (*done)
            return;
        *done = true;
        QObject::disconnect(*connection);
        fn();
    }, Qt::QueuedConnection);
}
} // namespace

BootstrapController::BootstrapController(QObject *parent)
    : QObject(parent)
{
}

void BootstrapController::start(QQuickWindow *window)
{
    if (m_started)
        return;
    m_started = true;
    m_window = window;
    // After the first frame: make sure the window shows, then build everything.
    auto begin = [this]() {
        ensureDesktopWindowVisible(m_window);
        QTimer::singleShot(0, this, [this] { run(); });
    };
    if (window)
        afterNextFrame(window, this, begin);
    else
        begin();
}

QCoro::Task<> BootstrapController::run()
{
    QPointer<BootstrapController> self(this);
    QString error;
    try {
        co_await setupLocator();
    } catch (const PreferenceTypeError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        qCCritical(lcUi).noquote() << "Bootstrap failed: " + error;
        m_error = error;
        Q_EMIT changed();
        co_return;
    }
    m_ready = true;
    Q_EMIT changed();
    if (m_window)
        afterNextFrame(m_window, this, [this] { ensureDesktopWindowVisible(m_window); });
}
