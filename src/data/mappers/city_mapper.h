/*
 * Turns stored cities and points into entities, with an empty entity standing in for no record.
 * BaseStoreResultMapper and CitySearchResultMapper dereference the result of map without a check,
 * so it must always hold a value.
 */
#pragma once

#include "data/mappers/mapper.h"
#include "data/models/city_model.h"
#include "domain/entities/city_entity.h"

// No record, or absent texts, give empty texts; the coordinates are copied.
class CityMapper : public Mapper<CityModel, CityEntity> {
public:
    std::optional<CityEntity> map(const std::optional<CityModel>& record) const override
    {
        if (!record)
            return CityEntity {};
        return CityEntity {record->id.value_or(QString()), record->name.value_or(QString()),
            record->region.value_or(QString()), record->coords};
    }
};

// No record or absent texts give empty ones; the values are passed by position, so their order
// matters.
class PointMapper : public Mapper<PointModel, PointEntity> {
public:
    std::optional<PointEntity> map(const std::optional<PointModel>& record) const override
    {
        if (!record)
            return PointEntity {};
        return PointEntity {record->baseStoreId.value_or(QString()), record->name.value_or(QString()),
            record->polygonKey.value_or(QString()), record->slug.value_or(QString()), record->coords};
    }
};
