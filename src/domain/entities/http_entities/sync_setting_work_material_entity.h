#pragma once

#include "domain/entities/http_entities/sync_setting_material_entity.h"

#include <QString>

#include <optional>

// One material norm of a catalogue work as the server sends it.
struct SyncSettingWorkMaterialEntity {
    std::optional<SyncSettingMaterialEntity> settingMaterial;
    std::optional<double> consumption;
    std::optional<double> unit;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    // Throws SyncReadError on a value of the wrong kind.
    static SyncSettingWorkMaterialEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
