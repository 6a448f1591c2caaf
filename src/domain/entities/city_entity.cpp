/*
 * Copies city and store values into their storage models by position, so their order matters.
 */
#include "domain/entities/city_entity.h"

#include "data/models/city_model.h"

CityModel CityEntity::deMap() const
{
    return CityModel{guid, name, region, coords};
}

PointModel PointEntity::deMap() const
{
    return PointModel{baseStoreId, name, polygonKey, slug, coords};
}
