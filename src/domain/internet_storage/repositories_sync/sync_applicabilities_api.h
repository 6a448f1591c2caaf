#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The catalogue-section calls of the application's server. They never raise: every
// failure gives none or false.
class SyncApplicabilitiesApi {
public:
    virtual ~SyncApplicabilitiesApi() = default;
    virtual QCoro::Task<std::optional<ApplicabilitiesEntity>> syncSettingApplicabilitiesGet(QString token) = 0;
    // The sections the server kept over those sent (its own copies; an empty answer when
    // it took all), or none.
    virtual QCoro::Task<std::optional<ApplicabilitiesEntity>> syncApplicability(
        QString token, SyncSettingApplicabilityRequestEntity request)
        = 0;
    virtual QCoro::Task<bool> syncApplicabilityDelete(QString token, QString uuid) = 0;
};
