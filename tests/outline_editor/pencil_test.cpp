// Drawing an outline with the pencil on the dot grid.

#include "outline_editor_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Dots start one step in from the edge and stop before the far edge. At zoom 1.5 a 1000 by 800
// canvas gives 667 by 533; with step 50 that is 13 columns (50 to 650) of 10 dots (50 to 500). At
// zoom 2 the width is 500 and the last column is 450, not 500.
TEST(Pencil, GridFollowsZoomAndCanvas)
{
    struct Case {
        double zoom;
        PlanePoint canvas;
        qint64 width, height;
        size_t dots;
        PlanePoint first, last;
    };
    for (const Case& c : std::vector<Case> {
             {1.5, {1000, 800}, 667, 533, 13 * 10, {50, 50}, {650, 500}},
             {2.0, {1000, 800}, 500, 400, 9 * 7, {50, 50}, {450, 350}},
             {1.0, {1000, 800}, 1000, 800, 9 * 7, {100, 100}, {900, 700}},
             {2.5, {500, 250}, 200, 100, 7 * 3, {25, 25}, {175, 75}},
         }) {
        SCOPED_TRACE(c.zoom);
        Editor editor(Json::object());
        ComplexWorker& w = editor.worker;
        w.complex->mScaleFactor = c.zoom;
        // A pan is set beforehand so that the check below can see the pencil reset it to zero.
        w.complex->aX = 40.0;
        w.canvasSize = c.canvas;
        w.setActivePencil();
        EXPECT_EQ(w.activePencil, 1);
        EXPECT_EQ(w.complex->aX, 0.0);
        EXPECT_EQ(w.pencil.gridWidth, c.width);
        EXPECT_EQ(w.pencil.gridHeight, c.height);
        ASSERT_EQ(w.pencil.dots.size(), c.dots);
        EXPECT_EQ(w.pencil.dots.front(), c.first);
        EXPECT_EQ(w.pencil.dots.back(), c.last);
    }
}

TEST(Pencil, TapsToggleDotsInAnOpenSquare)
{
    // Dots are numbered down each column, so dot 1 is at (25, 50) and dot 7 at (50, 25). Zoom and
    // grid size have to be set before init(), which lays out the dots.
    DrawPencil pencil;
    pencil.zoom = 2.5; // step 25: the squares overlap
    pencil.gridWidth = 200;
    pencil.gridHeight = 200;
    pencil.init();
    // The tap at (54.9, -4.9) is 29.9 off dot 0 on both axes, which a circle of radius 30 would
    // miss. Dot 7 is nearer, but the earlier dot wins.
    pencil.calculatePoint({25 + 29.9, 25 - 29.9});
    EXPECT_EQ(pencil.selected, (std::vector<qint64> {0}));
    pencil.calculatePoint({25, 25 + 30}); // exactly 30 from dot 0: the next dot down takes it
    EXPECT_EQ(pencil.selected, (std::vector<qint64> {0, 1}));
    // Dot 1 is also in range here, 26 away vertically, but dot 0 comes first and is switched off.
    pencil.calculatePoint({24, 24});
    EXPECT_EQ(pencil.selected, (std::vector<qint64> {1}));
    // 35 to the left of the first column is outside every square, so the selection stays.
    pencil.calculatePoint({-10, 25});
    EXPECT_EQ(pencil.selected, (std::vector<qint64> {1}));
}

std::vector<PlanePoint> anglesOf(const std::vector<PlanePoint>& taps)
{
    DrawPencil pencil;
    pencil.gridWidth = 1000;
    pencil.gridHeight = 1000;
    pencil.init(); // step 100
    for (const PlanePoint& p : taps)
        pencil.calculatePoint(p);
    return pencil.getAnglesF();
}

// A dot lying on a straight line between its neighbours is dropped, and the outline counts as
// closed: the start (200, 100) goes because it lies between the last dot (100, 100) and the second
// (300, 100). Drawings of one or two dots come back whole.
TEST(Pencil, CornersOfTheDrawing)
{
    struct Case {
        const char* what;
        std::vector<PlanePoint> taps;
        std::vector<PlanePoint> corners;
    };
    for (const Case& c : std::vector<Case> {
             {"rectangle with edge dots",
                 {{100, 100}, {200, 100}, {300, 100}, {300, 200}, {300, 300}, {200, 300}, {100, 300}, {100, 200}},
                 {{100, 100}, {300, 100}, {300, 300}, {100, 300}}},
             {"start in the middle of an edge", {{200, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}},
                 {{300, 100}, {300, 300}, {100, 300}, {100, 100}}},
             {"two dots", {{100, 100}, {300, 100}}, {{100, 100}, {300, 100}}},
             {"one dot", {{100, 100}}, {{100, 100}}},
             {"none", {}, {}},
         }) {
        EXPECT_EQ(anglesOf(c.taps), c.corners) << c.what;
    }
}

TEST(Pencil, FinishingReplacesTheCornersAsOneSnapshot)
{
    Editor editor(Json {
        {"points", corners({{0, 0}, {400, 0}, {400, 300}})}, {"walls", {Json {{"wallId", 2}, {"radius", 40.0}}}}});
    ComplexWorker& w = editor.worker;
    w.complex->mScaleFactor = 1.0;
    w.canvasSize = {1000, 800};
    w.setActivePencil();
    for (const PlanePoint p :
        {PlanePoint {100, 100}, PlanePoint {500, 100}, PlanePoint {500, 400}, PlanePoint {100, 400}})
        w.onSingleTapUp(p);
    // Counted after the taps, so the difference below belongs to endPencil() alone.
    const size_t snapshots = w.history.size();
    w.endPencil();
    EXPECT_EQ(w.activePencil, 0);
    EXPECT_EQ(w.history.size(), snapshots + 1);
    EXPECT_EQ(editor.stored()["points"].dump(),
        R"([{"x":100.0,"y":100.0},{"x":500.0,"y":100.0},{"x":500.0,"y":400.0},{"x":100.0,"y":400.0}])");
    EXPECT_EQ(w.getWallSettings(2)["radius"], 40.0); // the stored wall entry stays on wall 2
    // The drawn rectangle is 4 m by 3 m, 12 square metres when straight; the radius kept on wall 2
    // adds the rest.
    EXPECT_GT(*w.complex->squareFloor, 12.0); // wall 2 bows out
    w.backHistory();
    EXPECT_EQ(w.pointCount(), 3);
}

} // namespace
