#pragma once

#include "domain/entities/coords.h"

#include <QString>

#include <vector>

struct CityModel;

// A city or place: its identifier, name, location label and coordinates.
struct CityEntity {
    QString guid;
    QString name;
    QString region;
    Coords coords;

    CityModel deMap() const;

    bool operator==(const CityEntity&) const = default;
};

// A retail store.
struct PointModel;
struct PointEntity {
    QString baseStoreId;
    QString name;
    QString polygonKey;
    QString slug;
    Coords coords;

    PointModel deMap() const;

    bool operator==(const PointEntity&) const = default;
};

// The places that match a city search, in the order found.
struct CitySearchResultEntity {
    std::vector<CityEntity> items;

    bool operator==(const CitySearchResultEntity&) const = default;
};
