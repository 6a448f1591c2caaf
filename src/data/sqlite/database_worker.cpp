#include "data/sqlite/database_worker.h"

#include <chrono>

DatabaseWorker::DatabaseWorker()
    : m_thread([this] { loop(); })
{
}

DatabaseWorker::~DatabaseWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DatabaseWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_queued.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void DatabaseWorker::loop()
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        // A caller usually issues its next statement right after the previous one
        // returns: watch the queue for a moment before sleeping, which spares the
        // round trip a thread wake-up.
        const auto spinUntil = Clock::now() + std::chrono::microseconds(200);
        while (m_queued.load(std::memory_order_acquire) == 0 && Clock::now() < spinUntil)
            std::this_thread::yield();
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queued.fetch_sub(1, std::memory_order_relaxed);
        }
        job();
    }
}
