#include "data/models/settings_model.h"

SettingsModel SettingsModel::fromJson(const nlohmann::ordered_json& json)
{
    SettingsModel model;
    static_cast<SettingsFields&>(model) = fieldsFromJson(json, "SettingsModel");
    return model;
}
