/*
 * Turns the answer of a city search into a list of optional cities and back, with each city
 * handled by CityModel.
 */
#include "data/models/city_search_result_model.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

CitySearchResultModel CitySearchResultModel::fromJson(const nlohmann::ordered_json& json)
{
    constexpr char kRecord[] = "CitySearchResultModel";
    WireJson::requireObject(json, kRecord);
    CitySearchResultModel model;
    auto items = json.find("items");
    // No list is a valid answer with no cities; a value of another kind is an error.
    if (items == json.end() || items->is_null())
        return model;
    if (!items->is_array())
        throw WireReadError("CitySearchResultModel.items: a list is required");
    // A null element keeps its place as an empty optional, so positions match the answer. A city
    // that cannot be read throws out of the loop and the whole answer is given up.
    for (const auto& item : *items)
        model.items.push_back(item.is_null() ? std::nullopt : std::optional<CityModel>(CityModel::fromJson(item)));
    return model;
}

nlohmann::ordered_json CitySearchResultModel::toJson() const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& item : items)
        list.push_back(item ? item->toJson() : nlohmann::ordered_json(nullptr));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["items"] = std::move(list);
    return json;
}
