#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The catalogue-material calls of the application's server.
class SyncMaterialsApi {
public:
    virtual ~SyncMaterialsApi() = default;
    // The page, or none for a refusal; an unreadable answer raises its error. Pages
    // are acknowledged as the project pages are (SyncProjectsApi::syncProjectsGet).
    virtual QCoro::Task<std::optional<MaterialsEntity>> syncSettingMaterialsGet(
        QString token, QString acknowledged = {})
        = 0;
    // The answer's page: the server's copies it kept over the one sent (its own
    // version is higher), an empty list when it took it (an older server's "{}" too);
    // none for a refusal or an unreadable answer.
    virtual QCoro::Task<std::optional<MaterialsEntity>> syncMaterial(
        QString token, SyncSettingMaterialRequestEntity request)
        = 0;
    virtual QCoro::Task<bool> syncSettingMaterialDelete(QString token, QString uuid) = 0;
};
