#pragma once

#include "bloc/sync/bloc/catalogue_sync.h"
#include "bloc/sync/bloc/project_sync.h"
#include "bloc/sync/bloc/sync_operations.h"
#include "data/repository/delete_repository.h"

#include <QStringList>

#include <memory>

class DatabaseProvider;
class PreferenceStorage;
class SyncApplicabilitiesApi;
class SyncMaterialsApi;
class SyncPushChannel;
class SyncSettingsApi;
class SyncStepsApi;
class SyncUtils;
class SyncWorksApi;
class TransactionManager;

// The operations behind the sync engine's events that exist so far: the project
// uploads, the catalogue downloads and uploads, the company details, the delete queue
// with the full sync's delete step, and the push download. The full sync and the
// restore upload still do nothing (NoSyncOperations).
class SyncOperationsImpl : public NoSyncOperations {
public:
    struct Services {
        DatabaseProvider& provider;
        std::shared_ptr<PreferenceStorage> preferences;
        TransactionManager& transactions;
        std::shared_ptr<SyncProjectsApi> projects;
        std::shared_ptr<SyncWorksApi> works;
        std::shared_ptr<SyncStepsApi> steps;
        std::shared_ptr<SyncMaterialsApi> materials;
        std::shared_ptr<SyncApplicabilitiesApi> applicabilities;
        std::shared_ptr<SyncPushChannel> push; // may be null: no push download then
        std::shared_ptr<SyncSettingsApi> settings; // may be null: no company-details sync then
    };
    explicit SyncOperationsImpl(Services services);

    QCoro::Task<> syncProjects(bool replace, SyncEmit announce) override;
    QCoro::Task<> syncProject(int projectId, SyncEmit announce) override;
    QCoro::Task<> syncProjectDelete(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncSettingWorkDelete(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncSettingStepDelete(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncSettingMaterialDelete(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncSettingApplicabilityDelete(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncGetPush(SyncEmit announce) override;
    QCoro::Task<> syncSettingWorksUpload(bool replace, SyncEmit announce) override;
    QCoro::Task<> syncSettingWorksDownload(SyncEmit announce) override;
    QCoro::Task<> syncSettingWork(QString uuid, SyncEmit announce) override;
    QCoro::Task<> syncSettingMaterial(QString uuid, SyncEmit announce) override;
    QCoro::Task<bool> syncSettings(SyncEmit announce) override;
    QCoro::Task<> settingsChanged() override;
    QCoro::Task<> syncGetSettingMaterials(SyncEmit announce) override;

    ProjectSync& projects() { return m_projectSync; }
    // The catalogue and company-details steps the full sync runs.
    CatalogueSync& catalogue() { return m_catalogueSync; }

    // The full sync's delete step: sends every queued notice, five at a time, and
    // removes the notices of each uuid the server confirms; gives how many it confirmed.
    // Fails at once while another delete step runs.
    QCoro::Task<int> deleteStep(SyncUtils& utils, SyncEmit announce);
    // The push download; gives the uuids of the messages stored by this call.
    QCoro::Task<QStringList> pushDownload(SyncEmit announce);

    // The send request of one notice type: false without a user, else the server's
    // answer.
    QCoro::Task<bool> sendDelete(QString type, QString uuid);

private:
    QCoro::Task<> queue(QString type, QString uuid);
    QCoro::Task<std::optional<QString>> token();

    Services m_services;
    DeleteRepository m_deletes;
    ProjectSync m_projectSync;
    CatalogueSync m_catalogueSync;
};
