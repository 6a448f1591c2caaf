#pragma once

#include "bloc/sync/bloc/catalogue_sync.h"
#include "bloc/sync/bloc/project_sync.h"
#include "bloc/sync/bloc/sync_operations.h"
#include "core/services/app_config.h"
#include "core/services/storage_space.h"
#include "data/internet_storage_impl/restore_upload.h"
#include "data/repository/delete_repository.h"

#include <QStringList>

#include <memory>

class DatabaseProvider;
class PreferenceStorage;
class PreferenceStore;
class SyncApplicabilitiesApi;
class SyncMaterialsApi;
class SyncPushChannel;
class SyncSettingsApi;
class SyncStepsApi;
class SyncUtils;
class SyncWorksApi;
class TransactionManager;

// The operations behind the sync engine's events: the project uploads, the catalogue
// downloads and uploads, the company details, the delete queue with the full sync's
// delete step, the push download, the full sync and the restore upload.
class SyncOperationsImpl : public SyncOperations {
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
        // The restore upload's marks and its sender; without them no restore is sent.
        PreferenceStore* restoreStore = nullptr;
        RestoreUpload::Sender restoreSender = {};
        // Asked after a write of the downloads failed.
        std::shared_ptr<StorageSpace> space = std::make_shared<VolumeStorageSpace>();
        // This program's version, noted with a refusal of the server (another version
        // sends the project again).
        QString program = AppConfig::version();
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
    QCoro::Task<> syncGetSettingMaterials(SyncEmit announce) override;
    // The periodic full sync (full_sync.cpp).
    QCoro::Task<> fullSync(SyncBloc& engine, SyncEmit announce) override;
    // The re-upload of the whole account while the server waits for it (restore_sync.cpp).
    QCoro::Task<> restoreUpload(SyncBloc& engine, SyncEmit announce) override;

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
    // Runs one contained step of the full sync under the retry rule; false when it
    // still failed (logged only). A `required` step that still fails ends the run with
    // its error.
    QCoro::Task<bool> contained(SyncUtils& utils, std::function<QCoro::Task<>()> step, bool required = false);
    // Every kind of the restore upload in its order; gives the rows read over all kinds.
    // A project the server refused for good is left out (and told once).
    QCoro::Task<int> sendRestoreKinds(RestoreUpload& upload, std::function<bool()> active, SyncEmit announce);
    QCoro::Task<> queue(QString type, QString uuid);
    QCoro::Task<std::optional<QString>> token();

    Services m_services;
    DeleteRepository m_deletes;
    ProjectSync m_projectSync;
    CatalogueSync m_catalogueSync;
};
