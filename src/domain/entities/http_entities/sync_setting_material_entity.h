#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/setting_material_entity.h"

#include <QString>

#include <optional>

// A catalogue material as the server sends it (also nested in a material line and
// in a catalogue work's material norm): the columns the definition gives a key, and
// dateUpdate as ISO-8601 text. Every key may be null.
struct SyncSettingMaterialEntity : SettingMaterialFields {
    std::optional<QString> dateUpdate; // ISO-8601 text as sent
    // The server version this device's copy was last brought level with, where it is
    // known; a merging upload's envelope sends it as "baseVersion" beside the record.
    // Never part of the record's own JSON.
    std::optional<qint64> baseVersion {};

    static const SyncRecordDescription<SyncSettingMaterialEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncSettingMaterialEntity fromJson(const SyncJson::Json& json);
    // The 14 keys in their fixed order ("version" last), absent values as null.
    SyncJson::Json toJson() const;
};
