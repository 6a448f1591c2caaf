#pragma once

#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/work_entity.h"

#include <QString>

#include <optional>

// A work line as the server sends it: the columns the definition gives a key,
// dateUpdate as ISO-8601 text (read by the copies) and the catalogue work nested
// in it.
struct SyncWorkEntity : WorkFields {
    std::optional<SyncSettingWorkEntity> settingWork;
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncWorkEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncWorkEntity fromJson(const SyncJson::Json& json);
    // The 18 keys in their fixed order, absent values as null; "settingWork" holds
    // the nested record itself.
    SyncJson::Json toJson() const;
};
