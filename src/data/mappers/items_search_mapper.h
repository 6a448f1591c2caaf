#pragma once

#include "data/mappers/mapper.h"
#include "data/models/item_model.h"

// Absent texts give "", an absent unit the empty category, an absent price 0; a
// null category becomes the empty category. No record gives an item of defaults.
class ItemMapper : public Mapper<ItemModel, ItemEntity> {
public:
    std::optional<ItemEntity> map(const std::optional<ItemModel>& record) const override
    {
        ItemEntity item;
        if (!record)
            return item;
        item.code = record->code.value_or(QString());
        item.name = record->name.value_or(QString());
        item.slug = record->slug.value_or(QString());
        item.price = record->price.value_or(0.0);
        item.unit = record->unit.value_or(ItemModelCategory {});
        for (const auto& category : record->categories)
            item.categories.push_back(category.value_or(ItemModelCategory {}));
        return item;
    }
};

// Maps every product with its item mapper (a null product becomes an item of defaults).
class ItemsSearchMapper : public Mapper<ItemsSearchModel, ItemsSearchEntity> {
public:
    ItemsSearchMapper(ItemMapper itemMapper = {})
        : m_itemMapper(std::move(itemMapper))
    {
    }

    std::optional<ItemsSearchEntity> map(const std::optional<ItemsSearchModel>& record) const override
    {
        ItemsSearchEntity result;
        if (!record)
            return result;
        for (const auto& product : record->products)
            result.products.push_back(*m_itemMapper.map(product));
        return result;
    }

private:
    ItemMapper m_itemMapper;
};
