#pragma once

#include "domain/entities/http_entities/sync_setting_material_entity.h"

#include <QString>

#include <optional>

// A material line as the server sends it; every field may be absent.
struct SyncMaterialEntity {
    std::optional<QString> title;
    std::optional<qint64> account;
    std::optional<QString> accountUUID;
    std::optional<qint64> measurement;
    std::optional<QString> unit;
    std::optional<double> count;
    std::optional<double> price;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // not used by the copies
    std::optional<SyncSettingMaterialEntity> settingMaterial;

    // Throws SyncReadError on a value of the wrong kind.
    static SyncMaterialEntity fromJson(const SyncJson::Json& json);
};
