#pragma once

#include "domain/entities/push_entity.h"
#include "domain/repositories/push_store.h"

#include <QList>
#include <QString>

#include <QCoroTask>

class DatabaseProvider;

// The only code that reads and writes table "Push". Stateless: every call runs on
// the provider's database and raises what fails to the caller.
class PushRepository : public PushStore {
public:
    explicit PushRepository(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Stores the message unless its uuid is already stored (that row stays as it
    // was, its read mark included). True when a row was stored: only then is the
    // message new.
    QCoro::Task<bool> insertPush(PushEntity push);
    // The newest messages first (a NULL date after every dated one).
    QCoro::Task<QList<PushEntity>> getPushList(int limit = 10, int offset = 0);
    QCoro::Task<std::optional<PushEntity>> getLatestUnreadPush() override;
    QCoro::Task<> markAsRead(QString uuid) override;
    QCoro::Task<> markOlderThanLatestAsRead() override;

private:
    DatabaseProvider& m_provider;
};
