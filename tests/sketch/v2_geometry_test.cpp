// The sketch's geometry: corners, areas, arcs, the angle snap and diagonal targets.
#include "core/sketch/v2_geometry.h"
#include "sketch_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using SketchShapes::wall;

// Walls head 0, 90, 180 and 270 degrees with y growing downwards, so the outline runs right, down,
// left and up: clockwise on screen. The fourth wall ends at the origin even when `closed` is
// false, so the flag alone decides whether that end counts as a further corner.
V2Sketch fourWalls(double width, double height, bool closed = true)
{
    V2Sketch sketch;
    sketch.closed = closed;
    sketch.edges = {wall(0, width), wall(90, height), wall(180, width), wall(270, height)};
    return sketch;
}

// Equal walls whose headings step by 360 / corners, such as 0, 72, 144, 216 and 288 degrees for a
// pentagon, so the last one ends where the first began.
V2Sketch polygon(int corners)
{
    V2Sketch sketch;
    sketch.closed = true;
    for (int i = 0; i < corners; ++i)
        sketch.edges.push_back(wall(360.0 * i / corners, 100));
    return sketch;
}

void expectNear(PlanePoint actual, PlanePoint expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(V2Geometry, ResolvesCornersFromTheWalls)
{
    V2Sketch empty;
    empty.originX = 30;
    empty.originY = 40;
    // With no walls the origin itself is still one vertex, which is why callers can take the last
    // corner of an empty sketch. The bounds then sit at that point with zero size.
    ASSERT_EQ(V2Geometry::resolveVertices(empty).size(), 1u);
    const PlaneBounds none = V2Geometry::bounds(empty);
    EXPECT_EQ(none.left, 30.0);
    EXPECT_EQ(none.width(), 0.0);
    EXPECT_EQ(none.height(), 0.0);
    EXPECT_EQ(V2Geometry::area(empty), 0.0);

    const std::vector<PlanePoint> closed = V2Geometry::resolveVertices(fourWalls(400, 300));
    const PlanePoint corners[] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    ASSERT_EQ(closed.size(), 4u);
    for (int i = 0; i < 4; ++i)
        expectNear(closed[i], corners[i]);
    // Left open, the end of the fourth wall is kept as a fifth vertex although it falls on the
    // first one.
    const std::vector<PlanePoint> open = V2Geometry::resolveVertices(fourWalls(400, 300, false));
    ASSERT_EQ(open.size(), 5u);
    expectNear(open[4], {0, 0});

    // The typed length places the end, not the drawn one.
    V2Sketch typed;
    typed.edges = {wall(0, 250)};
    typed.edges[0].sketchLengthCm = 240;
    expectNear(V2Geometry::resolveVertices(typed)[1], {250, 0});
    typed.closed = true; // one closed wall keeps both ends
    EXPECT_EQ(V2Geometry::resolveVertices(typed).size(), 2u);
}

TEST(V2Geometry, MeasuresAreasAndPerimeters)
{
    const V2Sketch room = fourWalls(400, 300);
    EXPECT_NEAR(V2Geometry::area(room), 120000.0, 1e-6);
    EXPECT_NEAR(V2Geometry::perimeter(room), 1400.0, 1e-9);
    EXPECT_NEAR(V2Geometry::perimeter(fourWalls(400, 300, false)), 1400.0, 1e-9);

    V2Sketch columns = fourWalls(500, 400);
    columns.columns
        = {V2Column {100, 100, 50, 40, V2ColumnShape::rect}, V2Column {300, 200, 40, 99, V2ColumnShape::circle}};
    // 500 × 400 is 200000; the rectangle takes 50 × 40 = 2000 and the circle π·20² ≈ 1256.64. A
    // circle uses its first size as the diameter, so the 99 must have no effect.
    EXPECT_NEAR(V2Geometry::ceilingAreaCm2(columns), 196743.36, 0.01);
    // A column larger than the room would push the result below zero, so the area stops at 0.
    columns.columns.push_back(V2Column {0, 0, 1000, 1000, V2ColumnShape::rect});
    EXPECT_EQ(V2Geometry::ceilingAreaCm2(columns), 0.0);

    const struct {
        double length;
        double radius;
        // The arc is half an ellipse over the wall as chord, with the radius as its rise. A rise
        // of half the chord gives a semicircle, half axes 100 and 50 give about 242.21, a nearly
        // flat arc gives back the chord, and a zero chord gives zero.
        double expected;
    } arcs[] = {{200, 100, std::numbers::pi * 100}, {200, 50, 242.21}, {200, 0.001, 200}, {0, 50, 0}};
    for (const auto& c : arcs) {
        V2Edge edge = wall(0, c.length);
        edge.radiusCm = c.radius;
        EXPECT_NEAR(V2Geometry::arcLengthCm(edge), c.expected, 0.01) << c.length << " / " << c.radius;
    }
}

TEST(V2Geometry, ArcsBulgeOutOfTheRoomWhicheverWayItWasDrawn)
{
    // A 400 × 300 room whose first wall (400 cm) is an arc of rise 50, drawn
    // clockwise on the screen and then counter-clockwise.
    for (const bool clockwise : {true, false}) {
        V2Sketch room = fourWalls(400, 300);
        // Starting with the wall that heads left keeps the arc on the top edge, so the same box
        // limits hold for both drawing directions.
        if (!clockwise)
            room.edges = {wall(180, 400), wall(90, 300), wall(0, 400), wall(270, 300)};
        room.edges[0].radiusCm = 50;
        const PlanePath path = V2Geometry::buildContourPathCm(room);
        const PlaneBounds box = path.bounds();
        EXPECT_NEAR(box.top, -50.0, 1e-6) << clockwise;
        EXPECT_NEAR(box.bottom, 300.0, 1e-6) << clockwise;
        // Outward: the area grows by the half ellipse (π·200·50/2 ≈ 15708), less sampling.
        EXPECT_NEAR(V2Geometry::area(room), 120000.0 + std::numbers::pi * 200 * 50 / 2, 80.0) << clockwise;
        // `inside` turns the bulge into the room, so the same half ellipse is subtracted, leaving
        // about 104292.
        room.edges[0].inside = true;
        EXPECT_NEAR(V2Geometry::area(room), 120000.0 - std::numbers::pi * 200 * 50 / 2, 80.0) << clockwise;
    }
    const PlanePoint square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(V2Geometry::_outsideSign({std::begin(square), std::end(square)}), -1);
    // Two points enclose no area and so have no winding; the sign falls back to the clockwise one.
    EXPECT_EQ(V2Geometry::_outsideSign({square[0], square[1]}), -1);
}

TEST(V2Geometry, SnapsToThePreferredAngles)
{
    const struct {
        double direction;
        // An angle snaps when it is at most 6 degrees from a multiple of 45, measured around the
        // circle: 354 reaches 0, 353.9 does not. Turns are removed first, so 764 becomes 44 and
        // then 45, and -90 becomes 270.
        V2SnapInfo expected;
    } cases[] = {
        {-2, {0, true}},
        {354, {0, true}},
        {353.9, {353.9, false}},
        {96, {90, true}},
        {96.1, {96.1, false}},
        {764, {45, true}},
        {-90, {270, true}},
        {137.5, {135, true}},
        {-720, {0, true}},
    };
    for (const auto& c : cases) {
        const V2SnapInfo snap = V2Geometry::snap(c.direction);
        EXPECT_NEAR(snap.angle, c.expected.angle, 1e-9) << c.direction;
        EXPECT_EQ(snap.snapped, c.expected.snapped) << c.direction;
    }
}

TEST(V2Geometry, ListsTheCornersADiagonalMayJoin)
{
    V2Sketch chain = fourWalls(400, 300, false);
    chain.edges.pop_back(); // 4 corners, open
    const struct {
        const char* label;
        V2Sketch sketch;
        int from;
        // A corner cannot join itself or its neighbours. In a closed outline the first and last
        // corners are neighbours, so corner 4 of the pentagon loses 0 and 3; in an open chain no
        // wall links them, so 0 may join 3.
        std::vector<int> expected;
    } cases[] = {
        {"square", fourWalls(100, 100), 0, {2}},
        {"pentagon", polygon(5), 0, {2, 3}},
        {"pentagon from the last corner", polygon(5), 4, {1, 2}},
        {"open chain from its start", chain, 0, {2, 3}},
        {"open chain from corner 1", chain, 1, {3}},
        {"triangle", polygon(3), 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V2Geometry::diagonalTargets(c.sketch, c.from), c.expected) << c.label;

    const V2Sketch room = fourWalls(400, 300);
    EXPECT_NEAR(V2Geometry::currentDiagonalLengthCm(room, 0, 2), 500.0, 1e-9);
    // The room's corners are 0 to 3, so an index on either side of that range yields 0 instead of
    // a length.
    EXPECT_EQ(V2Geometry::currentDiagonalLengthCm(room, -1, 2), 0.0);
    EXPECT_EQ(V2Geometry::currentDiagonalLengthCm(room, 0, 4), 0.0);
}

} // namespace
