#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

// What the store lookup for a city came to: the store, or none with `failed` telling
// a retailer that could not be asked (no network, no answer in time, an unreadable
// answer) from one that answered without a store.
struct BaseStoreLookup {
    std::optional<BaseStoreResultEntity> store;
    bool failed = false;
};

// City suggestions and the retailer's store for a city. The store lookup never
// raises (a failure gives no store); the search raises when the places cannot be read.
class CitySearchRepository {
public:
    virtual ~CitySearchRepository() = default;
    // Up to 30 places whose names match the text, best first.
    virtual QCoro::Task<std::vector<CityEntity>> citySearch(QString text) = 0;
    // The retailer's base store for the city; nothing when it is unknown or unreachable.
    virtual QCoro::Task<std::optional<BaseStoreResultEntity>> defineBaseStoreForCity(CityEntity city) = 0;
    // The same lookup with its outcome, for the pages that say why no store was found.
    virtual QCoro::Task<BaseStoreLookup> lookUpBaseStoreForCity(CityEntity city)
    {
        BaseStoreLookup lookup;
        lookup.store = co_await defineBaseStoreForCity(std::move(city));
        co_return lookup;
    }
};
