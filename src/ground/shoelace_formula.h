#pragma once

#include "ground/plane_point.h"

#include <vector>

class PlanePath;

// Area of a path through points sampled every 5 units along its first contour.
// The sampled polygon cuts corners that fall between samples; the outline measures
// are defined by it, so it is kept as it is.
struct ShoelaceFormula {
    static double calculateArea(const PlanePath& path);
    // The contour's start, then a point every 5 units while below its length (the
    // end itself is not sampled), taken in one walk.
    static std::vector<PlanePoint> getPoints(const PlanePath& path);
    // Area of the closed polygon through the points, whatever their direction.
    static double shoelaceArea(const std::vector<PlanePoint>& points);
};
