#pragma once

#include <QList>
#include <QString>

// A code and name pair of a retailer product: one of its categories, or its unit.
struct ItemModelCategory {
    QString code;
    QString name;

    bool operator==(const ItemModelCategory&) const = default;
};

// A product found by the retailer search. Texts are empty and the price 0 when the
// answer lacks them.
struct ItemEntity {
    QString code;
    QString name;
    QString slug;
    double price = 0;
    ItemModelCategory unit;
    QList<ItemModelCategory> categories;

    bool operator==(const ItemEntity&) const = default;
};

// The products of one search answer.
struct ItemsSearchEntity {
    QList<ItemEntity> products;

    bool operator==(const ItemsSearchEntity&) const = default;
};
