#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_applicabilities_api.h"

// The catalogue-section calls over the shared exchange; every failure is logged and
// gives none or false.
class SyncApplicabilitiesImpl : public SyncApplicabilitiesApi {
public:
    SyncApplicabilitiesImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    QCoro::Task<std::optional<ApplicabilitiesEntity>> syncSettingApplicabilitiesGet(QString token) override;
    QCoro::Task<std::optional<ApplicabilitiesEntity>> syncApplicability(
        QString token, SyncSettingApplicabilityRequestEntity request) override;
    QCoro::Task<bool> syncApplicabilityDelete(QString token, QString uuid) override;

private:
    SyncApiClient m_client;
};
