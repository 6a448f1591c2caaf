/*
 * Converts cities and stores between their JSON objects and the models, and entities into those
 * same models. The texts may be absent, but coordinates must be there: both readers share one
 * helper that throws without them. Reading starts with the check that the value is an object,
 * since the key lookups after it depend on that.
 */
#include "data/models/city_model.h"

#include "domain/entities/city_entity.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

namespace {
// The record name serves the message alone: a city without coordinates gives "CityModel.coords: a
// value is required". Missing and null are refused alike.
Coords requiredCoords(const nlohmann::ordered_json& json, const char* record)
{
    auto it = json.find("coords");
    if (it == json.end() || it->is_null())
        throw StoredRecordError(std::string(record) + ".coords: a value is required");
    return Coords::fromJson(*it);
}
} // namespace

CityModel CityModel::fromJson(const nlohmann::ordered_json& json)
{
    StoredJson::requireObject(json, "CityModel");
    CityModel model;
    model.id = StoredJson::readText(json, "id", "CityModel");
    model.name = StoredJson::readText(json, "name", "CityModel");
    model.region = StoredJson::readText(json, "region", "CityModel");
    // Coords is not optional in the model, so a gap has to throw here; otherwise it would look
    // like a real position.
    model.coords = requiredCoords(json, "CityModel");
    return model;
}

nlohmann::ordered_json CityModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // An optional text goes through StoredJson::write, while coords below is always a value and
    // writes itself.
    json["id"] = StoredJson::write(id);
    json["name"] = StoredJson::write(name);
    json["region"] = StoredJson::write(region);
    json["coords"] = coords.toJson();
    return json;
}

PointModel PointModel::fromJson(const nlohmann::ordered_json& json)
{
    StoredJson::requireObject(json, "PointModel");
    PointModel model;
    model.baseStoreId = StoredJson::readText(json, "baseStoreId", "PointModel");
    model.name = StoredJson::readText(json, "name", "PointModel");
    model.polygonKey = StoredJson::readText(json, "polygonKey", "PointModel");
    model.slug = StoredJson::readText(json, "slug", "PointModel");
    model.coords = requiredCoords(json, "PointModel");
    return model;
}

nlohmann::ordered_json PointModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["baseStoreId"] = StoredJson::write(baseStoreId);
    json["name"] = StoredJson::write(name);
    json["polygonKey"] = StoredJson::write(polygonKey);
    json["slug"] = StoredJson::write(slug);
    json["coords"] = coords.toJson();
    return json;
}

// The entity's stored form (declared with the entity, which knows no storage header).
CityModel CityEntity::deMap() const
{
    // Values are matched to members by position, and guid becomes the model's id. Three neighbours
    // are texts, so a changed member order in CityModel would still compile and mix them up.
    return CityModel {guid, name, region, coords};
}

PointModel PointEntity::deMap() const
{
    // Positional as well: the order must stay that of PointModel's members.
    return PointModel {baseStoreId, name, polygonKey, slug, coords};
}
