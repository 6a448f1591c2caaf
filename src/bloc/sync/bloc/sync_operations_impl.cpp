/*
 * Carries out the sync engine's requests, mostly by handing them to the project and catalogue
 * helpers, and does two jobs itself: deletions and push messages. A deletion is at first only
 * recorded in the local queue; later deleteStep reads the queue, sends the notices through
 * sendDelete and removes those the server confirms. The push download fetches the message list,
 * stores it and reports the outcome in a closing state. Both jobs take the user's token from the
 * stored preferences and send nothing without one.
 */
#include "bloc/sync/bloc/sync_operations_impl.h"

#include "bloc/sync/utils/sync_utils.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "domain/internet_storage/repositories_sync/sync_applicabilities_api.h"
#include "domain/internet_storage/repositories_sync/sync_materials_api.h"
#include "domain/internet_storage/repositories_sync/sync_projects_api.h"
#include "domain/internet_storage/repositories_sync/sync_push_channel.h"
#include "domain/internet_storage/repositories_sync/sync_settings_api.h"
#include "domain/internet_storage/repositories_sync/sync_steps_api.h"
#include "domain/internet_storage/repositories_sync/sync_works_api.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

namespace {
const QString kSyncOperationsTag = QStringLiteral("SyncBloc");
} // namespace

// m_services is declared first in the class, so it is filled before the members built from it;
// they must read m_services, because the parameter has already been moved from. Keep that
// declaration order. The preferences, projects and space pointers are dereferenced here and so
// must not be null, whereas push is tested before use in pushDownload.
SyncOperationsImpl::SyncOperationsImpl(Services services)
    : m_services(std::move(services))
    , m_deletes(m_services.provider)
    , m_projectSync(
          m_services.provider, *m_services.preferences, *m_services.projects, *m_services.space, m_services.program)
    , m_catalogueSync(CatalogueSync::Services {m_services.provider, m_services.preferences, m_services.works,
          m_services.steps, m_services.materials, m_services.applicabilities, m_services.settings})
{
}

QCoro::Task<> SyncOperationsImpl::syncSettingWorksUpload(bool replace, SyncEmit announce)
{
    co_await m_catalogueSync.syncSettingWorksUpload(std::move(announce), replace);
}

QCoro::Task<> SyncOperationsImpl::syncSettingWorksDownload(SyncEmit announce)
{
    co_await m_catalogueSync.syncSettingWorksDownload(std::move(announce));
}

QCoro::Task<> SyncOperationsImpl::syncSettingWork(QString uuid, SyncEmit announce)
{
    co_await m_catalogueSync.syncSettingWork(std::move(uuid), std::move(announce));
}

QCoro::Task<> SyncOperationsImpl::syncSettingMaterial(QString uuid, SyncEmit announce)
{
    co_await m_catalogueSync.syncSettingMaterial(std::move(uuid), std::move(announce));
}

// The announcer is dropped here, so the outcome reaches the caller only through the result.
QCoro::Task<bool> SyncOperationsImpl::syncSettings(SyncEmit)
{
    const bool sent = co_await m_catalogueSync.syncSettings();
    co_return sent;
}

QCoro::Task<> SyncOperationsImpl::syncGetSettingMaterials(SyncEmit announce)
{
    co_await m_catalogueSync.syncGetSettingMaterials(std::move(announce));
}

// Gives nothing both when no user is stored and when the stored user's token is empty, so callers
// have a single case to test.
QCoro::Task<std::optional<QString>> SyncOperationsImpl::token()
{
    const std::optional<UserEntity> user = co_await m_services.preferences->getUser();
    if (!user || user->api_token.isEmpty())
        co_return std::nullopt;
    const QString value = user->api_token;
    co_return value;
}

QCoro::Task<> SyncOperationsImpl::syncProjects(bool replace, SyncEmit announce)
{
    co_await m_projectSync.syncProjects(std::move(announce), replace);
}

QCoro::Task<> SyncOperationsImpl::syncProject(int projectId, SyncEmit announce)
{
    co_await m_projectSync.syncProject(projectId, announce);
}

// Records a notice without contacting the server. The type must be one of the constants that both
// deleteStep and sendDelete recognise; a new kind has to be added in both, or its notices stay
// queued.
QCoro::Task<> SyncOperationsImpl::queue(QString type, QString uuid)
{
    DeleteEntity notice;
    notice.type = type;
    notice.uuid = uuid;
    co_await m_deletes.insertDelete(notice);
}

// Like the four delete operations after it, this is done once the notice is queued, and it
// announces nothing; the request goes out when deleteStep runs.
QCoro::Task<> SyncOperationsImpl::syncProjectDelete(QString uuid, SyncEmit)
{
    co_await queue(DeleteEntity::kTypeProjects, uuid);
}

QCoro::Task<> SyncOperationsImpl::syncSettingWorkDelete(QString uuid, SyncEmit)
{
    co_await queue(DeleteEntity::kTypeWorks, uuid);
}

QCoro::Task<> SyncOperationsImpl::syncSettingStepDelete(QString uuid, SyncEmit)
{
    co_await queue(DeleteEntity::kTypeSteps, uuid);
}

QCoro::Task<> SyncOperationsImpl::syncSettingMaterialDelete(QString uuid, SyncEmit)
{
    co_await queue(DeleteEntity::kTypeMaterials, uuid);
}

QCoro::Task<> SyncOperationsImpl::syncSettingApplicabilityDelete(QString uuid, SyncEmit)
{
    co_await queue(DeleteEntity::kTypeApplicabilities, uuid);
}

// An unknown type gives false as well. deleteStep treats a false result alike whatever its cause:
// the notice stays queued and can be sent on a later run.
QCoro::Task<bool> SyncOperationsImpl::sendDelete(QString type, QString uuid)
{
    const std::optional<QString> user = co_await token();
    if (!user)
        co_return false;
    bool confirmed = false;
    if (type == DeleteEntity::kTypeProjects)
        confirmed = co_await m_services.projects->syncProjectDelete(*user, uuid);
    else if (type == DeleteEntity::kTypeWorks)
        confirmed = co_await m_services.works->syncWorkDelete(*user, uuid);
    else if (type == DeleteEntity::kTypeSteps)
        confirmed = co_await m_services.steps->syncStepDelete(*user, uuid);
    else if (type == DeleteEntity::kTypeMaterials)
        confirmed = co_await m_services.materials->syncSettingMaterialDelete(*user, uuid);
    else if (type == DeleteEntity::kTypeApplicabilities)
        confirmed = co_await m_services.applicabilities->syncApplicabilityDelete(*user, uuid);
    co_return confirmed;
}

QCoro::Task<int> SyncOperationsImpl::deleteStep(SyncUtils& utils, SyncEmit announce)
{
    // A lambda coroutine reads its captures through the lambda object, so that object must outlive
    // the running coroutine. Holding step, and process inside it, in named locals keeps them alive
    // across the awaits. utils is captured by reference and must last until the task ends.
    std::function<QCoro::Task<int>()> step = [this, &utils, announce]() -> QCoro::Task<int> {
        const QList<DeleteEntity> notices = co_await m_deletes.getDeletes();
        // Shared because a std::function may be copied: the copies then count into one number,
        // where an int captured by value would be counted apart in each copy.
        auto confirmed = std::make_shared<int>(0);
        std::function<QCoro::Task<>(DeleteEntity)> process = [this, confirmed](DeleteEntity notice) -> QCoro::Task<> {
            const QString type = notice.type.value_or(QString());
            const bool known = type == DeleteEntity::kTypeProjects || type == DeleteEntity::kTypeWorks
                || type == DeleteEntity::kTypeSteps || type == DeleteEntity::kTypeMaterials
                || type == DeleteEntity::kTypeApplicabilities;
            if (!known)
                co_return;
            // Only known types get this far, so a notice of an unknown type is passed over even
            // when it has no uuid.
            if (!notice.uuid)
                throw std::runtime_error("a delete notice without uuid");
            const bool sent = co_await sendDelete(type, *notice.uuid);
            if (sent) {
                // The notice goes only after the server's confirmation; removing it before the
                // request would lose the deletion if sending failed.
                co_await m_deletes.deleteDelete(*notice.uuid);
                ++*confirmed;
            }
        };
        SyncUtils::Progress progress = [announce](int done, int total) {
            SyncProgressState state;
            state.syncType = SyncType::all;
            // This step fills the band from 0.2 to 0.3 of the full sync: 5 of 10 notices give 0.2
            // + 0.1 * 0.5 = 0.25. Without the conversion to double, 5 / 10 would be 0.
            state.progress = 0.2 + 0.1 * double(done) / double(total);
            state.message = QStringLiteral("Обработано удалений: %1/%2").arg(done).arg(total);
            state.processed = done;
            state.total = total;
            announce(state);
        };
        co_await utils.processBatch<DeleteEntity>(notices, process, progress);
        const int count = *confirmed;
        co_return count;
    };
    const int confirmed = co_await m_services.transactions.executeInTransaction<int>(step);
    co_return confirmed;
}

QCoro::Task<> SyncOperationsImpl::syncGetPush(SyncEmit announce)
{
    co_await pushDownload(std::move(announce));
}

// Without a user or a push channel this returns an empty list and announces nothing. Otherwise a
// SyncPushCompleteState closes the run whether the list was refused, a call threw or all went
// well, so errors of the channel show up in its failure text and not as an exception.
QCoro::Task<QStringList> SyncOperationsImpl::pushDownload(SyncEmit announce)
{
    QStringList stored;
    const std::optional<QString> user = co_await token();
    if (!user || !m_services.push)
        co_return stored;
    SyncPushChannel& channel = *m_services.push;
    announce(SyncLoadingState {QStringLiteral("Получаем пуши с сервера..."), std::nullopt, SyncType::unknown});
    SyncPushCompleteState done;
    done.syncType = SyncType::push;
    std::exception_ptr failure;
    try {
        std::shared_ptr<SyncPushChannel::Downloaded> list = co_await channel.syncPushGet(*user);
        if (!list) {
            // The server refused the list (or has no such call): the screens say so
            // rather than show an empty list as if there were no messages.
            done.failure = QStringLiteral("the server gave no message list");
            announce(done);
            co_return stored;
        }
        announce(SyncLoadingState {QStringLiteral("Синхронизируем пуши..."), std::nullopt, SyncType::unknown});
        stored = co_await channel.sync(list);
        co_await channel.markOlderThanLatestAsRead();
        for (const QString& uuid : stored)
            channel.pushReceived(*user, uuid);
        // Announced in addition to the closing state, and only when something new was stored.
        if (!stored.isEmpty()) {
            SyncPushState fresh;
            fresh.syncType = SyncType::push;
            fresh.totalProcessed = int(stored.size());
            announce(fresh);
        }
        done.totalProcessed = int(stored.size());
    } catch (...) {
        // Kept for after the block, so that failure and success share the closing announcement. If
        // sync itself threw, stored is still empty.
        failure = std::current_exception();
    }
    if (failure) {
        devLog(kSyncOperationsTag, QStringLiteral("Error syncing push: ") + syncErrorText(failure));
        done.totalProcessed = 0;
        done.failure = syncErrorText(failure);
    }
    announce(done);
    co_return stored;
}
