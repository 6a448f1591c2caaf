#pragma once

#include "ground/plane_point.h"

#include <optional>
#include <vector>

class Circle {
public:
    Circle(PlanePoint center, double radius)
        : m_center(center)
        , m_radius(radius)
    {
    }

    PlanePoint center() const { return m_center; }
    double radius() const { return m_radius; }

    // One point when the circles touch (exactly), two when they cross, none when
    // they do not meet or share their centre.
    std::optional<std::vector<PlanePoint>> getIntersectionPoints(const Circle& other) const;
    // Throws LineError when p is the centre (or level with it within 0.0001 without
    // being exactly level).
    PlanePoint getNearestPoint(PlanePoint p) const;

private:
    PlanePoint m_center;
    double m_radius;
};
