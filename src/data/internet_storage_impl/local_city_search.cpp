#include "data/sqlite/cities_database.h"
#include "domain/internet_storage/city_search_repository.h"

QCoro::Task<std::vector<CityEntity>> LocalCitySearch::citySearch(QString text)
{
    try {
        std::vector<CityEntity> cities = co_await CitiesDatabase::instance().search(text);
        co_return cities;
    } catch (const std::exception&) {
        co_return std::vector<CityEntity> {};
    }
}

QCoro::Task<std::optional<BaseStoreResultEntity>> LocalCitySearch::defineBaseStoreForCity(CityEntity)
{
    co_return std::nullopt;
}
