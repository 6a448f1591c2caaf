#pragma once

#include "core/sketch/v2_sketch.h"
#include "ground/plane_path.h"
#include "ground/plane_point.h"

#include <vector>

// The geometry of a sketch, recomputed from its walls on every call: corners,
// bounds, areas, perimeter, the outline as a path, the angle snap and the corners a
// diagonal may join. Centimetres and degrees, y downwards.
class V2Geometry {
public:
    V2Geometry() = delete;

    // The origin, then each wall's end; a closed sketch of two walls or more drops
    // the last point (the return to the origin, which typed lengths need not reach).
    static std::vector<PlanePoint> resolveVertices(const V2Sketch& sketch);
    static PlaneBounds bounds(const V2Sketch& sketch);
    // cm²; 0 below three corners. With arcs, the area of the contour sampled every 5 cm.
    static double area(const V2Sketch& sketch);
    // The area less the columns' footprints, not below 0.
    static double ceilingAreaCm2(const V2Sketch& sketch);
    // Every wall along its arc; an open sketch's missing return is not counted.
    static double perimeter(const V2Sketch& sketch);
    // A straight wall's length, or half the perimeter of the ellipse over it
    // (Ramanujan's second approximation).
    static double arcLengthCm(const V2Edge& edge);
    // The closed outline, arcs as 48 segments each.
    static PlanePath buildContourPathCm(const V2Sketch& sketch);
    // The direction in 0..360, pulled to the nearest preferred angle within 6 degrees.
    static V2SnapInfo snap(double directionDeg);
    // The corners a diagonal from corner `from` may reach: all but itself and its
    // neighbours, ascending; none below four corners.
    static std::vector<int> diagonalTargets(const V2Sketch& sketch, int from);
    // The straight distance between two corners; 0 for an index out of range.
    static double currentDiagonalLengthCm(const V2Sketch& sketch, int i, int j);

    // Which way a wall's outside lies: −1 or +1, multiplying the left normal
    // (−uy, ux) of a wall's direction u. −1 with two points or fewer.
    static int _outsideSign(const std::vector<PlanePoint>& points);
    // Appends to `path`, whose current point is `from`, the half ellipse over the
    // chord from `from` to `to` with rise `radius` in 48 segments, bulging outside
    // (by `outsideSign`) unless `inside`; a straight line when the chord or the
    // radius is below 0.0001.
    static void _appendSemiEllipse(
        PlanePath& path, PlanePoint from, PlanePoint to, bool inside, int outsideSign, double radius);
};
