#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

// A lookup of a type that nobody registered.
class ServiceNotRegistered : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The service container. A registration binds a type (an interface where one
// exists) to a factory function and a kind:
//  - factory: every lookup runs the function and returns a new instance;
//  - lazy singleton: the first lookup runs it, every later lookup returns the same.
// A factory function looks up its own dependencies from the container when it runs,
// so a dependency registered as a factory is new for every object built.
// Instances are handed out as shared pointers; state holders carry a deleter that
// closes them and deletes them once their running handlers end.
class ServiceLocator {
public:
    template <typename T>
    using FactoryFunction = std::function<std::shared_ptr<T>(ServiceLocator&)>;

    template <typename T>
    void registerFactory(FactoryFunction<T> make)
    {
        add<T>(std::move(make), false);
    }

    template <typename T>
    void registerLazySingleton(FactoryFunction<T> make)
    {
        add<T>(std::move(make), true);
    }

    template <typename T>
    std::shared_ptr<T> get()
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw ServiceNotRegistered(std::string("not registered in the container: ") + typeid(T).name());
        Entry& entry = it->second;
        if (!entry.lazySingleton)
            return std::static_pointer_cast<T>(entry.make(*this));
        if (!entry.instance)
            entry.instance = entry.make(*this);
        return std::static_pointer_cast<T>(entry.instance);
    }

    template <typename T>
    bool isRegistered() const
    {
        return m_entries.count(std::type_index(typeid(T))) > 0;
    }

    template <typename T>
    bool isLazySingleton() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.lazySingleton;
    }

    std::size_t size() const { return m_entries.size(); }

    // Forgets every registration and singleton (tests; start-up fills it once).
    void reset() { m_entries.clear(); }

private:
    struct Entry {
        std::function<std::shared_ptr<void>(ServiceLocator&)> make;
        bool lazySingleton = false;
        std::shared_ptr<void> instance;
    };

    template <typename T>
    void add(FactoryFunction<T> make, bool lazySingleton)
    {
        Entry entry;
        entry.make = [make = std::move(make)](ServiceLocator& locator) -> std::shared_ptr<void> { return make(locator); };
        entry.lazySingleton = lazySingleton;
        m_entries[std::type_index(typeid(T))] = std::move(entry);
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};
