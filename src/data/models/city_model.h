#pragma once

#include "domain/entities/coords.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The JSON object of a city, stored under "city" and nested as "clientCity":
// "id", "name", "region" (optional texts) and "coords" (required).
struct CityModel {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> region;
    Coords coords;

    static CityModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// The JSON object of a retail store: "baseStoreId", "name", "polygonKey", "slug"
// (optional texts) and "coords" (required).
struct PointModel {
    std::optional<QString> baseStoreId;
    std::optional<QString> name;
    std::optional<QString> polygonKey;
    std::optional<QString> slug;
    Coords coords;

    static PointModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
