#pragma once

#include "domain/entities/item_entity.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One product of the retailer's catalogue: "code", "name", "slug" (texts or null),
// "categories" (a required list of category objects, elements may be null), "unit"
// (a category object or null) and "price" (a required object whose "value" is a
// number or null). Written back, "price" is the bare number.
struct ItemModel {
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> slug;
    QList<std::optional<ItemModelCategory>> categories;
    std::optional<ItemModelCategory> unit;
    std::optional<double> price;

    static ItemModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // A category object: "code" and "name", each "" when missing or null.
    static ItemModelCategory categoryFromJson(const nlohmann::ordered_json& json);
    static nlohmann::ordered_json categoryToJson(const ItemModelCategory& category);
};

// A search answer: "products", a list of products (null elements allowed; a missing
// list gives none).
struct ItemsSearchModel {
    QList<std::optional<ItemModel>> products;

    static ItemsSearchModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
