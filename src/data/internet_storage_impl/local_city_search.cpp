#include "data/sqlite/cities_database.h"
#include "domain/internet_storage/city_search_repository.h"

QCoro::Task<std::vector<CityEntity>> LocalCitySearch::citySearch(QString text)
{
    // A failure of the directory reaches the caller: an empty list would read as
    // "nothing found".
    std::vector<CityEntity> cities = co_await CitiesDatabase::instance().search(text);
    co_return cities;
}

QCoro::Task<std::optional<BaseStoreResultEntity>> LocalCitySearch::defineBaseStoreForCity(CityEntity)
{
    co_return std::nullopt;
}
