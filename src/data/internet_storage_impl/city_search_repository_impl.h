#pragma once

#include "data/internet_storage_impl/server_exchange.h"
#include "data/mappers/base_store_result_mapper.h"
#include "data/mappers/city_search_result_mapper.h"
#include "domain/internet_storage/city_search_repository.h"

#include <QDeadlineTimer>

#include <memory>

class CitiesDatabase;

// City names from the local places directory, and the retailer's base store for a
// city from the retailer's commerce API ("geo/search_city", "geo/define_base_store"
// under its address), every request with the fixed headers of a desktop browser on
// the retailer's web site. The whole resolution of a city's store is limited to 12 s.
class CitySearchRepositoryImpl : public CitySearchRepository {
public:
    static constexpr int kStoreTimeoutMs = 12000;

    CitySearchRepositoryImpl(const QString& commerceUrl, const QString& siteOrigin,
        std::shared_ptr<CitiesDatabase> places, CitySearchResultMapper citySearchMapper = {},
        BaseStoreResultMapper baseStoreMapper = {}, int storeTimeoutMs = kStoreTimeoutMs);

    // Raises when the directory cannot be read (after logging it): an empty list would
    // read as "nothing found".
    QCoro::Task<std::vector<CityEntity>> citySearch(QString text) override;
    // Never raises: every failure, and the time limit, give nothing.
    QCoro::Task<std::optional<BaseStoreResultEntity>> defineBaseStoreForCity(CityEntity city) override;
    QCoro::Task<BaseStoreLookup> lookUpBaseStoreForCity(CityEntity city) override;
    // The store for a point, without a time limit; a transport error is raised.
    QCoro::Task<std::optional<BaseStoreResultEntity>> defineBaseStore(Coords coords);

    // Whether the latitude or the longitude is away from zero (more than 0.0001).
    static bool hasCoords(const Coords& coords);
    // Trimmed, lower case, "ё" as "е".
    static QString fold(const QString& text);
    // The remote city with the chosen city's name, the region deciding among several.
    static std::optional<CityEntity> matchRemoteCity(const std::vector<CityEntity>& remote, const CityEntity& city);

    ServerExchange::Headers headers() const;

private:
    QCoro::Task<std::optional<BaseStoreResultEntity>> resolveStore(CityEntity city, QDeadlineTimer deadline);
    QCoro::Task<std::vector<CityEntity>> searchCitiesRemote(QString name, QDeadlineTimer deadline);
    QCoro::Task<std::optional<BaseStoreResultEntity>> requestBaseStore(Coords coords, QDeadlineTimer deadline);

    ServerExchange m_exchange;
    QString m_siteOrigin;
    std::shared_ptr<CitiesDatabase> m_places;
    CitySearchResultMapper m_citySearchMapper;
    BaseStoreResultMapper m_baseStoreMapper;
    int m_storeTimeoutMs;
};
