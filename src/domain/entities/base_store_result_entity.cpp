/*
 * Builds the storage model by position, letting city and point convert themselves.
 */
#include "domain/entities/base_store_result_entity.h"

#include "data/models/base_store_result_model.h"

BaseStoreResultModel BaseStoreResultEntity::deMap() const
{
    return BaseStoreResultModel{city.deMap(), point.deMap(), inDeliveryZone};
}
