#pragma once

#include "domain/entities/push_entity.h"

#include <QCoroTask>

#include <optional>

// The stored push messages as the shell's unread check uses them (PushRepository
// in the program, a fake in tests).
class PushStore {
public:
    virtual ~PushStore() = default;
    // Every unread message but the newest by creation date becomes read.
    virtual QCoro::Task<> markOlderThanLatestAsRead() = 0;
    // The newest unread message, or none.
    virtual QCoro::Task<std::optional<PushEntity>> getLatestUnreadPush() = 0;
};
