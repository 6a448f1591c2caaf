#pragma once

// A point of the outline plane (centimetres, y growing downwards). Two points are
// equal only when both coordinates are exactly equal.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const PlanePoint&) const = default;

    PlanePoint operator+(const PlanePoint& other) const { return {x + other.x, y + other.y}; }
    PlanePoint operator-(const PlanePoint& other) const { return {x - other.x, y - other.y}; }
    PlanePoint operator*(double factor) const { return {x * factor, y * factor}; }
    PlanePoint operator/(double divisor) const { return {x / divisor, y / divisor}; }
};
