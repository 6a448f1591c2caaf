// A whole editing run without a screen, read back from the stored text.

#include "outline_editor_fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(EditingRun, TemplateToPencilWithUndoAndRedo)
{
    // The rectangle template, as the screen stores it beside the other editor's keys.
    Editor editor(Json {{"v2", {{"columns", Json::array()}}},
        {"points", intCorners({{200, 200}, {600, 200}, {600, 600}, {200, 600}})}});
    ComplexWorker& w = editor.worker;
    w.canvasSize = {1200, 900};

    // Typed lengths under locks.
    w.setWallPositionLock(4, true);
    w.setActiveWall(1);
    w.setWallLength(500); // wall 4 keeps its line, wall 2 moves out
    EXPECT_NEAR(editor.wallLength(1), 500, 1e-9);
    EXPECT_EQ(editor.corner(0), (PlanePoint {200, 200}));
    w.setActiveWall(2);
    w.setWallLength(300); // wall 1 now length-locked: wall 3 moves in
    EXPECT_NEAR(editor.wallLength(2), 300, 1e-9);
    EXPECT_NEAR(editor.wallLength(1), 500, 1e-9);

    // A corner drag of the free corner 3 (end of wall 3).
    w.setActiveWall(3);
    w.activePoint = 2;
    w.dragStart({150, 520});
    w.dragEnd();
    w.activePoint = 0;

    // A diagonal and its first variant, which moves corner 2 only (walls 1 and 4 are locked).
    w.setWallLengthLock(2, false);
    const double typed = w.getCurrentDiagonalLength(0, 2) + 20;
    ASSERT_TRUE(w.addDiagonal(0, 2, typed));
    const auto variants = w.buildDiagonalVariants(w.diagonals.front());
    ASSERT_FALSE(variants.empty());
    EXPECT_EQ(variants.front().id, QStringLiteral("0_2_cw_2"));
    w.applyDiagonalVariant(variants.front());
    EXPECT_NEAR(w.getCurrentDiagonalLength(0, 2), typed, 1e-9);
    const Json beforePencil = editor.stored();

    // The pencil replaces the corners; undo brings the diagonal's outline back, redo the drawing.
    w.setActivePencil();
    for (const PlanePoint p :
        {PlanePoint {100, 100}, PlanePoint {700, 100}, PlanePoint {700, 500}, PlanePoint {100, 500}})
        w.onSingleTapUp(p);
    w.endPencil();
    const Json drawn = editor.stored();
    EXPECT_EQ(w.pointCount(), 4);
    EXPECT_EQ(drawn["diagonals"].size(), 1u); // still four corners: the diagonal stays
    w.backHistory();
    EXPECT_EQ(editor.stored()["points"], beforePencil["points"]);
    w.forvardHistory();
    EXPECT_EQ(editor.stored()["points"], drawn["points"]);
    EXPECT_EQ(editor.stored()["v2"], (Json {{"columns", Json::array()}}));

    // What is stored reads back with the same measures.
    ComplexEntity reread;
    reread.data = w.complex->data;
    reread.height = w.complex->height;
    reread.updateMeasures();
    EXPECT_EQ(reread.squareFloor, w.complex->squareFloor);
    EXPECT_EQ(reread.squareWall, w.complex->squareWall);
    EXPECT_EQ(reread.perimeterWall, w.complex->perimeterWall);
    EXPECT_DOUBLE_EQ(*reread.squareFloor, 24.0);
}

} // namespace
