#pragma once

// A caller's handle on a request in flight: screens make one and hand it to a repository.

#include <QObject>

// Lets a caller abandon a request in flight. The request then fails as cancelled.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }
Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
