#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/item_entity.h"
#include "domain/entities/setting_material_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The retailer's product catalogue for the store the user chose.
class CatalogSearchRepository {
public:
    virtual ~CatalogSearchRepository() = default;

    // Products matching `text` (nothing for fewer than 3 characters or on any failure).
    virtual QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity store, QString text) = 0;
    // The material with the retailer's current name, price and product path, or
    // nothing when it has no product path or the retailer does not answer.
    virtual QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(
        BaseStoreResultEntity store, SettingMaterialEntity material)
        = 0;
};

// The container's stand-in until the retailer client is built: it finds nothing.
class NoRetailerCatalogSearch : public CatalogSearchRepository {
public:
    QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity, QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(BaseStoreResultEntity, SettingMaterialEntity) override
    {
        co_return std::nullopt;
    }
};
