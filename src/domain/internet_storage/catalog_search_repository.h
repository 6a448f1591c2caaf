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

    // Products matching `text` (nothing for fewer than 3 characters or on any failure;
    // never raises).
    virtual QCoro::Task<std::optional<ItemsSearchEntity>> getSearch(BaseStoreResultEntity store, QString text) = 0;
    // The material with the retailer's current name, price and product path, asked by
    // the material's retailer `code` (sent as one encoded path segment). A value the
    // answer lacks keeps the stored one.
    // Nothing, and no request, without a code or a product path; nothing for an answer
    // other than 200 (a 404 above all) or one without a usable price (absent, not a
    // number, negative). Raised: the 15 s time-out and a failed connection
    // (NetworkError), an unreadable answer (ClientError), so that a refresh can end.
    virtual QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(
        BaseStoreResultEntity store, SettingMaterialEntity material)
        = 0;
};
