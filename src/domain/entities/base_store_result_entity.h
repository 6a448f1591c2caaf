#pragma once

#include "domain/entities/city_entity.h"

#include <optional>

struct BaseStoreResultModel;

// The retail store chosen for the user's city.
struct BaseStoreResultEntity {
    CityEntity city;
    PointEntity point;
    bool inDeliveryZone = false;

    BaseStoreResultModel deMap() const;

    bool operator==(const BaseStoreResultEntity&) const = default;
};
