#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The night-theme record: dark theme by hand, or automatically within a window of
// hours. Stored as JSON under "nightThemeKey" with the keys "isNight",
// "isAutoNight", "from", "to" in this order. Each field may be absent.
struct NightThemeEntity {
    std::optional<bool> isNight;
    std::optional<bool> isAutoNight;
    std::optional<int> from;
    std::optional<int> to;

    // The record used when nothing is stored: off, off, 0, 23.
    static NightThemeEntity defaults() { return {false, false, 0, 23}; }

    // A missing key (or null) leaves its field absent; a value of another kind
    // throws StoredRecordError.
    static NightThemeEntity fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const NightThemeEntity&) const = default;
};

// The same object as NightThemeEntity::toJson.
nlohmann::ordered_json nightThemeEntityToJson(const NightThemeEntity& entity);
