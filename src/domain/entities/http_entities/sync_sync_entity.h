#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A delete notice of the server: the uuid of the deleted record and what was deleted
// ("project_delete", "setting_work_delete", …). Both keys may be null.
struct SyncSyncEntity {
    std::optional<QString> uuid;
    std::optional<QString> type;

    bool operator==(const SyncSyncEntity&) const = default;

    static const SyncRecordDescription<SyncSyncEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncSyncEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
