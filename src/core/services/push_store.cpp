/*
 * Stands in for a message store, completing at once with nothing.
 */
#include "core/services/push_store.h"

QCoro::Task<> EmptyPushStore::markOlderThanLatestAsRead()
{
    co_return;
}

QCoro::Task<std::optional<PushMessage>> EmptyPushStore::getLatestUnreadPush()
{
    co_return std::nullopt;
}
