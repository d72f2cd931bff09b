#pragma once

// A value that notifies listeners synchronously, in registration order, whenever a different value
// is assigned. Assigning the value it already holds notifies nobody.

#include <QList>
#include <functional>
#include <utility>

template <typename T>
class ObservableValue
{
public:
    using Listener = std::function<void(const T &)>;
    using ListenerId = int;

    explicit ObservableValue(T initial = T()) : m_value(std::move(initial)) {}
    ObservableValue(const ObservableValue &) = delete;
    ObservableValue &operator=(const ObservableValue &) = delete;

    const T &value() const { return m_value; }

    void setValue(T value)
    {
        if (m_value == value)
            return;
        m_value = std::move(value);
        // Copy: a listener may add or remove listeners while being called.
        const auto listeners = m_listeners;
        for (const auto &entry : listeners) {
            if (isRegistered(entry.first))
                entry.second(m_value);
        }
    }

    ListenerId addListener(Listener listener)
    {
        const ListenerId id = ++m_nextId;
        m_listeners.append({id, std::move(listener)});
        return id;
    }

    void removeListener(ListenerId id)
    {
        m_listeners.removeIf([id](const auto &entry) { return entry.first == id; });
    }

private:
    bool isRegistered(ListenerId id) const
    {
        for (const auto &entry : m_listeners) {
            if (entry.first == id)
                return true;
        }
        return false;
    }

    T m_value;
    QList<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 0;
};
