/*
 * Converts a map point to and from JSON, refusing anything incomplete so that no half-filled point
 * arises.
 */
#include "domain/entities/coords.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

Coords Coords::fromJson(const nlohmann::ordered_json& json)
{
    StoredJson::requireObject(json, "Coords");
    const auto lat = StoredJson::readReal(json, "lat", "Coords");
    const auto lon = StoredJson::readReal(json, "lon", "Coords");
    // Tests presence, not value: a latitude or longitude of 0 is valid.
    if (!lat || !lon)
        throw StoredRecordError("Coords: \"lat\" and \"lon\" are required");
    return {*lat, *lon};
}

nlohmann::ordered_json Coords::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["lat"] = lat;
    json["lon"] = lon;
    return json;
}
