#pragma once

// Base of every state holder. Events come in through add() (or thin Q_INVOKABLE methods for QML);
// each handler is a coroutine that, after every co_await, stops when the holder has been closed.
// States are immutable values replaced whole; every emitted state reaches the view, even one
// equal to the last.

#include <QObject>
#include <QPointer>

class BlocBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }
    // Closes the holder: no state is emitted after this.
    Q_INVOKABLE void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        Q_EMIT closedChanged();
    }

Q_SIGNALS:
    void stateChanged();
    void closedChanged();

protected:
    // For handlers: a guard that tells whether the holder is still there and open.
    struct Alive
    {
        QPointer<BlocBase> self;
        explicit operator bool() const { return self && !self->isClosed(); }
    };
    Alive alive() { return Alive{this}; }

private:
    bool m_closed = false;
};

template <typename State>
class Bloc : public BlocBase
{
public:
    explicit Bloc(State initial, QObject *parent = nullptr) : BlocBase(parent), m_state(std::move(initial)) {}

    const State &state() const { return m_state; }

protected:
    void emitState(State next)
    {
        if (isClosed())
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    State m_state;
};
