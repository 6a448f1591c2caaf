/*
 * Connects the sync engine to the push client and the local push table. syncPushGet wraps the
 * downloaded list in an opaque Downloaded object, and sync takes that object back, stores what is
 * new and returns what SyncPush reports as fresh. Receipts are started without waiting for their
 * outcome.
 */
#include "data/internet_storage_impl/sync_push_channel_impl.h"

#include "data/internet_storage_impl/sync_push.h"
#include "data/repository/push_repository.h"
#include "domain/internet_storage/sync_push_api.h"

namespace {

// Carries the list through the engine, which sees only the base type.
struct DownloadedList : SyncPushChannel::Downloaded {
    explicit DownloadedList(PushListEntity pushes)
        : list(std::move(pushes))
    {
    }
    PushListEntity list;
};

// Holds the client until its receipt is sent; nobody waits for it (the client logs
// the outcome and never raises).
QCoro::Task<> sendReceived(std::shared_ptr<SyncPushApi> api, QString token, QString uuid)
{
    co_await api->pushReceived(std::move(token), std::move(uuid));
}

} // namespace

SyncPushChannelImpl::SyncPushChannelImpl(std::shared_ptr<SyncPushApi> api, std::shared_ptr<PushRepository> repository)
    : m_api(std::move(api))
    , m_repository(std::move(repository))
{
}

QCoro::Task<std::shared_ptr<SyncPushChannel::Downloaded>> SyncPushChannelImpl::syncPushGet(QString token)
{
    std::shared_ptr<SyncPushApi> api = m_api;
    std::optional<PushListEntity> list = co_await api->syncPushGet(std::move(token));
    if (!list)
        co_return std::shared_ptr<Downloaded> {};
    co_return std::shared_ptr<Downloaded>(std::make_shared<DownloadedList>(std::move(*list)));
}

QCoro::Task<QStringList> SyncPushChannelImpl::sync(std::shared_ptr<Downloaded> list)
{
    // A null pointer, as syncPushGet returns for a failed download, or a foreign Downloaded type
    // ends here with an empty result.
    const auto* downloaded = dynamic_cast<const DownloadedList*>(list.get());
    if (!downloaded)
        co_return QStringList {};
    // The local copy keeps the repository alive while the coroutine is suspended, even if this
    // channel is destroyed meanwhile.
    std::shared_ptr<PushRepository> repository = m_repository;
    SyncPush push(downloaded->list, *repository);
    const QList<QString> fresh = co_await push.sync();
    co_return QStringList(fresh);
}

QCoro::Task<> SyncPushChannelImpl::markOlderThanLatestAsRead()
{
    std::shared_ptr<PushRepository> repository = m_repository;
    co_await repository->markOlderThanLatestAsRead();
}

void SyncPushChannelImpl::pushReceived(QString token, QString uuid)
{
    sendReceived(m_api, std::move(token), std::move(uuid));
}
