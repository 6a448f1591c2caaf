/*
 * Declares the catalogue-work download, upload and deletion; the download and the upload return a
 * page, or nothing when there is none to read.
 */
#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_works_api.h"

// The catalogue-work calls over the shared exchange.
class SyncWorksApiImpl : public SyncWorksApi {
public:
    SyncWorksApiImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    QCoro::Task<std::optional<WorksEntity>> syncSettingWorksGet(
        bool all, QString token, QString acknowledged = {}) override;
    // Raises RequestRefused for a status other than 200, but only when the request's replace flag
    // is set.
    QCoro::Task<std::optional<WorksEntity>> syncWork(QString token, SyncSettingWorkRequestEntity request) override;
    QCoro::Task<bool> syncWorkDelete(QString token, QString uuid) override;

private:
    SyncApiClient m_client;
};
