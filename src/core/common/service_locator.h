#pragma once

// The service registry: singletons (one instance, created at registration and kept until the
// process ends), factories (a new instance per lookup) and factories with one parameter.

#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ServiceLocator
{
public:
    ~ServiceLocator() { reset(); }

    template <typename T>
    T *registerSingleton(std::unique_ptr<T> instance)
    {
        T *raw = instance.get();
        m_singletons[typeid(T)] = raw;
        m_owned.push_back(std::shared_ptr<void>(std::move(instance)));
        return raw;
    }

    template <typename T>
    void registerFactory(std::function<std::unique_ptr<T>()> make)
    {
        m_factories[typeid(T)] = std::move(make);
    }

    template <typename T, typename P>
    void registerFactoryParam(std::function<std::unique_ptr<T>(P)> make)
    {
        m_factories[typeid(T)] = std::move(make);
    }

    template <typename T>
    bool isRegistered() const
    {
        return m_singletons.count(typeid(T)) || m_factories.count(typeid(T));
    }

    // The singleton of type T; throws when none is registered.
    template <typename T>
    T *get() const
    {
        const auto it = m_singletons.find(typeid(T));
        if (it == m_singletons.end())
            throw std::logic_error(std::string("not registered: ") + typeid(T).name());
        return static_cast<T *>(it->second);
    }

    // A new instance from the factory of type T.
    template <typename T>
    std::unique_ptr<T> create() const
    {
        return std::any_cast<const std::function<std::unique_ptr<T>()> &>(factory(typeid(T)))();
    }

    template <typename T, typename P>
    std::unique_ptr<T> create(P param) const
    {
        return std::any_cast<const std::function<std::unique_ptr<T>(P)> &>(factory(typeid(T)))(std::move(param));
    }

    // Destroys the singletons, the last registered first.
    void reset()
    {
        while (!m_owned.empty())
            m_owned.pop_back();
        m_singletons.clear();
        m_factories.clear();
    }

private:
    const std::any &factory(std::type_index type) const
    {
        const auto it = m_factories.find(type);
        if (it == m_factories.end())
            throw std::logic_error(std::string("no factory for: ") + type.name());
        return it->second;
    }

    std::unordered_map<std::type_index, void *> m_singletons;
    std::unordered_map<std::type_index, std::any> m_factories;
    std::vector<std::shared_ptr<void>> m_owned;
};

// The process-wide registry.
ServiceLocator &locator();
