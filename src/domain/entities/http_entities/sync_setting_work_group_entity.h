#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <memory>
#include <optional>

struct SyncSettingWorkEntity;

// One member of a group work as the server sends it.
struct SyncSettingWorkGroupEntity {
    std::shared_ptr<const SyncSettingWorkEntity> settingWork; // the member work; required
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    // Throws SyncReadError on a value of the wrong kind or a missing member work.
    static SyncSettingWorkGroupEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
