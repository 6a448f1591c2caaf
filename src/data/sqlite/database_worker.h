#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one long-lived thread that runs database jobs in the order they were posted.
class DatabaseWorker {
public:
    DatabaseWorker();
    ~DatabaseWorker(); // finishes the jobs already posted, then joins
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    void post(std::function<void()> job);

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<int> m_queued {0};
    bool m_stopping = false;
    std::thread m_thread;
};
