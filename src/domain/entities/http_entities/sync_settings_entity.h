#pragma once

#include "domain/entities/settings_fields.h"

// The company record exchanged by the settings sync: the 26 optional texts under
// the same keys as the stored record (the logo travels as Base64 image data).
struct SyncSettingsEntity : SettingsFields {
    static SyncSettingsEntity fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
