#pragma once

#include <QTimer>

#include <coroutine>
#include <deque>

// A lock for coroutines on one thread: `auto guard = co_await mutex.lock();`
// holds it until the guard is destroyed. Waiters are resumed in arrival order, each
// from the event loop, never inside the releasing coroutine.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* mutex)
            : m_mutex(mutex)
        {
        }
        Guard(Guard&& other) noexcept
            : m_mutex(other.m_mutex)
        {
            other.m_mutex = nullptr;
        }
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex* m_mutex;
    };

    struct LockAwaiter {
        AsyncMutex* mutex;
        bool await_ready()
        {
            if (mutex->m_locked)
                return false;
            mutex->m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { mutex->m_waiters.push_back(handle); }
        Guard await_resume() { return Guard(mutex); }
    };

    LockAwaiter lock() { return LockAwaiter {this}; }

private:
    void unlock()
    {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // The lock passes straight to the next waiter.
        std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
