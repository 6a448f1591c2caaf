#pragma once

#include "ground/plane_point.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <vector>

// A measured distance between two corners of an outline, stored under "diagonals".
struct ComplexDiagonal {
    QString id; // random v4 uuid
    qint64 startIndex = 0;
    qint64 endIndex = 0;
    double length = 0.0; // centimetres, as typed

    nlohmann::ordered_json toJson() const;
    // Throws OutlineDataError unless "id" is text, the indices integers and "length" a number.
    static ComplexDiagonal fromJson(const nlohmann::ordered_json& json);

    bool operator==(const ComplexDiagonal&) const = default;
};

// One way to give a diagonal its typed length: move a block of corners.
struct ComplexDiagonalVariant {
    QString id; // "<from>_<to>_<cw|ccw>_<first moved index>"
    std::vector<qint64> movedIndices;
    PlanePoint displacement;
};
