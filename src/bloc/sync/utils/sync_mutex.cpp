#include "bloc/sync/utils/sync_mutex.h"

#include <QTimer>

bool SyncMutex::tryTake(const QString& key)
{
    if (m_keys.count(key) > 0)
        return false;
    m_keys.emplace(key, std::deque<std::coroutine_handle<>> {});
    return true;
}

void SyncMutex::release(const QString& key)
{
    auto found = m_keys.find(key);
    if (found == m_keys.end())
        return;
    if (found->second.empty()) {
        m_keys.erase(found);
        return;
    }
    // The key passes straight to the first waiter: nobody arriving in between can
    // take it, and the waiter runs from the event loop.
    std::coroutine_handle<> next = found->second.front();
    found->second.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

int SyncMutex::waiting(const QString& key) const
{
    auto found = m_keys.find(key);
    return found == m_keys.end() ? 0 : int(found->second.size());
}
