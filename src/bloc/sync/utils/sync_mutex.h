#pragma once

#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <type_traits>

// The keyed lock of the sync engine, for coroutines on the UI thread. Work under one
// key runs one task at a time, first come first served; different keys never exclude
// each other. It is not re-entrant: a task that asks again for a key it holds waits
// for ever. A released key passes to its next waiter, which resumes from the event
// loop, never inside the releasing task. The container owns the one lock of the
// process, so every engine (the root's and the push engines) shares it.
class SyncMutex {
public:
    SyncMutex() = default;
    SyncMutex(const SyncMutex&) = delete;
    SyncMutex& operator=(const SyncMutex&) = delete;

    // Holds a key until it is destroyed (also when the holder's work throws).
    class Guard {
    public:
        Guard(SyncMutex* mutex, QString key)
            : m_mutex(mutex)
            , m_key(std::move(key))
        {
        }
        Guard(Guard&& other) noexcept
            : m_mutex(other.m_mutex)
            , m_key(std::move(other.m_key))
        {
            other.m_mutex = nullptr;
        }
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->release(m_key);
        }

    private:
        SyncMutex* m_mutex;
        QString m_key;
    };

    struct AcquireAwaiter {
        SyncMutex* mutex;
        QString key;
        bool await_ready() { return mutex->tryTake(key); }
        void await_suspend(std::coroutine_handle<> handle) { mutex->m_keys[key].push_back(handle); }
        Guard await_resume() { return Guard(mutex, key); }
    };

    // `Guard guard = co_await mutex.acquire(key);`
    AcquireAwaiter acquire(QString key) { return AcquireAwaiter {this, std::move(key)}; }

    // Gives the key up; the next waiter takes it. A key nobody holds: nothing happens.
    void release(const QString& key);

    bool isHeld(const QString& key) const { return m_keys.count(key) > 0; }
    int waiting(const QString& key) const;

    // Runs the action under the key and returns its result, or rethrows its error;
    // the key is released either way.
    template <typename T>
    QCoro::Task<T> synchronized(QString key, std::function<QCoro::Task<T>()> action)
    {
        Guard guard = co_await acquire(std::move(key));
        if constexpr (std::is_void_v<T>) {
            co_await action();
        } else {
            T result = co_await action();
            co_return result;
        }
    }

private:
    bool tryTake(const QString& key);

    // A key is present exactly while some task holds it; its value lists the tasks
    // waiting for it, in arrival order.
    std::map<QString, std::deque<std::coroutine_handle<>>> m_keys;
};
