#pragma once

#include "ground/plane_point.h"

#include <vector>

// Bounding box of a path; empty paths give all zeros.
struct PlaneBounds {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// A two-dimensional path of straight segments: each moveTo starts a contour,
// each lineTo adds a segment to the current one. Filled by the even-odd rule,
// every contour taken as closed.
class PlanePath {
public:
    using Contour = std::vector<PlanePoint>;

    void moveTo(PlanePoint p);
    // Starts a contour at (0, 0) when there is none yet.
    void lineTo(PlanePoint p);

    bool isEmpty() const { return m_contours.empty(); }
    const std::vector<Contour>& contours() const { return m_contours; }

    PlaneBounds bounds() const;
    // Length of the first contour's segments (0 for an empty path).
    double firstContourLength() const;
    // The point at distance s along the first contour, clamped to its ends.
    PlanePoint pointAtDistance(double s) const;
    // Even-odd containment over all contours.
    bool contains(PlanePoint p) const;

private:
    std::vector<Contour> m_contours;
};
