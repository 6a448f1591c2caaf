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

// The registrations of the dependency container. A registration binds a type (an
// interface where one exists) to a factory function and a kind:
//  - factory: every lookup runs the function and returns a new instance;
//  - lazy singleton: the first lookup runs it, every later lookup returns the same;
//  - instance: an object made elsewhere (the container's process-wide objects).
// A Scope is a shorter lifetime on top: within it every type looked up is made once
// and shared until the scope ends.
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
    void registerInstance(std::shared_ptr<T> instance)
    {
        if (!instance)
            throw std::invalid_argument(std::string("a null instance for ") + typeid(T).name());
        add<T>([instance](ServiceLocator&) { return instance; }, true);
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

    // A lifetime within the container (the interface's root scope): each type looked
    // up through it is made on the first lookup and shared until the scope ends;
    // state holders are then closed and deleted once their handlers end.
    class Scope {
    public:
        explicit Scope(ServiceLocator& locator)
            : m_locator(locator)
        {
        }
        ~Scope() { clear(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        template <typename T>
        std::shared_ptr<T> get()
        {
            const std::type_index key(typeid(T));
            auto it = m_instances.find(key);
            if (it != m_instances.end())
                return std::static_pointer_cast<T>(it->second);
            std::shared_ptr<T> made = m_locator.get<T>();
            m_instances.emplace(key, made);
            return made;
        }

        // Ends every instance made so far.
        void clear() { m_instances.clear(); }

    private:
        ServiceLocator& m_locator;
        std::unordered_map<std::type_index, std::shared_ptr<void>> m_instances;
    };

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
        entry.make
            = [make = std::move(make)](ServiceLocator& locator) -> std::shared_ptr<void> { return make(locator); };
        entry.lazySingleton = lazySingleton;
        m_entries[std::type_index(typeid(T))] = std::move(entry);
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};
