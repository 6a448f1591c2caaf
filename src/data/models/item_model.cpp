/*
 * Reads products and search answers from the retailer's JSON and writes them back. A search answer
 * passes each product to ItemModel, which in turn passes its categories and its unit to one shared
 * category reader. A thrown error leaves the whole read, so one bad product fails the entire
 * answer.
 */
#include "data/models/item_model.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

namespace {
// Shared by the checks and reads of ItemModel::fromJson, so that their errors name the same
// record.
constexpr char kItem[] = "ItemModel";
} // namespace

// Serves the entries of "categories" and also "unit", which has the same shape.
ItemModelCategory ItemModel::categoryFromJson(const nlohmann::ordered_json& json)
{
    constexpr char kRecord[] = "ItemModelCategory";
    WireJson::requireObject(json, kRecord);
    // The entity's texts are not optional, so a missing or null one becomes empty here and the
    // difference is lost.
    return {WireJson::readText(json, "code", kRecord).value_or(QString()),
        WireJson::readText(json, "name", kRecord).value_or(QString())};
}

nlohmann::ordered_json ItemModel::categoryToJson(const ItemModelCategory& category)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The text is wrapped because the writer is given optionals throughout; being always set, an
    // empty code is still passed on as a text.
    json["code"] = WireJson::write(std::optional<QString>(category.code));
    json["name"] = WireJson::write(std::optional<QString>(category.name));
    return json;
}

ItemModel ItemModel::fromJson(const nlohmann::ordered_json& json)
{
    WireJson::requireObject(json, kItem);
    ItemModel model;
    model.code = WireJson::readText(json, "code", kItem);
    model.name = WireJson::readText(json, "name", kItem);
    model.slug = WireJson::readText(json, "slug", kItem);
    auto categories = json.find("categories");
    // Stricter than the product list of a search: a missing or null list is an error here, while
    // an empty one is accepted.
    if (categories == json.end() || !categories->is_array())
        throw WireReadError("ItemModel.categories: a list is required");
    // A null entry is kept as an empty optional, so the list keeps its length and order: an object
    // followed by null gives two elements.
    for (const auto& category : *categories)
        model.categories.push_back(
            category.is_null() ? std::nullopt : std::optional<ItemModelCategory>(categoryFromJson(category)));
    auto unit = json.find("unit");
    if (unit != json.end() && !unit->is_null())
        model.unit = categoryFromJson(*unit);
    auto price = json.find("price");
    // The object itself must be there, but its number need not be: {"value": null} passes this
    // check and leaves the price unset.
    if (price == json.end() || !price->is_object())
        throw WireReadError("ItemModel.price: an object is required");
    // Read from the nested object, though an error still carries the product's record name.
    model.price = WireJson::readReal(*price, "value", kItem);
    return model;
}

nlohmann::ordered_json ItemModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["code"] = WireJson::write(code);
    json["name"] = WireJson::write(name);
    json["slug"] = WireJson::write(slug);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Empty entries go out as null, the counterpart of the reading loop.
    for (const auto& category : categories)
        list.push_back(category ? categoryToJson(*category) : nlohmann::ordered_json(nullptr));
    json["categories"] = std::move(list);
    json["unit"] = unit ? categoryToJson(*unit) : nlohmann::ordered_json(nullptr);
    json["price"] = WireJson::write(price);
    return json;
}

ItemsSearchModel ItemsSearchModel::fromJson(const nlohmann::ordered_json& json)
{
    WireJson::requireObject(json, "ItemsSearchModel");
    ItemsSearchModel model;
    auto products = json.find("products");
    // An answer without products is taken as nothing found, not as a failure.
    if (products == json.end() || products->is_null())
        return model;
    if (!products->is_array())
        throw WireReadError("ItemsSearchModel.products: a list is required");
    for (const auto& product : *products)
        model.products.push_back(
            product.is_null() ? std::nullopt : std::optional<ItemModel>(ItemModel::fromJson(product)));
    return model;
}

nlohmann::ordered_json ItemsSearchModel::toJson() const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Order and empty places are kept, so element n of the list stays element n in the JSON.
    for (const auto& product : products)
        list.push_back(product ? product->toJson() : nlohmann::ordered_json(nullptr));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["products"] = std::move(list);
    return json;
}
