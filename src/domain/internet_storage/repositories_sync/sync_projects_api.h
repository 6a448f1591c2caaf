#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_request_entities.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// One part of a replacing upload sent in several requests (SyncReplaceHeaders): the
// first part has no mark; every later part carries the one the first part's answer
// gave; the last part says so.
struct SyncReplacePart {
    QString from;
    bool last = false;
};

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
    // Posts the records. A refusal raises RequestRefused "Project upload failed (HTTP …)"
    // with the server's status and text; merging (replace false) gives the answer's
    // page, or none when it is empty or unreadable; replacing gives none, or with a
    // `part` an empty page whose `replaceFrom` is the server's mark.
    virtual QCoro::Task<std::optional<ProjectsEntity>> syncProject(
        QString token, SyncProjectRequestEntity request, bool replace = false, std::optional<SyncReplacePart> part = {})
        = 0;
    // True when the server confirmed the delete.
    virtual QCoro::Task<bool> syncProjectDelete(QString token, QString uuid) = 0;
};
