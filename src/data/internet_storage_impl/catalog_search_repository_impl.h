#pragma once

#include "data/internet_storage_impl/server_exchange.h"
#include "data/mappers/items_search_mapper.h"
#include "domain/internet_storage/catalog_search_repository.h"

// The retailer's catalogue API ("products/search" and "products/<code>" under its
// address) for the chosen store: every request names the store by its point's slug,
// with "Accept" and "Content-Type" for JSON, and ends after 15 s.
class CatalogSearchRepositoryImpl : public CatalogSearchRepository {
public:
    static constexpr int kProductTimeoutMs = 15000;
    static constexpr int kMinQueryLength = 3;

    explicit CatalogSearchRepositoryImpl(
        const QString& catalogUrl, ItemsSearchMapper mapper = {}, int productTimeoutMs = kProductTimeoutMs);

    QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity store, QString text) override;
    QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(
        BaseStoreResultEntity store, SettingMaterialEntity material) override;

    // The paths below the catalogue API's address, query included.
    static QString searchPath(const BaseStoreResultEntity& store, const QString& text);
    static QString materialPath(const BaseStoreResultEntity& store, const QString& code);

private:
    ServerExchange::Request request(QString path) const;

    ServerExchange m_exchange;
    ItemsSearchMapper m_mapper;
    int m_productTimeoutMs;
};
