#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/setting_step_entity.h"

#include <QString>

#include <optional>

// A stage as the server sends it: the columns the definition gives a key, and
// dateUpdate as ISO-8601 text. Every key may be null.
struct SyncStepEntity : SettingStepFields {
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncStepEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncStepEntity fromJson(const SyncJson::Json& json);
    // "title", "uuid", "dateUpdate", "sort", "workSum", absent values as null.
    SyncJson::Json toJson() const;
};
