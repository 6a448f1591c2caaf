/*
 * Declares the material calls that run over a SyncApiClient and leave connection failures to the
 * awaiting caller as exceptions.
 */
#pragma once

#include "data/internet_storage_impl/repositories_sync/sync_api_client.h"
#include "domain/internet_storage/repositories_sync/sync_materials_api.h"

// The catalogue-material calls over the shared exchange.
class SyncMaterialsApiImpl : public SyncMaterialsApi {
public:
    SyncMaterialsApiImpl(
        const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts = {});

    // None means a status other than 200; an unreadable page raises. Handing back a page's pageId
    // as `acknowledged` confirms that page.
    QCoro::Task<std::optional<MaterialsEntity>> syncSettingMaterialsGet(
        QString token, QString acknowledged = {}) override;
    QCoro::Task<std::optional<MaterialsEntity>> syncMaterial(
        QString token, SyncSettingMaterialRequestEntity request) override;
    QCoro::Task<bool> syncSettingMaterialDelete(QString token, QString uuid) override;

private:
    SyncApiClient m_client;
};
