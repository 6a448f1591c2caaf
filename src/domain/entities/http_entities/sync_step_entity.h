#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/setting_step_entity.h"

#include <QString>

#include <optional>

// A stage as the server sends it: the columns the definition gives a key, dateUpdate
// as ISO-8601 text and the stage's version (its saves counted, as a catalogue work's;
// absent from an older program). Every key may be null.
struct SyncStepEntity : SettingStepFields {
    std::optional<QString> dateUpdate;
    std::optional<qint64> version {};
    // The server version this device's copy was last brought level with, where it is
    // known; a merging upload's envelope sends it as "baseVersion" beside the record.
    // Never part of the record's own JSON.
    std::optional<qint64> baseVersion {};

    static const SyncRecordDescription<SyncStepEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncStepEntity fromJson(const SyncJson::Json& json);
    // "title", "uuid", "dateUpdate", "sort", "workSum", "version", absent values as null.
    SyncJson::Json toJson() const;
};
