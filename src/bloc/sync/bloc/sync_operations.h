#pragma once

#include "bloc/sync/bloc/sync_state.h"

#include <QString>

#include <QCoroTask>

#include <functional>

class SyncBloc;

// Announces a state of the running handler.
using SyncEmit = std::function<void(SyncState)>;

// The work behind each sync event. The engine decides whether, under which key and
// with which retries an operation runs; the operation does the work and may announce
// its own states before the engine's final one. Operations that talk to the server
// read the stored user themselves and do nothing without one.
class SyncOperations {
public:
    virtual ~SyncOperations() = default;

    virtual QCoro::Task<> syncProjects(bool replace, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncProject(int projectId, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncProjectDelete(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingWorksUpload(bool replace, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingWorksDownload(SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingWork(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingWorkDelete(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingStepDelete(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingMaterial(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingMaterialDelete(QString uuid, SyncEmit announce) = 0;
    virtual QCoro::Task<> syncSettingApplicabilityDelete(QString uuid, SyncEmit announce) = 0;
    // True when the company details reached the server.
    virtual QCoro::Task<bool> syncSettings(SyncEmit announce) = 0;
    virtual QCoro::Task<> syncGetSettingMaterials(SyncEmit announce) = 0;
    virtual QCoro::Task<> syncGetPush(SyncEmit announce) = 0;
    // The full sync, run under the key "SyncAllEvent"; it ends with a complete or an
    // error state. It reads and updates the engine's counters.
    virtual QCoro::Task<> fullSync(SyncBloc& engine, SyncEmit announce) = 0;
    // The re-upload of a whole account after a server-side restore (outside the lock).
    virtual QCoro::Task<> restoreUpload(SyncBloc& engine, SyncEmit announce) = 0;
};

// The operations of a build without a server address: there is nothing to talk to,
// so every operation does nothing.
class NoSyncOperations : public SyncOperations {
public:
    QCoro::Task<> syncProjects(bool, SyncEmit) override { co_return; }
    QCoro::Task<> syncProject(int, SyncEmit) override { co_return; }
    QCoro::Task<> syncProjectDelete(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingWorksUpload(bool, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingWorksDownload(SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingWork(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingWorkDelete(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingStepDelete(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingMaterial(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingMaterialDelete(QString, SyncEmit) override { co_return; }
    QCoro::Task<> syncSettingApplicabilityDelete(QString, SyncEmit) override { co_return; }
    QCoro::Task<bool> syncSettings(SyncEmit) override { co_return false; }
    QCoro::Task<> syncGetSettingMaterials(SyncEmit) override { co_return; }
    QCoro::Task<> syncGetPush(SyncEmit) override { co_return; }
    QCoro::Task<> fullSync(SyncBloc&, SyncEmit) override { co_return; }
    QCoro::Task<> restoreUpload(SyncBloc&, SyncEmit) override { co_return; }
};
