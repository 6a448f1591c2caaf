#include "data/sqlite/cities_database.h"
#include "domain/internet_storage/city_search_repository.h"

LocalCitySearch::LocalCitySearch(std::shared_ptr<CitiesDatabase> places)
    : m_places(std::move(places))
{
}

QCoro::Task<std::vector<CityEntity>> LocalCitySearch::citySearch(QString text)
{
    // A failure of the directory reaches the caller: an empty list would read as
    // "nothing found". The directory is kept alive by this task, whatever happens
    // to the search meanwhile.
    std::shared_ptr<CitiesDatabase> places = m_places;
    std::vector<CityEntity> cities = co_await places->search(text);
    co_return cities;
}

QCoro::Task<std::optional<BaseStoreResultEntity>> LocalCitySearch::defineBaseStoreForCity(CityEntity)
{
    co_return std::nullopt;
}
