/*
 * Reads and writes the stored answer about a client's city and store, leaving the two nested
 * objects to the models of city and store. A wrong shape ends in an exception, so no half-read
 * result is returned.
 */
#include "data/models/base_store_result_model.h"

#include "domain/entities/base_store_result_entity.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

BaseStoreResultModel BaseStoreResultModel::fromJson(const nlohmann::ordered_json& json)
{
    constexpr char kRecord[] = "BaseStoreResultModel";
    StoredJson::requireObject(json, kRecord);
    BaseStoreResultModel model;
    auto city = json.find("clientCity");
    // A missing key and an explicit null both leave the optional empty.
    if (city != json.end() && !city->is_null())
        model.clientCity = CityModel::fromJson(*city);
    auto point = json.find("clientPoint");
    if (point != json.end() && !point->is_null())
        model.clientPoint = PointModel::fromJson(*point);
    const std::optional<bool> zone = StoredJson::readBool(json, "inDeliveryZone", kRecord);
    // An absent flag is refused, as it would otherwise pass for the member's initial false.
    if (!zone)
        throw StoredRecordError("BaseStoreResultModel.inDeliveryZone: a value is required");
    model.inDeliveryZone = *zone;
    return model;
}

nlohmann::ordered_json BaseStoreResultModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Null is written out, so the key is present either way, and fromJson reads it back as no
    // city.
    json["clientCity"] = clientCity ? clientCity->toJson() : nlohmann::ordered_json(nullptr);
    json["clientPoint"] = clientPoint ? clientPoint->toJson() : nlohmann::ordered_json(nullptr);
    json["inDeliveryZone"] = inDeliveryZone;
    return json;
}

// The entity's stored form (declared with the entity, which knows no storage header).
BaseStoreResultModel BaseStoreResultEntity::deMap() const
{
    return BaseStoreResultModel {city.deMap(), point.deMap(), inDeliveryZone};
}
