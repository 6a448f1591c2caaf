/*
 * Passes the company record to and from JSON through the conversions of SettingsFields.
 */
#include "domain/entities/http_entities/sync_settings_entity.h"

#include <nlohmann/json.hpp>

SyncSettingsEntity SyncSettingsEntity::fromJson(const nlohmann::ordered_json& json)
{
    SyncSettingsEntity entity;
    // Fills the base part in place, since fieldsFromJson does not return a SyncSettingsEntity.
    static_cast<SettingsFields&>(entity) = fieldsFromJson(json, "SyncSettingsEntity");
    return entity;
}

nlohmann::ordered_json SyncSettingsEntity::toJson() const
{
    return fieldsToJson();
}
