#pragma once

#include <QObject>
#include <QCoroTask>

class QQuickWindow;

// Runs the bootstrap once the first frame is up and tells the root view what to show: the
// loading view, the error screen, or the application.
class BootstrapController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit BootstrapController(QObject *parent = nullptr);

    bool isReady() const { return m_ready; }
    bool isFailed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    void start(QQuickWindow *window);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();

    QQuickWindow *m_window = nullptr;
    bool m_started = false;
    bool m_ready = false;
    QString m_error;
};
