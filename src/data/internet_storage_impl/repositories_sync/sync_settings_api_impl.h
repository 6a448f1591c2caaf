/*
 * Declares the download and the upload of one company record, both going through a single client
 * built from the server address, the device facts and the time-outs.
 */
#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_settings_api.h"

// The company-details calls over the shared exchange.
class SyncSettingsApiImpl : public SyncSettingsApi {
public:
    SyncSettingsApiImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    // Empty for a refused status as well as for an account without details.
    QCoro::Task<std::optional<SyncSettingsEntity>> syncSettingsGet(QString token) override;
    QCoro::Task<bool> syncSettings(QString token, SyncSettingsEntity company) override;

private:
    SyncApiClient m_client;
};
