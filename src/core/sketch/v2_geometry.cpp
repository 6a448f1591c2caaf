/*
 * Walls are stored as directions and lengths, so most methods first walk them into corner points
 * with resolveVertices and work on those. The contour joins these corners with lines or sampled
 * half ellipses, and the area is taken from it as soon as one wall is an arc. Lengths along walls
 * come from the walls themselves instead. Nothing is cached, so a changed sketch needs no refresh.
 */
#include "core/sketch/v2_geometry.h"

#include "ground/shoelace_formula.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kArcSegments = 48;
constexpr double kSnapToleranceDeg = 6.0;
constexpr double kPreferredAngles[] = {0, 30, 45, 60, 90, 120, 135, 150, 180, 210, 225, 240, 270, 300, 315, 330};

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The shoelace sum over the closed cycle of points (twice the signed area).
double shoelaceSum(const std::vector<PlanePoint>& points)
{
    const size_t m = points.size();
    double sum = 0.0;
    for (size_t i = 0; i < m; ++i) {
        const PlanePoint& a = points[i];
        const PlanePoint& b = points[(i + 1) % m];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

} // namespace

// Four walls of 100 at 0, 90, 180 and 270 degrees walk through five points, the fifth back at the
// origin; closed, the sketch keeps four. A single wall keeps both its ends even when marked
// closed.
std::vector<PlanePoint> V2Geometry::resolveVertices(const V2Sketch& sketch)
{
    std::vector<PlanePoint> points;
    points.reserve(sketch.edges.size() + 1);
    PlanePoint current {sketch.originX, sketch.originY};
    points.push_back(current);
    for (const V2Edge& edge : sketch.edges) {
        const double length = edge.effectiveLengthCm();
        const double angle = radians(edge.angleDeg);
        current = current + PlanePoint {std::cos(angle), std::sin(angle)} * length;
        points.push_back(current);
    }
    if (sketch.closed && sketch.edges.size() >= 2)
        points.pop_back();
    return points;
}

PlaneBounds V2Geometry::bounds(const V2Sketch& sketch)
{
    const std::vector<PlanePoint> points = resolveVertices(sketch);
    // The origin is always among the points, so front() is valid for a sketch without walls. Only
    // corners count; the bulge of an arc may reach beyond the box.
    PlaneBounds box {points.front().x, points.front().y, points.front().x, points.front().y};
    for (const PlanePoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

int V2Geometry::_outsideSign(const std::vector<PlanePoint>& points)
{
    if (points.size() <= 2)
        return -1;
    // A square walked right and then down has a positive sum. The normal (0, 1) of its first wall
    // points down into the square, so outside is −1.
    return shoelaceSum(points) > 0.0 ? -1 : 1;
}

void V2Geometry::_appendSemiEllipse(
    PlanePath& path, PlanePoint from, PlanePoint to, bool inside, int outsideSign, double radius)
{
    const PlanePoint chord = to - from;
    const double c = std::hypot(chord.x, chord.y);
    if (c <= 0.0001 || radius <= 0.0001) {
        path.lineTo(to);
        return;
    }
    const double side = inside ? -outsideSign : outsideSign;
    const PlanePoint u = chord / c;
    // The normal must be the same one _outsideSign assumes, or outward arcs would bulge inward.
    const PlanePoint n {-u.y, u.x};
    const PlanePoint middle = (from + to) / 2.0;
    for (int i = 1; i <= kArcSegments; ++i) {
        // t falls from just under π to 0, so the points run from `from` to `to`; `from` itself is
        // already the path's current point. Halfway, at i = 24, the sine is 1 and the point stands
        // a full `radius` off the chord.
        const double t = (1.0 - static_cast<double>(i) / kArcSegments) * std::numbers::pi;
        path.lineTo(middle + u * (c / 2.0 * std::cos(t)) + n * (side * radius * std::sin(t)));
    }
}

PlanePath V2Geometry::buildContourPathCm(const V2Sketch& sketch)
{
    const std::vector<PlanePoint> points = resolveVertices(sketch);
    PlanePath path;
    path.moveTo(points.front());
    const int sign = _outsideSign(points);
    const size_t m = points.size();
    for (size_t i = 0; i < sketch.edges.size(); ++i) {
        const V2Edge& edge = sketch.edges[i];
        const PlanePoint& from = points[i % m];
        // The index wraps in a closed sketch, so its last wall ends on the first corner even when
        // the typed lengths do not meet there.
        const PlanePoint& to = points[(i + 1) % m];
        if (edge.isArc())
            _appendSemiEllipse(path, from, to, edge.inside, sign, edge.radiusCm);
        else
            path.lineTo(to);
    }
    // Closed: an open sketch returns to its first corner in a straight line.
    const PlanePath::Contour& contour = path.contours().front();
    if (contour.back() != contour.front())
        path.lineTo(contour.front());
    return path;
}

double V2Geometry::area(const V2Sketch& sketch)
{
    const std::vector<PlanePoint> points = resolveVertices(sketch);
    if (points.size() < 3)
        return 0.0;
    const bool arcs = std::any_of(sketch.edges.begin(), sketch.edges.end(), [](const V2Edge& e) { return e.isArc(); });
    if (arcs)
        return ShoelaceFormula::calculateArea(buildContourPathCm(sketch));
    const double sum = shoelaceSum(points);
    // The absolute value makes the walking direction irrelevant. Parts of a self-crossing outline
    // walked in opposite directions cancel each other.
    return sum == 0.0 ? 0.0 : std::abs(sum) / 2.0;
}

double V2Geometry::ceilingAreaCm2(const V2Sketch& sketch)
{
    double result = area(sketch);
    for (const V2Column& column : sketch.columns) {
        // A circle uses its width as the diameter and ignores the depth: width 50 takes π · 25² ≈
        // 1963 cm².
        if (column.shape == V2ColumnShape::circle)
            result -= std::numbers::pi * (column.widthCm / 2.0) * (column.widthCm / 2.0);
        else
            result -= column.widthCm * column.depthCm;
    }
    return result < 0.0 ? 0.0 : result;
}

double V2Geometry::arcLengthCm(const V2Edge& edge)
{
    const double c = edge.effectiveLengthCm();
    const double r = edge.radiusCm;
    if (r <= 0.001 || c <= 0.0)
        return c;
    // The half chord and the rise are the two half axes. A chord of 100 with radius 50 is a half
    // circle: h is 0 and the result π · 100 / 2 ≈ 157.
    const double a = c / 2.0;
    const double h = ((a - r) / (a + r)) * ((a - r) / (a + r));
    return std::numbers::pi * (a + r) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h))) / 2.0;
}

double V2Geometry::perimeter(const V2Sketch& sketch)
{
    double total = 0.0;
    // Adds the walls' own lengths, not the distances between corners, so a closed sketch whose
    // walls do not quite meet still counts its last wall at its full length.
    for (const V2Edge& edge : sketch.edges)
        total += arcLengthCm(edge);
    return total;
}

V2SnapInfo V2Geometry::snap(double directionDeg)
{
    // fmod keeps the sign, so −10 stays −10 and becomes 350 below.
    double a = std::fmod(directionDeg, 360.0);
    if (a < 0.0)
        a += 360.0;
    if (a >= 360.0) // a tiny negative remainder rounds up to 360
        a = 0.0;
    double best = kPreferredAngles[0];
    double bestDistance = 360.0;
    for (const double p : kPreferredAngles) {
        const double d = std::abs(p - a);
        // Distance is measured round the circle: 356 is 4 degrees from 0, not 356, and snaps to
        // it. Preferred angles lie at least 15 degrees apart, so no more than one can be within
        // the tolerance.
        const double distance = std::min(d, 360.0 - d);
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    if (bestDistance <= kSnapToleranceDeg)
        return {best, true};
    return {a, false};
}

std::vector<int> V2Geometry::diagonalTargets(const V2Sketch& sketch, int from)
{
    const int n = sketch.vertexCount();
    std::vector<int> targets;
    if (n < 4)
        return targets;
    const auto excluded = [&](int k) {
        if (k == from)
            return true;
        // In a closed sketch the neighbours wrap round: of six corners, corner 0 excludes 1 and 5
        // and may reach 2, 3 and 4. In an open one the two ends are not neighbours, so corner 0
        // may also reach 5.
        if (sketch.closed)
            return k == (from + n - 1) % n || k == (from + 1) % n;
        return (from > 0 && k == from - 1) || (from < n - 1 && k == from + 1);
    };
    for (int k = 0; k < n; ++k) {
        if (!excluded(k))
            targets.push_back(k);
    }
    return targets;
}

double V2Geometry::currentDiagonalLengthCm(const V2Sketch& sketch, int i, int j)
{
    const std::vector<PlanePoint> points = resolveVertices(sketch);
    const int count = static_cast<int>(points.size());
    if (i < 0 || j < 0 || i >= count || j >= count)
        return 0.0;
    return std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
}
