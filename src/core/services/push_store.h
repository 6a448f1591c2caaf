#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// A stored push message, as far as the shell shows it.
struct PushMessage {
    QString uuid;
    QString title;
    QString body;
};

// The stored push messages (PushRepository) as the shell's unread check uses them.
class PushStore {
public:
    virtual ~PushStore() = default;
    // Every unread message but the newest by creation date becomes read.
    virtual QCoro::Task<> markOlderThanLatestAsRead() = 0;
    // The newest unread message, or none.
    virtual QCoro::Task<std::optional<PushMessage>> getLatestUnreadPush() = 0;
};

// Until the push store exists: no messages.
class EmptyPushStore : public PushStore {
public:
    QCoro::Task<> markOlderThanLatestAsRead() override;
    QCoro::Task<std::optional<PushMessage>> getLatestUnreadPush() override;
};
