#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_projects_api.h"

// The project calls over the shared exchange: "sync/projects/get", "sync/project"
// (a form) and "sync/project/<uuid>". Its lines carry the log name "SYNC".
class SyncProjectsApiImpl : public SyncProjectsApi {
public:
    SyncProjectsApiImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    QCoro::Task<std::optional<ProjectsEntity>> syncProjectsGet(QString token, QString acknowledged = {}) override;
    QCoro::Task<std::optional<ProjectsEntity>> syncProject(QString token, SyncProjectRequestEntity request,
        bool replace = false, std::optional<SyncReplacePart> part = {}) override;
    QCoro::Task<bool> syncProjectDelete(QString token, QString uuid) override;

private:
    SyncApiClient m_client;
};
