#pragma once

#include "domain/entities/http_entities/sync_json.h"

#include <QString>

#include <optional>

// The catalogue work nested in a server work line. The line copies need only its
// uuid (to find the local catalogue work); the object itself is kept as it came so
// that the line's map shows it unchanged.
struct SyncSettingWorkEntity {
    std::optional<QString> uuid;
    SyncJson::Json source = SyncJson::Json::object();

    // Throws SyncReadError when the value is not an object or "uuid" is not text.
    static SyncSettingWorkEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const { return source; }
};
