#pragma once

#include "data/mappers/city_mapper.h"
#include "data/models/base_store_result_model.h"
#include "domain/entities/base_store_result_entity.h"

// Maps the city and the store through its own mappers (an absent one becomes the
// empty city or store) and copies the flag.
class BaseStoreResultMapper : public Mapper<BaseStoreResultModel, BaseStoreResultEntity> {
public:
    BaseStoreResultMapper(CityMapper cityMapper = {}, PointMapper pointMapper = {})
        : m_cityMapper(std::move(cityMapper))
        , m_pointMapper(std::move(pointMapper))
    {
    }

    std::optional<BaseStoreResultEntity> map(const std::optional<BaseStoreResultModel>& record) const override
    {
        if (!record)
            return std::nullopt;
        return BaseStoreResultEntity {
            *m_cityMapper.map(record->clientCity), *m_pointMapper.map(record->clientPoint), record->inDeliveryZone};
    }

private:
    CityMapper m_cityMapper;
    PointMapper m_pointMapper;
};
