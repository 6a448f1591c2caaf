#pragma once

#include "domain/entities/push_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The stored push messages as the shell's unread check and the message dialog use
// them (PushRepository in the program, a fake in tests).
class PushStore {
public:
    virtual ~PushStore() = default;
    // The message becomes read.
    virtual QCoro::Task<> markAsRead(QString uuid) = 0;
    // Every unread message but the newest by creation date becomes read.
    virtual QCoro::Task<> markOlderThanLatestAsRead() = 0;
    // The newest unread message, or none.
    virtual QCoro::Task<std::optional<PushEntity>> getLatestUnreadPush() = 0;
};
