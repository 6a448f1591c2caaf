#pragma once

#include "domain/internet_storage/repositories_sync/sync_push_channel.h"

#include <memory>

class PushRepository;
class SyncPushApi;

// The sync engine's push seam over the push client and the local push table: the
// download, storing what is new (SyncPush), the read marks and the receipts.
class SyncPushChannelImpl : public SyncPushChannel {
public:
    SyncPushChannelImpl(std::shared_ptr<SyncPushApi> api, std::shared_ptr<PushRepository> repository);

    QCoro::Task<std::shared_ptr<Downloaded>> syncPushGet(QString token) override;
    QCoro::Task<QStringList> sync(std::shared_ptr<Downloaded> list) override;
    QCoro::Task<> markOlderThanLatestAsRead() override;
    void pushReceived(QString token, QString uuid) override;

private:
    std::shared_ptr<SyncPushApi> m_api;
    std::shared_ptr<PushRepository> m_repository;
};
