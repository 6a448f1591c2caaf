// The sketch editor's drawing core: gestures with hand-fired hold timers, snaps,
// closing, merges, corner and column drags, the view, picking, undo and the save checks.
#include "sketch_shapes.h"

#include "core/sketch/v2_geometry.h"
#include "core/sketch/v2_sketch_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A timer that fires only when the test says so.
class FakeTimer : public V2HoldTimer {
public:
    // Keeps the period for the test to inspect and holds the callback without running it. A second
    // start replaces the callback that was waiting.
    void start(std::chrono::milliseconds period, std::function<void()> fire) override
    {
        started = period;
        m_fire = std::move(fire);
    }
    void cancel() override { m_fire = nullptr; }
    // Active means that a callback is held, so both cancelling and firing end it.
    bool isActive() const override { return static_cast<bool>(m_fire); }
    // The callback is taken out and the member cleared before the call, so the timer already reads
    // as inactive while the callback runs, and a callback that starts the timer again keeps its
    // new entry. The explicit reset matters because a moved-from std::function has an unspecified
    // value. Firing a cancelled timer does nothing.
    void fire()
    {
        auto f = std::move(m_fire);
        m_fire = nullptr;
        if (f)
            f();
    }
    std::chrono::milliseconds started {0};

private:
    std::function<void()> m_fire;
};

// An editor over an 800 × 600 canvas at zoom 1 with the origin at (100, 300) on screen,
// so that one pixel is one centimetre.
struct Rig {
    // Builds the editor with a factory for fake timers, then fixes the view and counts hook calls.
    // The lambdas capture `this`, so a Rig has to stay where it was built and must not be copied
    // or moved.
    Rig()
        : editor([this] {
            auto timer = std::make_unique<FakeTimer>();
            // The raw pointer is noted before ownership passes to the editor; it is valid for as
            // long as the editor keeps that timer.
            timers.push_back(timer.get());
            return timer;
        })
    {
        editor.canvasSize = {800, 600};
        // Marks the view as already fitted, so the pan and zoom set here are the ones the tests
        // reckon with.
        editor.viewportReady = true;
        editor.pan = {100, 300};
        editor.zoom = 1.0;
        editor.hooks.snap = [this] { ++snaps; };
        editor.hooks.contourClosed = [this] {
            ++closes;
            // The mode changes inside the hook, so a drag that closes the outline ends in sizing,
            // which the closing test checks.
            editor.switchMode(V2EditorMode::sizing);
        };
        editor.hooks.diagonalUnavailable = [this] { ++unavailable; };
    }
    // The timers are told apart only by the order in which the editor asks for them: draft first,
    // vertex second. Swapping the requests in the editor would make the tests fire the wrong hold.
    FakeTimer& draftTimer() { return *timers[0]; }
    FakeTimer& vertexTimer() { return *timers[1]; }
    // At this view (400, 300) cm lands on pixel (500, 600), the pan plus the distance.
    PlanePoint screen(double xCm, double yCm) const { return editor.toScreen({xCm, yCm}); }

    // A one-finger drag from the last corner along `angle` by `cm`, started by movement.
    void drag(double angleDeg, double cm)
    {
        const PlanePoint last = V2Geometry::resolveVertices(editor.sketch).back();
        const double a = angleDeg * std::numbers::pi / 180.0;
        // Positive y points down, so 90 degrees drags towards the bottom of the screen.
        const PlanePoint end = last + PlanePoint {std::cos(a), std::sin(a)} * cm;
        dragTo(end);
    }
    // A complete gesture: press on the last corner, fire the hold by hand so that drafting starts,
    // move once to the target and lift. An empty sketch still has its origin as last corner, so
    // the first wall can be drawn this way too.
    void dragTo(PlanePoint endCm)
    {
        const PlanePoint last = V2Geometry::resolveVertices(editor.sketch).back();
        editor.onScaleStart(editor.toScreen(last), 1);
        draftTimer().fire();
        editor.onScaleUpdate(editor.toScreen(endCm), 1.0, 1);
        editor.onScaleEnd();
    }

    // Declared before `editor` because members are built in declaration order and the factory
    // given to the editor writes into this list.
    std::vector<FakeTimer*> timers;
    V2SketchEditor editor;
    int snaps = 0;
    int closes = 0;
    int unavailable = 0;
};

using SketchShapes::rectangle;
using SketchShapes::wall;

} // namespace

TEST(SketchGestures, OneFingerGestureTable)
{
    struct Case {
        const char* name;
        // Steps after the press at the origin's screen point; moves are pixels from it.
        bool fireHold;
        std::vector<PlanePoint> moves;
        bool secondFinger;
        size_t walls;
    };
    // The limit for movement is exclusive: 16 px leaves the press waiting, 16.1 px starts the
    // draft without the hold. A hold without movement starts a draft too, but its zero length
    // leaves no wall.
    const std::vector<Case> cases {
        {"lifted before the hold, no movement", false, {}, false, 0},
        {"lifted before the hold, 16 px", false, {{16, 0}}, false, 0},
        {"moved 16.1 px starts a draft", false, {{16.1, 0}, {200, 0}}, false, 1},
        {"held 140 ms, then moved", true, {{200, 0}}, false, 1},
        {"held 140 ms on the last corner", true, {}, false, 0},
        {"second finger drops the draft", true, {{200, 0}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const PlanePoint press = rig.screen(0, 0);
        rig.editor.onScaleStart(press, 1);
        EXPECT_TRUE(rig.editor.draftPending);
        EXPECT_EQ(rig.draftTimer().started, std::chrono::milliseconds(140));
        if (c.fireHold) {
            rig.draftTimer().fire();
            EXPECT_TRUE(rig.editor.drafting);
        }
        for (PlanePoint move : c.moves)
            rig.editor.onScaleUpdate(press + move, 1.0, 1);
        if (c.secondFinger) {
            // A pointer count of 2 turns the gesture into a view gesture. The draft is discarded
            // at that moment, so lifting the fingers afterwards adds no wall.
            rig.editor.onScaleUpdate(press + PlanePoint {50, 50}, 1.2, 2);
            EXPECT_FALSE(rig.editor.drafting);
            EXPECT_TRUE(rig.editor.viewportGesture);
            EXPECT_FALSE(rig.editor.lensShown());
        }
        rig.editor.onScaleEnd();
        EXPECT_EQ(rig.editor.sketch.edges.size(), c.walls);
        // A hold left running after the lift could start a draft with no finger on the canvas.
        EXPECT_FALSE(rig.draftTimer().isActive());
    }
}

// The first wall starts where the press was, not at the canvas centre; later walls
// start at the last corner wherever the press.
TEST(SketchGestures, TheFirstWallStartsAtThePress)
{
    Rig rig;
    // Far from the default origin at (0, 0), so a first wall that ignored the press would show up
    // in the origin checks.
    const PlanePoint press = rig.screen(250, -120);
    rig.editor.onScaleStart(press, 1);
    rig.draftTimer().fire();
    rig.editor.onScaleUpdate(press + PlanePoint {200, 0}, 1.0, 1);
    rig.editor.onScaleEnd();
    ASSERT_EQ(rig.editor.sketch.edges.size(), 1u);
    EXPECT_NEAR(rig.editor.sketch.originX, 250, 1e-9);
    EXPECT_NEAR(rig.editor.sketch.originY, -120, 1e-9);
    EXPECT_NEAR(rig.editor.sketch.edges[0].sketchLengthCm, 200, 1e-9);

    // Pressed far from the last corner, which is at (450, -120). The wall runs from that corner to
    // (450, 100) and so heads 90 degrees; measured from the press it would head about 12.5.
    rig.editor.onScaleStart(rig.screen(0, 0), 1);
    rig.draftTimer().fire();
    rig.editor.onScaleUpdate(rig.screen(450, 100), 1.0, 1);
    rig.editor.onScaleEnd();
    ASSERT_EQ(rig.editor.sketch.edges.size(), 2u);
    EXPECT_NEAR(rig.editor.sketch.originX, 250, 1e-9);
    EXPECT_NEAR(rig.editor.sketch.edges[1].angleDeg, 90, 1e-9);
}

TEST(SketchGestures, MinimumWallAndAngleSnap)
{
    struct Case {
        double angle;
        double cm;
        size_t walls;
        double storedAngle;
    };
    // A wall of exactly 5 cm is kept and 4.9 cm is dropped. 86 degrees is 4 away from 90 and
    // snaps, while 83.9 is 6.1 away and keeps its heading.
    for (const Case& c : std::vector<Case> {{0, 4.9, 0, 0}, {0, 5, 1, 0}, {86, 200, 1, 90}, {83.9, 200, 1, 83.9}}) {
        SCOPED_TRACE(testing::Message() << c.angle << "° " << c.cm << " cm");
        Rig rig;
        rig.drag(c.angle, c.cm);
        ASSERT_EQ(rig.editor.sketch.edges.size(), c.walls);
        if (c.walls) {
            const V2Edge& edge = rig.editor.sketch.edges[0];
            EXPECT_NEAR(edge.angleDeg, c.storedAngle, 1e-9);
            // Snapping turns the wall but keeps the dragged distance: at 86 degrees the stored
            // length is 200, not its projection on the vertical, about 199.5.
            EXPECT_NEAR(edge.sketchLengthCm, c.cm, 1e-9);
            EXPECT_NEAR(*edge.lengthCm, c.cm, 1e-9);
        }
    }
}

TEST(SketchGestures, SnapShowsGuideAndSignalsOnce)
{
    Rig rig;
    const PlanePoint press = rig.screen(0, 0);
    rig.editor.onScaleStart(press, 1);
    rig.draftTimer().fire();
    // 0.02 radians is about 1.1 degrees, and the next move is about 0.4 degrees off. Both snap to
    // 0, so the signal is due once on entering the snap and not again while it holds.
    rig.editor.onScaleUpdate(rig.screen(100 * std::cos(0.02), 100 * std::sin(0.02)), 1.0, 1);
    rig.editor.onScaleUpdate(rig.screen(150, 1), 1.0, 1);
    EXPECT_EQ(rig.editor.snapAngle, 0.0);
    EXPECT_EQ(rig.snaps, 1);
    EXPECT_TRUE(rig.editor.lensShown());
    ASSERT_EQ(rig.editor.dragLensValues().size(), 1u);
    // The lens reports the distance to the finger, about 150.003 cm, even though the heading is
    // snapped.
    EXPECT_NEAR(rig.editor.dragLensValues()[0].lengthCm, std::hypot(150, 1), 1e-9);
    rig.editor.onScaleUpdate(rig.screen(100, 30), 1.0, 1); // 16.7°: not snapped
    EXPECT_FALSE(rig.editor.snapAngle);
}

TEST(SketchGestures, CloseSnapWithinTwentyCentimetres)
{
    for (const double miss : {19.9, 20.1}) {
        SCOPED_TRACE(miss);
        Rig rig;
        rig.drag(0, 400);
        rig.drag(90, 300);
        // Equal steps in x and y of miss / √2 put the finger exactly `miss` cm from the first
        // corner, for example 14.07 each way for 19.9.
        rig.dragTo({miss / std::sqrt(2.0), miss / std::sqrt(2.0)});
        if (miss < 20) {
            EXPECT_TRUE(rig.editor.sketch.closed);
            EXPECT_EQ(rig.closes, 1);
            EXPECT_EQ(rig.editor.activeWall, 0);
            EXPECT_EQ(rig.editor.mode, V2EditorMode::sizing);
            ASSERT_EQ(rig.editor.sketch.edges.size(), 3u);
            // The closing wall runs from (400, 300) to the exact first corner, so it measures 500
            // and not the distance to the finger, which is about 480.
            EXPECT_NEAR(rig.editor.sketch.edges[2].sketchLengthCm, 500, 1e-9);
            // The closing wall keeps atan2's angle, outside 0 … 360.
            EXPECT_NEAR(rig.editor.sketch.edges[2].angleDeg, std::atan2(-300, -400) * 180 / std::numbers::pi, 1e-9);
        } else {
            EXPECT_FALSE(rig.editor.sketch.closed);
            EXPECT_EQ(rig.editor.sketch.edges.size(), 3u);
        }
    }
    Rig one; // with one wall the closing snap never engages
    one.drag(0, 400);
    one.dragTo({5, 5});
    EXPECT_FALSE(one.editor.sketch.closed);
}

TEST(SketchGestures, ViewGesturesAndWheel)
{
    Rig rig;
    rig.editor.mode = V2EditorMode::sizing;
    rig.editor.onScaleStart({400, 300}, 2);
    rig.editor.onScaleUpdate({400, 300}, 100.0, 2);
    // The zoom is held between 0.05 and 20; the two extreme scales run into the upper and then the
    // lower limit.
    EXPECT_EQ(rig.editor.zoom, 20.0);
    rig.editor.onScaleUpdate({400, 300}, 0.001, 2);
    EXPECT_EQ(rig.editor.zoom, 0.05);
    rig.editor.onScaleEnd();
    // One finger pans outside sketching.
    rig.editor.zoom = 1;
    rig.editor.pan = {100, 300};
    rig.editor.onScaleStart({10, 10}, 1);
    rig.editor.onScaleUpdate({40, 50}, 1.0, 1);
    // The finger moved by (30, 40) px and the pan moves by the same amount.
    EXPECT_EQ(rig.editor.pan, (PlanePoint {130, 340}));
    rig.editor.onScaleEnd();
    // The wheel keeps the sketch point under the cursor.
    const PlanePoint cursor {250, 120};
    const PlanePoint before = rig.editor.toWorld(cursor);
    // Scaling alone would shift the picture, so the pan must change with it. Point (150, -180) cm
    // lies under the cursor; at zoom 1.1 it stays there with the pan at (85, 318).
    rig.editor.zoomAbout(cursor, 1.1);
    EXPECT_NEAR(rig.editor.zoom, 1.1, 1e-12);
    EXPECT_NEAR(rig.editor.toWorld(cursor).x, before.x, 1e-9);
    EXPECT_NEAR(rig.editor.toWorld(cursor).y, before.y, 1e-9);
}

TEST(SketchMerges, StraightRunsBecomeOneWall)
{
    Rig straight;
    straight.drag(0, 200);
    straight.drag(0, 100);
    ASSERT_EQ(straight.editor.sketch.edges.size(), 1u);
    EXPECT_NEAR(*straight.editor.sketch.edges[0].lengthCm, 300, 1e-9);

    struct Case {
        double a;
        double b;
        size_t walls;
    };
    // Headings up to 1 degree apart merge and 2 degrees do not. The difference is taken around the
    // circle: 359.5 and 0.3 are 0.8 apart, where plain subtraction would give 359.2.
    for (const Case& c : std::vector<Case> {{10, 10.8, 1}, {10, 12, 2}, {10, 9, 1}, {359.5, 0.3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.a << " then " << c.b);
        Rig rig;
        rig.editor.sketch.edges = {wall(c.a, 100)};
        rig.editor.sketch.edges.push_back(wall(c.b, 50));
        rig.editor.mergeCollinearEdges();
        ASSERT_EQ(rig.editor.sketch.edges.size(), c.walls);
        if (c.walls == 1) {
            // The merged wall keeps the first wall's heading unchanged, with no averaging.
            EXPECT_EQ(rig.editor.sketch.edges[0].angleDeg, c.a);
        }
    }

    Rig arc; // arcs never merge
    arc.editor.sketch.edges = {wall(0, 100), wall(0, 100)};
    arc.editor.sketch.edges[1].radiusCm = 20;
    arc.editor.mergeCollinearEdges();
    EXPECT_EQ(arc.editor.sketch.edges.size(), 2u);
}

TEST(SketchMerges, InnerMergeRemapsDiagonalsProtrusionsAndActiveWall)
{
    Rig rig;
    V2Sketch& s = rig.editor.sketch;
    s.closed = true;
    s.edges = {wall(0, 200), wall(0, 200), wall(90, 300), wall(180, 400), wall(270, 300)};
    // Walls 0 and 1 join, so corner 1 vanishes and higher corners move down by one. Diagonal 0–3
    // becomes 0–2 and keeps its length, 1–3 loses an end and is dropped, and 2–4 becomes 1–3.
    s.diagonals = {{0, 3, 500.0}, {1, 3, std::nullopt}, {2, 4, std::nullopt}};
    s.protrusions = {V2Protrusion {1, 10, 50, 30, 10, true}, V2Protrusion {3, 5, 50, 30, 10, true}};
    rig.editor.activeWall = 3;
    rig.editor.diagonalFrom = 2;
    rig.editor.mergeCollinearEdges();
    ASSERT_EQ(s.edges.size(), 4u);
    EXPECT_NEAR(*s.edges[0].lengthCm, 400, 1e-9);
    EXPECT_EQ(s.diagonals, (std::vector<V2Diagonal> {{0, 2, 500.0}, {1, 3, std::nullopt}}));
    EXPECT_EQ(s.protrusions[0].wallIndex, 0);
    // Offsets count from the start of the wall. The old wall 1 began 200 cm into the merged one,
    // so its protrusion moves from 10 to 210.
    EXPECT_EQ(s.protrusions[0].offsetCm, 210);
    EXPECT_EQ(s.protrusions[1].wallIndex, 2);
    // The active wall and the diagonal's starting corner are indices as well, and without the same
    // shift they would point at a neighbour.
    EXPECT_EQ(rig.editor.activeWall, 2);
    EXPECT_EQ(rig.editor.diagonalFrom, 1);
}

TEST(SketchMerges, ClosingIntoTheFirstWallMovesTheOrigin)
{
    Rig rig;
    V2Sketch& s = rig.editor.sketch;
    // Drawn from (100, 0); the last wall runs from (0, 0) to (100, 0), straight into the first.
    s.originX = 100;
    s.edges = {wall(0, 300), wall(90, 300), wall(180, 400), wall(270, 300), wall(0, 100)};
    s.diagonals = {{1, 3, 500.0}, {0, 2, std::nullopt}, {2, 4, std::nullopt}};
    s.protrusions = {V2Protrusion {0, 10, 50, 30, 10, true}, V2Protrusion {4, 20, 50, 30, 10, true}};
    rig.editor.closeContour();
    ASSERT_EQ(s.edges.size(), 4u);
    EXPECT_TRUE(s.closed);
    // The last wall is absorbed into wall 0, which now begins 100 cm earlier, so the origin has to
    // move back with it. Lengthening wall 0 from the old origin would shift the whole room.
    EXPECT_NEAR(s.originX, 0, 1e-9);
    EXPECT_NEAR(s.originY, 0, 1e-9);
    EXPECT_NEAR(*s.edges[0].lengthCm, 400, 1e-9);
    EXPECT_NEAR(s.edges[0].sketchLengthCm, 400, 1e-9);
    // Diagonals at the old corner 0 go; the old last corner (4) is the new corner 0.
    EXPECT_EQ(s.diagonals, (std::vector<V2Diagonal> {{1, 3, 500.0}, {2, 0, std::nullopt}}));
    EXPECT_EQ(s.protrusions[0].wallIndex, 0);
    // Wall 0 gained 100 cm at its front, so its own protrusion goes from 10 to 110. The one from
    // the last wall keeps offset 20, since that wall's start is the new start.
    EXPECT_EQ(s.protrusions[0].offsetCm, 110);
    EXPECT_EQ(s.protrusions[1].wallIndex, 0);
    EXPECT_EQ(s.protrusions[1].offsetCm, 20);
    EXPECT_NEAR(V2Geometry::area(s), 120000, 1e-6);
}

TEST(SketchMerges, ClosedTriangleNeverMerges)
{
    Rig rig;
    // The first two walls are in line and would otherwise merge, but that would leave a closed
    // outline of two walls, too few to enclose anything.
    rig.editor.sketch.edges = {wall(0, 300), wall(0, 300), wall(180, 600)};
    rig.editor.sketch.closed = true;
    rig.editor.mergeCollinearEdges();
    EXPECT_EQ(rig.editor.sketch.edges.size(), 3u);
}

TEST(SketchDrags, MoveVertexRewritesTheWallsAtIt)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    // Clearing one typed length lets the same move show both rules: a wall without a typed length
    // stays without one, and a typed length is updated to match the drawing.
    rig.editor.sketch.edges[1].lengthCm.reset();
    rig.editor.moveVertexTo(2, {500, 300});
    const V2Sketch& s = rig.editor.sketch;
    // Corner 2 goes from (400, 300) to (500, 300). Wall 1 then runs from (400, 0) to it, about
    // 316.2 cm, and wall 2 from it to (0, 300), which is 500 cm. Wall 0 does not touch the corner
    // and keeps its 400.
    EXPECT_NEAR(s.edges[1].angleDeg, V2SketchEditor::angleDegBetween({400, 0}, {500, 300}), 1e-9);
    EXPECT_NEAR(s.edges[1].sketchLengthCm, std::hypot(100, 300), 1e-9);
    EXPECT_FALSE(s.edges[1].lengthCm); // unconfirmed stays unconfirmed
    EXPECT_NEAR(*s.edges[2].lengthCm, 500, 1e-9); // confirmed follows
    EXPECT_NEAR(s.edges[2].angleDeg, 180, 1e-9);
    EXPECT_NEAR(*s.edges[0].lengthCm, 400, 1e-9);
    rig.editor.moveVertexTo(0, {-50, 0});
    // Corner 0 is the stored origin, so moving it writes the origin, and the closing wall is
    // rewritten as the one arriving there.
    EXPECT_EQ(rig.editor.sketch.originX, -50);
    EXPECT_NEAR(rig.editor.sketch.edges[3].sketchLengthCm, std::hypot(50, 300), 1e-9);
    const V2Sketch before = rig.editor.sketch;
    // The corners are 0 to 3; index 4 is ignored and nothing changes.
    rig.editor.moveVertexTo(4, {0, 0});
    EXPECT_EQ(rig.editor.sketch, before);
}

TEST(SketchDrags, DiagonalCornerHoldAndLens)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    rig.editor.mode = V2EditorMode::diagonal;
    rig.editor.diagonalFrom = 2;
    // An old selection is planted here, because starting a corner drag has to clear it.
    rig.editor.selection = V2Selection {V2SelectableType::wall, 1};
    const PlanePoint corner = rig.screen(400, 300);
    rig.editor.onScaleStart(corner, 1);
    EXPECT_TRUE(rig.editor.vertexHoldPending);
    // A finger trembles while it holds: 3 px of movement must leave the hold waiting, or the fire
    // below would start no drag.
    rig.editor.onScaleUpdate(corner + PlanePoint {3, 0}, 1.0, 1);
    rig.vertexTimer().fire();
    EXPECT_TRUE(rig.editor.vertexDrag);
    EXPECT_FALSE(rig.editor.selection);
    rig.editor.onScaleUpdate(rig.screen(450, 300), 1.0, 1);
    EXPECT_NEAR(*rig.editor.sketch.edges[1].lengthCm, std::hypot(50, 300), 1e-9);
    const auto values = rig.editor.dragLensValues();
    // A dragged corner changes two walls, and the lens lists them in wall order: the one arriving,
    // about 304.1 cm, and then the one leaving, 450 cm.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0].lengthCm, std::hypot(50, 300), 1e-9);
    EXPECT_NEAR(values[1].lengthCm, 450, 1e-9);
    EXPECT_NEAR(values[1].angleDeg, 180, 1e-9);
    EXPECT_FALSE(rig.editor.lensOnRight()); // 550 px of 800: right half
    rig.editor.onScaleUpdate({100, 300}, 1.0, 1);
    // The lens takes the half opposite the finger, so a finger at 100 px sends it to the right.
    EXPECT_TRUE(rig.editor.lensOnRight());
    rig.editor.onScaleEnd();
    EXPECT_EQ(rig.editor.diagonalFrom, 2);
    EXPECT_FALSE(rig.editor.lensShown());
}

TEST(SketchDrags, SelectedColumnFollowsTheFinger)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    rig.editor.mode = V2EditorMode::sizing;
    rig.editor.sketch.columns = {V2Column {200, 150, 40, 40, V2ColumnShape::rect}};
    rig.editor.selection = V2Selection {V2SelectableType::column, 0};
    // The press is 10 cm to the right of the column's position, and that grip offset is kept: with
    // the finger at 260 the column is at 250. Without it the column would jump to the finger.
    rig.editor.onScaleStart(rig.screen(210, 150), 1);
    EXPECT_TRUE(rig.editor.columnDrag);
    rig.editor.onScaleUpdate(rig.screen(260, 100), 1.0, 1);
    EXPECT_EQ(rig.editor.sketch.columns[0].xCm, 250);
    EXPECT_EQ(rig.editor.sketch.columns[0].yCm, 100);
}

TEST(SketchView, FitAndResize)
{
    struct Case {
        const char* name;
        V2Sketch sketch;
        double zoom;
        PlanePoint pan;
        V2SketchEditor::CoveredEdges covered = {};
    };
    V2Sketch single;
    single.edges = {wall(0, 10)};
    // The fit leaves 40 px on each side and takes the tighter direction. For 10 × 8 m that is
    // min(720 / 1000, 520 / 800) = 0.65; with 740 × 540 px free it is 460 / 800 = 0.575. A tiny
    // sketch is capped at zoom 8, and an empty one gets 0.7. Covered edges start with the top,
    // then the right.
    const std::vector<Case> cases {
        {"empty", V2Sketch {}, 0.7, {400, 300}},
        {"one 10 cm wall", single, 8.0, {400 - 5 * 8.0, 300}},
        {"10 × 8 m", rectangle(1000, 800), 0.65, {400 - 500 * 0.65, 300 - 400 * 0.65}},
        // 740 × 540 px stay free, centred on (370, 330).
        {"10 × 8 m under a header and beside a menu", rectangle(1000, 800), 0.575,
            {370 - 500 * 0.575, 330 - 400 * 0.575}, {60, 60, 0, 0}},
        {"empty under a header", V2Sketch {}, 0.7, {400, 330}, {60, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Clearing the flag makes the next layout fit the sketch. The later layout at 1000 px
        // finds it set, so it keeps the zoom and moves the pan by half the added width, 100 px, to
        // hold the centre.
        rig.editor.viewportReady = false;
        rig.editor.sketch = c.sketch;
        rig.editor.coveredEdges = c.covered;
        rig.editor.layout(800, 600);
        EXPECT_TRUE(rig.editor.viewportReady);
        EXPECT_NEAR(rig.editor.zoom, c.zoom, 1e-12);
        EXPECT_NEAR(rig.editor.pan.x, c.pan.x, 1e-9);
        EXPECT_NEAR(rig.editor.pan.y, c.pan.y, 1e-9);
        rig.editor.layout(1000, 600);
        EXPECT_NEAR(rig.editor.zoom, c.zoom, 1e-12);
        EXPECT_NEAR(rig.editor.pan.x, c.pan.x + 100, 1e-9);
    }
    Rig unsized;
    // A canvas without size offers nothing to fit into, so the zoom stays as it was.
    unsized.editor.canvasSize = {0, 0};
    unsized.editor.recalculateViewport();
    EXPECT_EQ(unsized.editor.zoom, 1.0);
}

TEST(SketchPicking, Thresholds)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    const PlanePoint a = rig.screen(0, 0);
    // The reach is exclusive, under 24 px for a corner and under 22 px for a wall.
    EXPECT_EQ(rig.editor.hitTestVertex(a + PlanePoint {-23.9, 0}), 0);
    EXPECT_FALSE(rig.editor.hitTestVertex(a + PlanePoint {-24, 0}));
    EXPECT_EQ(rig.editor.hitTestEdge(rig.screen(200, -21.9)), 0);
    EXPECT_FALSE(rig.editor.hitTestEdge(rig.screen(200, -22)));
    EXPECT_EQ(rig.editor.hitTestEdge(rig.screen(-10, 150)), 3); // the closing wall

    rig.editor.zoom = 0.5;
    rig.editor.sketch.columns = {V2Column {100, 100, 20, 20, V2ColumnShape::circle}};
    // At zoom 0.5 this column is drawn with a radius of 5 px, but its target is widened to 18 px,
    // a limit in pixels that does not shrink with the zoom. Exactly 18 still counts.
    EXPECT_EQ(rig.editor.hitTestColumn(rig.screen(100, 100) + PlanePoint {18, 0}), 0);
    EXPECT_FALSE(rig.editor.hitTestColumn(rig.screen(100, 100) + PlanePoint {18.1, 0}));
    rig.editor.zoom = 1;
    rig.editor.sketch.columns = {V2Column {100, 100, 10, 10, V2ColumnShape::rect}};
    const PlanePoint c = rig.screen(100, 100);
    // A small rectangle gets a box reaching 18 px each way. Its left and top borders belong to it
    // and its right and bottom ones do not, unlike the circle's rim.
    EXPECT_EQ(rig.editor.hitTestColumn(c + PlanePoint {-18, -18}), 0);
    EXPECT_FALSE(rig.editor.hitTestColumn(c + PlanePoint {18, 0}));
    EXPECT_FALSE(rig.editor.hitTestColumn(c + PlanePoint {0, 18}));
    rig.editor.sketch.columns.push_back(V2Column {105, 100, 10, 10, V2ColumnShape::rect});
    EXPECT_EQ(rig.editor.hitTestColumn(c), 1); // the later one is on top

    rig.editor.sketch.protrusions = {V2Protrusion {0, 100, 50, 30, 10, true}};
    // Outward on the top wall of a clockwise rectangle: above it (−y).
    EXPECT_EQ(rig.editor.hitTestProtrusion(rig.screen(125, -15)), 0);
    // The protrusion starts 100 cm along the wall and reaches 30 cm out, so this is its outer
    // corner, and a point on the outline is a hit.
    EXPECT_EQ(rig.editor.hitTestProtrusion(rig.screen(100, -30)), 0); // on the outline
    EXPECT_FALSE(rig.editor.hitTestProtrusion(rig.screen(125, 15)));
    // A protrusion whose wall does not exist is passed over, not used to index the walls.
    rig.editor.sketch.protrusions[0].wallIndex = 7;
    EXPECT_FALSE(rig.editor.hitTestProtrusion(rig.screen(125, -15)));
}

TEST(SketchPicking, TapsSelectOutsideSketching)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    rig.editor.onTapUp(rig.screen(200, 0));
    EXPECT_FALSE(rig.editor.selection); // sketching: taps do nothing
    rig.editor.mode = V2EditorMode::sizing;
    rig.editor.activeWall = 0;
    rig.editor.onTapUp(rig.screen(400, 150));
    EXPECT_EQ(rig.editor.selection, (V2Selection {V2SelectableType::wall, 1}));
    EXPECT_EQ(rig.editor.activeWall, 1);
    rig.editor.onTapUp(rig.screen(200, 150));
    EXPECT_FALSE(rig.editor.selection);
    // Tapping empty floor clears the selection but leaves the active wall, so the wall being sized
    // is not lost.
    EXPECT_EQ(rig.editor.activeWall, 1);
    // This point is corner 2 and also lies on walls 1 and 2; the corner takes precedence and opens
    // the diagonal mode from itself.
    rig.editor.onTapUp(rig.screen(400, 300));
    EXPECT_EQ(rig.editor.mode, V2EditorMode::diagonal);
    EXPECT_EQ(rig.editor.diagonalFrom, 2);
    // Corner 2 of a rectangle has one target, corner 0, so an index beyond the list must still
    // resolve to it.
    rig.editor.diagonalTargetIndex = 5;
    ASSERT_TRUE(rig.editor.currentDiagonalPreview());
    EXPECT_EQ(rig.editor.currentDiagonalPreview()->toIndex, 0);

    Rig triangle;
    triangle.editor.sketch.closed = true;
    triangle.editor.sketch.edges = {wall(0, 300), wall(120, 300), wall(240, 300)};
    triangle.editor.mode = V2EditorMode::sizing;
    // In a triangle the other two corners are both neighbours, so no diagonal exists: the hook
    // reports it and the mode stays.
    triangle.editor.onTapUp(triangle.screen(0, 0));
    EXPECT_EQ(triangle.unavailable, 1);
    EXPECT_EQ(triangle.editor.mode, V2EditorMode::sizing);
}

TEST(SketchUndo, PerMode)
{
    Rig rig;
    EXPECT_FALSE(rig.editor.canUndo());
    rig.drag(0, 400);
    rig.drag(90, 300);
    EXPECT_TRUE(rig.editor.canUndo());
    rig.editor.undo();
    EXPECT_EQ(rig.editor.sketch.edges.size(), 1u);
    EXPECT_EQ(rig.editor.mode, V2EditorMode::sketching);

    rig.editor.sketch = rectangle(400, 300);
    rig.editor.sketch.diagonals = {{0, 2, 500.0}};
    rig.editor.mode = V2EditorMode::sizing;
    rig.editor.activeWall = 3;
    rig.editor.selection = V2Selection {V2SelectableType::wall, 3};
    EXPECT_TRUE(rig.editor.canUndo());
    // Outside sketching, undo reopens the outline by removing the last wall and returns to
    // sketching with no active wall. The diagonal 0–2 stays, because three open walls still have
    // corners 0 to 3.
    rig.editor.undo();
    EXPECT_FALSE(rig.editor.sketch.closed);
    EXPECT_EQ(rig.editor.sketch.edges.size(), 3u);
    EXPECT_EQ(rig.editor.mode, V2EditorMode::sketching);
    EXPECT_EQ(rig.editor.activeWall, -1);
    EXPECT_EQ(rig.editor.sketch.diagonals.size(), 1u);
    EXPECT_FALSE(rig.editor.keepSelectionValid()); // wall 4 is gone
    EXPECT_FALSE(rig.editor.selection);

    for (V2EditorMode mode : {V2EditorMode::height, V2EditorMode::radius}) {
        rig.editor.mode = mode;
        // The sketch has walls here, so the refusal comes from the mode and not from an empty
        // sketch.
        EXPECT_FALSE(rig.editor.canUndo());
    }
    rig.editor.mode = V2EditorMode::diagonal;
    EXPECT_TRUE(rig.editor.canUndo());
}

TEST(SketchSave, ChecksInOrder)
{
    using P = V2SketchEditor::SaveProblem;
    V2Sketch open = rectangle(400, 300);
    open.closed = false;
    V2Sketch untyped = rectangle(400, 300);
    untyped.edges[2].lengthCm.reset();
    V2Sketch twoWalls;
    twoWalls.closed = true;
    twoWalls.edges = {wall(0, 100), wall(180, 100)};
    // Typed lengths that do not return to A: 400, 300, 500, 300.
    V2Sketch gap = rectangle(400, 300);
    gap.edges[2].lengthCm = 500;
    V2Sketch nearlyClosed = rectangle(400, 300);
    // The allowance grows with the perimeter: 0.5 % of 1406.9 is about 7.03 cm, just above the gap
    // of 6.9.
    nearlyClosed.edges[2].lengthCm = 406.9; // 6.9 cm: under 0.5 % of 1406.9
    struct Case {
        const char* name;
        V2Sketch sketch;
        std::optional<double> height;
        P problem;
        int missing;
    };
    // Cases with several problems pin the order: an outline that is open or has under three walls
    // comes first, then untyped lengths, then typed lengths that miss the start, and the height
    // last. That is why the gap with no height reports the outline.
    const std::vector<Case> cases {
        {"open", open, std::nullopt, P::closeRequired, 0},
        {"two walls", twoWalls, 2.7, P::closeRequired, 0},
        {"one untyped wall, no height", untyped, std::nullopt, P::missingLengths, 1},
        {"not returning to A, no height", gap, std::nullopt, P::closeRequired, 0},
        {"closing, no height", rectangle(400, 300), std::nullopt, P::heightRequired, 0},
        {"closing, height 0", rectangle(400, 300), 0.0, P::heightRequired, 0},
        {"closing, height nan", rectangle(400, 300), std::nan(""), P::heightRequired, 0},
        {"closing within tolerance", nearlyClosed, 2.7, P::none, 0},
        {"closing", rectangle(400, 300), 2.7, P::none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V2SketchEditor::SaveCheck check = V2SketchEditor::checkSave(c.sketch, c.height);
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.missing, c.missing);
    }
    // The typed wall of 500 overshoots the opposite 400 by 100 cm, and that is the distance left
    // to the start.
    EXPECT_NEAR(V2SketchEditor::closingGapCm(gap), 100, 1e-9);
}

TEST(SketchModes, SwitchAndMenuRules)
{
    Rig rig;
    rig.editor.sketch = rectangle(400, 300);
    int pagers = 0;
    rig.editor.hooks.wallsPagerNeeded = [&] { ++pagers; };
    rig.editor.load(rectangle(400, 300));
    EXPECT_EQ(rig.editor.mode, V2EditorMode::sizing);
    EXPECT_EQ(rig.editor.activeWall, 0);
    // Loading withdraws the fitted state, so the next layout fits the view to the new sketch.
    EXPECT_FALSE(rig.editor.viewportReady);
    rig.editor.onDiagonalsPressed();
    EXPECT_EQ(rig.editor.mode, V2EditorMode::diagonal);
    EXPECT_EQ(rig.editor.diagonalFrom, 0);
    rig.editor.switchMode(V2EditorMode::height);
    // Leaving the diagonal mode forgets its starting corner, so the corner cannot carry over into
    // a later mode.
    EXPECT_FALSE(rig.editor.diagonalFrom);
    rig.editor.switchMode(V2EditorMode::sizing);
    // Sizing was entered twice, by the load and by the last switch, and the hook's count matches;
    // the diagonal and height modes add nothing.
    EXPECT_EQ(pagers, 2);
    V2Sketch recognised = rectangle(500, 400);
    rig.editor.selection = V2Selection {V2SelectableType::wall, 2};
    rig.editor.replaceSketch(recognised);
    EXPECT_EQ(rig.editor.sketch, recognised);
    // A selection is an index into the old sketch and could name another wall in the new one, so
    // replacing the sketch drops it.
    EXPECT_FALSE(rig.editor.selection);
    EXPECT_EQ(rig.editor.mode, V2EditorMode::sizing);
}
