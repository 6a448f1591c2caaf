/*
 * Declares the stage download, upload and deletion, each a coroutine that takes its arguments by
 * value, so they stay alive while the request is under way.
 */
#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_steps_api.h"

// The stage calls over the shared exchange.
class SyncStepsApiImpl : public SyncStepsApi {
public:
    SyncStepsApiImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    QCoro::Task<std::optional<StepsEntity>> syncSettingStepsGet(QString token) override;
    // An empty result means that no stage list was read from the answer.
    QCoro::Task<std::optional<StepsEntity>> syncStep(QString token, SyncSettingStepRequestEntity request) override;
    QCoro::Task<bool> syncStepDelete(QString token, QString uuid) override;

private:
    SyncApiClient m_client;
};
