#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The catalogue-work calls of the application's server.
class SyncWorksApi {
public:
    virtual ~SyncWorksApi() = default;
    // The page, or none for a refusal; an unreadable answer raises its error. A page
    // of the edited works (`all` false) is acknowledged as the project pages are
    // (SyncProjectsApi::syncProjectsGet); the whole catalogue needs no acknowledgement.
    virtual QCoro::Task<std::optional<WorksEntity>> syncSettingWorksGet(
        bool all, QString token, QString acknowledged = {})
        = 0;
    // The answer's page, or none for a refusal, an empty or an unreadable answer. A
    // replacing upload that the server refuses raises RequestRefused "Works upload
    // failed (HTTP …)" with its status and text instead: nothing was replaced, and the
    // user must be told (a newer replacing upload ended it, say).
    virtual QCoro::Task<std::optional<WorksEntity>> syncWork(QString token, SyncSettingWorkRequestEntity request) = 0;
    virtual QCoro::Task<bool> syncWorkDelete(QString token, QString uuid) = 0;
};
