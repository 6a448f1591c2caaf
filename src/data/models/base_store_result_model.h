#pragma once

#include "data/models/city_model.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The JSON object stored under "point": "clientCity" (city or null), "clientPoint"
// (store or null) and "inDeliveryZone" (required boolean).
struct BaseStoreResultModel {
    std::optional<CityModel> clientCity;
    std::optional<PointModel> clientPoint;
    bool inDeliveryZone = false;

    static BaseStoreResultModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
