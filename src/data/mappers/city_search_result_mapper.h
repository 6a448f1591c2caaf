#pragma once

#include "data/mappers/city_mapper.h"
#include "data/models/city_search_result_model.h"

// Maps every item with its city mapper: a null item becomes the empty city.
class CitySearchResultMapper : public Mapper<CitySearchResultModel, CitySearchResultEntity> {
public:
    CitySearchResultMapper(CityMapper cityMapper = {})
        : m_cityMapper(std::move(cityMapper))
    {
    }

    std::optional<CitySearchResultEntity> map(const std::optional<CitySearchResultModel>& record) const override
    {
        CitySearchResultEntity result;
        if (!record)
            return result;
        for (const auto& item : record->items)
            result.items.push_back(*m_cityMapper.map(item));
        return result;
    }

private:
    CityMapper m_cityMapper;
};
