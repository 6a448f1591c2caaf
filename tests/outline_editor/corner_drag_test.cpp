// Dragging a corner of the selected wall.

#include "outline_editor_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Wall 1 selected with its end corner (400, 0): W is wall 1 (far end (0, 0)),
// V is wall 2 (far end (400, 300)). Zoom 1 and no pan: canvas = world.
struct CornerDrag : Editor {
    explicit CornerDrag(Json walls = Json::array())
        : Editor(Json {{"points", kRectangle}, {"walls", walls}})
    {
        worker.setActiveWall(1);
        worker.activePoint = 2;
    }
    PlanePoint dragTo(PlanePoint p)
    {
        worker.dragUpdate(p);
        return corner(1);
    }
};

double degrees(double radians)
{
    return radians * 180 / M_PI;
}

TEST(CornerDrag, PositionLocksForbidTheDrag)
{
    for (const qint64 wall : {1, 2}) {
        CornerDrag drag(Json {lockedWall(wall, false, true)});
        EXPECT_EQ(drag.dragTo({450, 50}), (PlanePoint {400, 0})) << wall;
    }
}

TEST(CornerDrag, LengthLocksKeepLengths)
{
    CornerDrag own(Json {lockedWall(1, true, false)});
    for (const PlanePoint p : {PlanePoint {500, 100}, PlanePoint {300, -250}, PlanePoint {50, 50}})
        EXPECT_NEAR(Line::distance(own.dragTo(p), {0, 0}), 400.0, 1e-9);

    CornerDrag other(Json {lockedWall(2, true, false)});
    EXPECT_NEAR(Line::distance(other.dragTo({500, 100}), {400, 300}), 300.0, 1e-9);

    // Both locked: the corner flips to its mirror across the line (0,0)–(400,300) and back.
    CornerDrag both(Json {lockedWall(1, true, false), lockedWall(2, true, false)});
    const PlanePoint mirrored = both.dragTo({120, 380});
    EXPECT_NEAR(mirrored.x, 112.0, 1e-9);
    EXPECT_NEAR(mirrored.y, 384.0, 1e-9);
    const PlanePoint back = both.dragTo({390, 10});
    EXPECT_NEAR(back.x, 400.0, 1e-9);
    EXPECT_NEAR(back.y, 0.0, 1e-9);
}

TEST(CornerDrag, FreeCornerSnapsAndSeeksAngles)
{
    // 100 to the side of the far end and 3 above it: the wall becomes level,
    // and the search then lands where the other wall meets it at 45°.
    CornerDrag drag;
    const PlanePoint landed = drag.dragTo({100, -3});
    EXPECT_EQ(landed.y, 0.0);
    EXPECT_NEAR(landed.x, 99.9, 1e-9); // the first candidate from the left within 0.01°
    EXPECT_NEAR(degrees(std::atan2(300.0, 400.0 - landed.x)), 45.0, 0.01);
    EXPECT_EQ(drag.stored()["points"][1].dump().find('.') != std::string::npos, true);

    // Near-vertical to the other far end: x snaps to it; no angle within reach.
    const PlanePoint snapped = drag.dragTo({401, 150});
    EXPECT_EQ(snapped.x, 400.0);

    // A position on another corner is refused.
    CornerDrag onto;
    EXPECT_EQ(onto.dragTo({0, 300}), (PlanePoint {400, 0}));
}

TEST(CornerDrag, DragEndAddsOneSnapshot)
{
    CornerDrag drag;
    const size_t snapshots = drag.worker.history.size();
    drag.worker.dragStart({420, 10});
    drag.worker.dragUpdate({430, 20});
    drag.worker.dragUpdate({440, 30});
    EXPECT_EQ(drag.worker.history.size(), snapshots);
    drag.worker.dragEnd();
    EXPECT_EQ(drag.worker.history.size(), snapshots + 1);
    EXPECT_EQ(drag.corner(1), (PlanePoint {440, 30}));
}

} // namespace
