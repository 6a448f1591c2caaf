#pragma once

#include "ground/plane_point.h"

#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

// A failed construction or query of a line or circle; what() is one of the texts below.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace LineMessages {
inline constexpr const char* pointsEqual = "Points are equal. There are endless number of lines through one point.";
inline constexpr const char* pointNotOnLine = "Point not on the line";
inline constexpr const char* parallel = "Lines are parallel and do not intersect.";
} // namespace LineMessages

// A straight line y = k·x + b, or a vertical line x = const. Vertical lines keep
// k = 0, so isHorizontal() is true for them too: callers test isVertical() first
// wherever the difference matters.
class Line {
public:
    // The line through two points; throws LineError when they are equal. Ends that
    // differ in height by less than 0.0001 give a horizontal line at the start's height.
    Line(PlanePoint start, PlanePoint end);
    // The line y = k·x + b, without start or end point.
    static Line fromSlope(double k, double b);

    bool isVertical() const { return m_vertical; }
    bool isHorizontal() const { return m_k == 0.0; }
    double getK() const { return m_vertical ? 0.0 : m_k; }
    std::optional<double> getB() const { return m_b; }
    std::optional<double> getX() const { return m_x; }
    std::optional<double> getY() const { return m_y; }
    std::optional<PlanePoint> start() const { return m_start; }
    std::optional<PlanePoint> end() const { return m_end; }

    double getYbyX(double x) const;
    bool pointInLine(PlanePoint p) const;
    // The two points of the line at distance d from p, the one nearer the start
    // first (the first computed on a tie); throws when p is not on the line.
    std::array<PlanePoint, 2> getPointsOnLine(PlanePoint p, double d) const;
    Line getPerpendicularLine(PlanePoint p) const;
    Line getParallelLineByPoint(PlanePoint p) const;
    // Throws when the lines are parallel (two vertical lines included).
    PlanePoint getIntersectionPoint(const Line& other) const;
    // Degrees in (−90, 90]; signed only for two sloped lines.
    double getIntersectionAngle(const Line& other) const;

    static double distance(PlanePoint p, PlanePoint q);
    // Corner snap: a position of c on its own height, within 5 units left or right,
    // where the walls from a and c2 meet at 30°, 45° or 60°. The scan steps by
    // repeated addition of 0.1 from the left and takes the first hit; never throws.
    static std::optional<PlanePoint> getIntersectPoint(PlanePoint a, PlanePoint c2, PlanePoint c);

    // For diagnostics.
    QString toString() const;

private:
    Line() = default;

    bool m_vertical = false;
    double m_k = 0.0;
    std::optional<double> m_b;
    std::optional<double> m_x;
    std::optional<double> m_y;
    std::optional<PlanePoint> m_start;
    std::optional<PlanePoint> m_end;
};
