#pragma once

#include "domain/entities/settings_fields.h"

// The stored form of the company details (JSON under "settings"): 26 optional texts.
struct SettingsModel : SettingsFields {
    // Throws StoredRecordError for a value that is not a text.
    static SettingsModel fromJson(const nlohmann::ordered_json& json);
    // The 26 keys in order; absent values are written as null.
    nlohmann::ordered_json toJson() const;
};
