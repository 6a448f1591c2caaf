#include "data/models/settings_model.h"

#include "domain/entities/settings_entity.h"

#include <nlohmann/json.hpp>

SettingsModel SettingsModel::fromJson(const nlohmann::ordered_json& json)
{
    SettingsModel model;
    static_cast<SettingsFields&>(model) = fieldsFromJson(json, "SettingsModel");
    return model;
}

// The entity's stored form (declared with the entity, which knows no storage header).
SettingsModel SettingsEntity::deMap() const
{
    SettingsModel model;
    static_cast<SettingsFields&>(model) = *this;
    return model;
}

nlohmann::ordered_json SettingsModel::toJson() const
{
    return fieldsToJson();
}
