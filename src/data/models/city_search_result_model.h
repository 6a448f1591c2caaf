#pragma once

#include "data/models/city_model.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The retailer's city search answer's "data": "items", a list of city objects (an
// element may be null; a missing list gives no items).
struct CitySearchResultModel {
    QList<std::optional<CityModel>> items;

    static CitySearchResultModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
