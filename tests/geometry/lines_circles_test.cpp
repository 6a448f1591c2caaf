// Plane geometry of the outline code: lines, circles, the corner snap.

#include "ground/circle.h"
#include "ground/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Values = std::vector<double>;

Values flat(PlanePoint p)
{
    return {p.x, p.y};
}

// An absent point becomes an empty list, which is what a case with {} expects.
Values flat(const std::optional<PlanePoint>& p)
{
    return p ? flat(*p) : Values {};
}

// An absent list and an empty one both flatten to {}, so the cases do not tell them apart. The
// order of the points is kept and therefore tested.
Values flat(const std::optional<std::vector<PlanePoint>>& points)
{
    Values out;
    if (points)
        for (const PlanePoint& p : *points)
            out.insert(out.end(), {p.x, p.y});
    return out;
}

Values flat(const std::array<PlanePoint, 2>& points)
{
    return {points[0].x, points[0].y, points[1].x, points[1].y};
}

// Packs a line into six numbers so that one table can hold it next to points and angles. An absent
// b, x or y becomes NaN: the line through (0, 0) and (4, 2) gives {0, 0.5, 0, NaN, NaN, 0}.
Values kb(const Line& line)
{
    return {line.isVertical() ? 1.0 : 0.0, line.getK(), line.getB().value_or(NAN), line.getX().value_or(NAN),
        line.getY().value_or(NAN), line.isHorizontal() ? 1.0 : 0.0};
}

double deg(double radians)
{
    return radians * 180 / M_PI;
}

TEST(PlaneGeometry, LinesCirclesAndSnap)
{
    struct Case {
        const char* what;
        // Kept as a function so that the geometry runs inside the loop, under the trace that names
        // its case.
        std::function<Values()> actual;
        Values expected; // empty: none; NaN: absent
        // Zero asks for exact equality, not for a near match.
        double tolerance;
    };
    const PlanePoint origin {0, 0};
    const std::vector<Case> cases {
        // vertical?, k, b, x, y, horizontal?
        {"almost level is horizontal at the start",
            [] {
                // A rise of 0.00005 is flattened: k is exactly 0 and y is taken from the first
                // point.
                return kb(Line({0, 0}, {10, 0.00005}));
            },
            {0, 0, 0, NAN, 0, 1}, 0},
        {"vertical: k 0 and horizontal in that sense",
            [] {
                // k is 0 for a vertical too, so isHorizontal() alone does not tell a level line
                // from an upright one; isVertical() has to be asked as well.
                return kb(Line({0, 0}, {0, 5}));
            },
            {1, 0, NAN, 0, NAN, 1}, 0},
        {"sloped",
            [] {
                return kb(Line({0, 0}, {4, 2}));
            },
            {0, 0.5, 0, NAN, NAN, 0}, 0},
        {"y by x",
            [] {
                // 0.5 × 6 + 0 = 3. A vertical has no single y for an x and answers 0, without an
                // error.
                return Values {Line({0, 0}, {4, 2}).getYbyX(6), Line({0, 0}, {0, 5}).getYbyX(6)};
            },
            {3, 0}, 0},
        {"point in line within 0.0001",
            [] {
                const Line l({0, 0}, {4, 2});
                // The line passes through (2, 1): 0.00005 above it still counts as on the line,
                // 0.001 does not.
                return Values {double(l.pointInLine({2, 1.00005})), double(l.pointInLine({2, 1.001}))};
            },
            {1, 0}, 0},
        {"points at a distance, tie: first computed",
            [&] {
                // Both (3, 4) and (-3, -4) lie 5 from the line's start, so distance cannot order
                // them.
                return flat(Line(origin, {3, 4}).getPointsOnLine(origin, 5));
            },
            {3, 4, -3, -4}, 1e-12},
        {"points at a distance, nearer the start first",
            [&] {
                // The order goes by distance from the line's first point, (-6, -8): (-3, -4) is 5
                // away from it and (3, 4) is 15.
                return flat(Line({-6, -8}, origin).getPointsOnLine(origin, 5));
            },
            {-3, -4, 3, 4}, 1e-12},
        {"points at a distance on a vertical",
            [] {
                // x stays 1 and y is 2 - 3 = -1 and 2 + 3 = 5, the one nearer the start (1, 0)
                // first.
                return flat(Line({1, 0}, {1, 9}).getPointsOnLine({1, 2}, 3));
            },
            {1, -1, 1, 5}, 0},
        {"perpendicular",
            [] {
                // The slope is -1 / 0.5 = -2, and passing through (2, 1) makes b = 1 + 2 × 2 = 5.
                return kb(Line({0, 0}, {4, 2}).getPerpendicularLine({2, 1}));
            },
            {0, -2, 5, NAN, NAN, 0}, 1e-12},
        {"perpendicular of a horizontal is vertical",
            [] {
                return kb(Line({0, 3}, {4, 3}).getPerpendicularLine({1, 3}));
            },
            {1, 0, NAN, 1, NAN, 1}, 0},
        {"parallel",
            [] {
                return kb(Line({0, 0}, {4, 2}).getParallelLineByPoint({0, 1}));
            },
            {0, 0.5, 1, NAN, NAN, 0}, 1e-12},
        {"crossing",
            [] {
                return flat(Line({0, 0}, {1, 1}).getIntersectionPoint(Line({0, 4}, {4, 0})));
            },
            {2, 2}, 1e-12},
        {"crossing a vertical",
            [] {
                // A vertical has no usable k, so its x is put into the other line: 2 × 3 + 1 = 7.
                return flat(Line({3, 0}, {3, 1}).getIntersectionPoint(Line({0, 1}, {1, 3})));
            },
            {3, 7}, 1e-12},
        {"angle with a horizontal",
            [] {
                return Values {Line({0, 0}, {1, 1}).getIntersectionAngle(Line({0, 5}, {9, 5}))};
            },
            {45}, 1e-9},
        {"horizontal against vertical",
            [] {
                return Values {Line({0, 5}, {9, 5}).getIntersectionAngle(Line({2, 0}, {2, 1}))};
            },
            {90}, 0},
        {"two verticals",
            [] {
                return Values {Line({1, 0}, {1, 5}).getIntersectionAngle(Line({2, 0}, {2, 1}))};
            },
            {0}, 0},
        {"product −1",
            [] {
                // The slopes multiply to -1, where the usual tangent formula would divide by 1 +
                // k1 × k2 = 0. The answer must be exactly 90.
                return Values {Line({0, 0}, {1, 1}).getIntersectionAngle(Line({0, 0}, {1, -1}))};
            },
            {90}, 0},
        {"signed angle",
            [] {
                const Line steep({0, 0}, {1, 2});
                const Line diagonal({0, 0}, {1, 1});
                // The tangent is (2 - 1) / (1 + 2 × 1) = 1/3, about 18.4°. Swapping the lines
                // flips the sign, so it matters which line is asked.
                return Values {steep.getIntersectionAngle(diagonal), diagonal.getIntersectionAngle(steep)};
            },
            {deg(std::atan(1.0 / 3)), -deg(std::atan(1.0 / 3))}, 1e-9},
        {"circles crossing",
            [] {
                // The common chord is at x = 4, half of 8, and reaches √(25 - 16) = 3 to each
                // side. The lower point comes first.
                return flat(Circle({0, 0}, 5).getIntersectionPoints(Circle({8, 0}, 5)));
            },
            {4, -3, 4, 3}, 1e-12},
        {"circles touching",
            [] {
                // The distance equals 5 + 5, and the single touching point is given once, not
                // twice.
                return flat(Circle({0, 0}, 5).getIntersectionPoints(Circle({10, 0}, 5)));
            },
            {5, 0}, 0},
        {"circles apart",
            [] {
                return flat(Circle({0, 0}, 5).getIntersectionPoints(Circle({20, 0}, 5)));
            },
            {}, 0},
        {"circle inside another",
            [] {
                return flat(Circle({0, 0}, 5).getIntersectionPoints(Circle({1, 0}, 1)));
            },
            {}, 0},
        {"same centre",
            [] {
                // Equal circles share endlessly many points; the result is none, not an error.
                return flat(Circle({2, 2}, 5).getIntersectionPoints(Circle({2, 2}, 5)));
            },
            {}, 0},
        {"nearest point of a circle",
            [] {
                return flat(Circle({0, 0}, 5).getNearestPoint({10, 0}));
            },
            {5, 0}, 0},
        // Corner snap, a = (0,0), c = (100,0).
        {"snap: first candidate at 45°",
            [] {
                // From (195, 100) the 45° line meets the level wall at (95, 0), which is 5 short
                // of c and the first place tried.
                return flat(Line::getIntersectPoint({0, 0}, {195, 100}, {100, 0}));
            },
            {95, 0}, 0},
        {"snap: fifty additions of 0.1",
            [] {
                // The 45° point is (100, 0), reached from 95 by adding 0.1 fifty times. The
                // rounding of each addition piles up to 99.99999999999972, so computing 95 + 50 ×
                // 0.1 in one go would fail this exact comparison.
                return flat(Line::getIntersectPoint({0, 0}, {200, 100}, {100, 0}));
            },
            {99.99999999999972, 0}, 0},
        {"snap: nothing within 0.01°",
            [] {
                // The nearest 45° point would be (60, 0), 40 away from c and out of the search's
                // reach.
                return flat(Line::getIntersectPoint({0, 0}, {160, 100}, {100, 0}));
            },
            {}, 0},
        {"snap: vertical meets horizontal",
            [] {
                return flat(Line::getIntersectPoint({0, 0}, {100, 100}, {100, 0}));
            },
            {}, 0},
        {"snap: neither wall level",
            [] {
                return flat(Line::getIntersectPoint({0, 10}, {200, 100}, {100, 0}));
            },
            {}, 0},
        {"snap: a candidate on a neighbour",
            [] {
                // The first candidate (95, 0) is the neighbour itself. A line between equal points
                // is an error in Line, yet the snap has to answer none.
                return flat(Line::getIntersectPoint({0, 0}, {95, 0}, {100, 0}));
            },
            {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Values actual = c.actual();
        // Stops the test on a size mismatch, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            // NaN is unequal even to itself, so an absent value needs its own check.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(actual[i])) << i;
            else if (c.tolerance == 0)
                EXPECT_EQ(actual[i], c.expected[i]) << i;
            else
                EXPECT_NEAR(actual[i], c.expected[i], c.tolerance) << i;
        }
    }
}

TEST(PlaneGeometry, ErrorTexts)
{
    struct Case {
        std::function<void()> action;
        const char* message;
    };
    for (const Case& c : std::vector<Case> {
             {[] {
                  Line({1, 1}, {1, 1});
              },
                 "Points are equal. There are endless number of lines through one point."},
             {[] {
                  // The centre has no direction to the circle, so it ends in the same error as a
                  // line through two equal points.
                  Circle({0, 0}, 5).getNearestPoint({0, 0});
              },
                 "Points are equal. There are endless number of lines through one point."},
             {[] {
                  Line({0, 0}, {4, 2}).getPointsOnLine({2, 1.001}, 1);
              },
                 "Point not on the line"},
             {[] {
                  // (10, 0) gives (5, 0) in the test above; raising the point by 0.00005 turns
                  // that into an error.
                  Circle({0, 0}, 5).getNearestPoint({10, 0.00005});
              },
                 "Point not on the line"},
             {[] {
                  Line({0, 0}, {1, 1}).getIntersectionPoint(Line({0, 1}, {1, 2}));
              },
                 "Lines are parallel and do not intersect."},
             {[] {
                  Line({3, 0}, {3, 1}).getIntersectionPoint(Line({5, 0}, {5, 1}));
              },
                 "Lines are parallel and do not intersect."},
         }) {
        try {
            c.action();
            // Reached only when the action threw nothing. The failure is recorded and the loop
            // goes on to the next case.
            ADD_FAILURE() << "no error, expected: " << c.message;
        } catch (const LineError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
