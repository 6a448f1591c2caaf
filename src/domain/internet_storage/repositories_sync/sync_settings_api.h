#pragma once

#include "domain/entities/http_entities/sync_settings_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The company-details calls of the application's server.
class SyncSettingsApi {
public:
    virtual ~SyncSettingsApi() = default;
    // The answer's "company" record; none for a refusal or when the server holds no
    // details for the account (an empty "company"); an answer without a
    // readable "company" object raises its error.
    virtual QCoro::Task<std::optional<SyncSettingsEntity>> syncSettingsGet(QString token) = 0;
    virtual QCoro::Task<bool> syncSettings(QString token, SyncSettingsEntity company) = 0;
};
