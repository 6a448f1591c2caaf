#pragma once

#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/material_entity.h"

#include <QString>

#include <optional>

// A material line as the server sends it: the columns the definition gives a key,
// dateUpdate as the text that came (not used by the copies) and the catalogue
// material nested in it.
struct SyncMaterialEntity : MaterialFields {
    std::optional<QString> dateUpdate;
    std::optional<SyncSettingMaterialEntity> settingMaterial;

    static const SyncRecordDescription<SyncMaterialEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncMaterialEntity fromJson(const SyncJson::Json& json);
    // Every key in its fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
