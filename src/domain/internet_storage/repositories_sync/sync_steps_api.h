#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The stage calls of the application's server.
class SyncStepsApi {
public:
    virtual ~SyncStepsApi() = default;
    // The page, or none for a refusal; an unreadable answer raises its error.
    virtual QCoro::Task<std::optional<StepsEntity>> syncSettingStepsGet(QString token) = 0;
    // The stages the server kept over those sent (its own copies; an empty answer when
    // it took all, as an older server's "{}" says), or none for a refusal or an
    // unreadable answer; a failed request raises its error.
    virtual QCoro::Task<std::optional<StepsEntity>> syncStep(QString token, SyncSettingStepRequestEntity request) = 0;
    virtual QCoro::Task<bool> syncStepDelete(QString token, QString uuid) = 0;
};
