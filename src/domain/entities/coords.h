#pragma once

#include <nlohmann/json_fwd.hpp>

// A point on the map: JSON "lat" and "lon", both required numbers.
struct Coords {
    double lat = 0.0;
    double lon = 0.0;

    // Throws StoredRecordError when a key is missing or not a number.
    static Coords fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Coords&) const = default;
};
