/*
 * Finds where two circles cross and which point of a circle lies closest to a given one, working
 * from the line through two points in both cases.
 */
#include "ground/circle.h"

#include "ground/line.h"

#include <cmath>

std::optional<std::vector<PlanePoint>> Circle::getIntersectionPoints(const Circle& other) const
{
    const PlanePoint c1 = m_center;
    const PlanePoint c2 = other.m_center;
    const double r1 = m_radius;
    const double r2 = other.m_radius;
    const double d = Line::distance(c1, c2);
    // Concentric circles have no crossing points to compute (every formula divides by d).
    if (d == 0.0 || d > r1 + r2 || d < std::abs(r1 - r2))
        return std::nullopt;
    // The common chord cuts the line of centres at distance a from c1, and h is half the chord.
    // Radii 5 and 5 with centres (0, 0) and (6, 0) give a = 3, h = 4 and the points (3, -4) and
    // (3, 4).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    const double h = std::sqrt(r1 * r1 - a * a);
    const double baseX = c1.x + a * (c2.x - c1.x) / d;
    const double baseY = c1.y + a * (c2.y - c1.y) / d;
    const PlanePoint first {baseX + h * (c2.y - c1.y) / d, baseY - h * (c2.x - c1.x) / d};
    if (a == r1)
        return std::vector<PlanePoint> {first};
    const PlanePoint second {baseX - h * (c2.y - c1.y) / d, baseY + h * (c2.x - c1.x) / d};
    return std::vector<PlanePoint> {first, second};
}

PlanePoint Circle::getNearestPoint(PlanePoint p) const
{
    const auto points = Line(p, m_center).getPointsOnLine(m_center, m_radius);
    // On equal distances the second point is taken.
    return Line::distance(p, points[0]) < Line::distance(p, points[1]) ? points[0] : points[1];
}
