#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The project calls of the application's server. Every call takes the signed-in
// user's token first. Transport failures and time-outs raise NetworkError.
class SyncProjectsApi {
public:
    virtual ~SyncProjectsApi() = default;
    // The next page, or none for a refusal or an unreadable answer. `acknowledged`
    // names the last page of this download that the device has stored (its
    // `pageId`); empty at the start of a download, when the server serves again
    // whatever this device has not acknowledged yet.
    virtual QCoro::Task<std::optional<ProjectsEntity>> syncProjectsGet(QString token, QString acknowledged = {}) = 0;
    // Posts the records. A refusal raises ClientError "Project upload failed (HTTP …)";
    // merging (replace false) gives the answer's page, or none when it is empty or
    // unreadable; replacing gives none.
    virtual QCoro::Task<std::optional<ProjectsEntity>> syncProject(
        QString token, SyncProjectRequestEntity request, bool replace = false)
        = 0;
    // True when the server confirmed the delete.
    virtual QCoro::Task<bool> syncProjectDelete(QString token, QString uuid) = 0;
};
