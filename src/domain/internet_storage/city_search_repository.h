#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

// City suggestions and the retailer's store for a city. The store lookup never
// raises (a failure gives no store); the search raises when the places cannot be read.
class CitySearchRepository {
public:
    virtual ~CitySearchRepository() = default;
    // Up to 30 places whose names match the text, best first.
    virtual QCoro::Task<std::vector<CityEntity>> citySearch(QString text) = 0;
    // The retailer's base store for the city; nothing when it is unknown or unreachable.
    virtual QCoro::Task<std::optional<BaseStoreResultEntity>> defineBaseStoreForCity(CityEntity city) = 0;
};
