// The outline worker: stored text, corners and walls, selection, view, history.

#include "outline_editor_fixtures.h"

#include "await_task.h"

#include <gtest/gtest.h>

namespace {

const Json kTemplate = intCorners({{200, 200}, {600, 200}, {600, 600}, {200, 600}});

TEST(OutlineWorker, StoredTextKeepsForeignKeysAndCornerForms)
{
    Editor editor(Json {{"v", 2}, {"points", kTemplate}, {"v2", {{"columns", Json::array()}, {"note", "ж"}}}});
    const std::string saved = editor.worker.complex->data->toStdString();
    EXPECT_EQ(saved,
        R"({"v":2,"points":[{"x":200,"y":200},{"x":600,"y":200},{"x":600,"y":600},{"x":200,"y":600}],)"
        R"("v2":{"columns":[],"note":"ж"},"walls":[],"diagonals":[]})");
    EXPECT_DOUBLE_EQ(*editor.worker.complex->squareFloor, 16.0);
    EXPECT_DOUBLE_EQ(*editor.worker.complex->perimeterFloor, 16.0);

    // A computed corner is written as a decimal; the others stay as they were.
    editor.worker.setActiveWall(1);
    editor.worker.angleClick();
    const Json stored = editor.stored();
    EXPECT_EQ(stored["points"][1].dump(), R"({"x":400.0,"y":200.0})");
    EXPECT_EQ(stored["points"][2].dump(), R"({"x":600,"y":200})");

    // What is stored reads back with the same measures.
    ComplexEntity reread;
    reread.data = editor.worker.complex->data;
    reread.height = 2.7;
    reread.updateMeasures();
    EXPECT_EQ(reread.squareFloor, editor.worker.complex->squareFloor);
    EXPECT_EQ(reread.squareWall, editor.worker.complex->squareWall);
}

TEST(OutlineWorker, EmptyOutlineAndOutlineWithoutHeight)
{
    Editor empty(Json::object());
    EXPECT_EQ(empty.worker.complex->data, QStringLiteral(R"({"points":[],"walls":[],"diagonals":[]})"));
    EXPECT_EQ(empty.worker.complex->squareFloor, 0.0);

    ComplexEntity noHeight;
    noHeight.data = QString::fromStdString(Json {{"points", kTemplate}}.dump());
    Editor editor(Json::object());
    editor.worker.setComplex(noHeight);
    editor.worker.saveToHistory(); // measured as height 0, no height stored
    EXPECT_EQ(editor.worker.complex->squareWall, 0.0);
    EXPECT_DOUBLE_EQ(*editor.worker.complex->squareFloor, 16.0);
    EXPECT_FALSE(editor.worker.complex->height.has_value());
}

TEST(OutlineWorker, CornerInsertAndDeleteRenumberWalls)
{
    const auto radiusWall = [](qint64 id) { return Json {{"wallId", id}, {"radius", 10.0 * id}}; };
    const auto radii = [](const ComplexWorker& w) {
        std::vector<double> out;
        for (qint64 k = 1; k <= w.pointCount(); ++k)
            out.push_back(w.getWallSettings(k)["radius"].get<double>());
        return out;
    };

    // Deleting corner 2 of five: walls 2–4 take old walls 3–5; no wall 5 remains.
    Editor five(Json {{"points", corners({{0, 0}, {400, 0}, {500, 200}, {400, 400}, {0, 400}})},
        {"walls", {radiusWall(1), radiusWall(2), radiusWall(3), radiusWall(4), radiusWall(5)}}});
    five.worker.setActiveWall(2);
    five.worker.activePoint = 2; // end corner of wall 2 is corner 2
    five.worker.basketClick();
    EXPECT_EQ(radii(five.worker), (std::vector<double> {10, 30, 40, 50}));
    EXPECT_FALSE(five.worker.wallsSettings.contains(5));
    EXPECT_EQ(five.worker.getWallSettings(2)["wallId"], 2);

    // The end corner of the last wall is corner 0.
    Editor last(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}})}});
    last.worker.setActiveWall(4);
    last.worker.activePoint = 2;
    last.worker.basketClick();
    EXPECT_EQ(last.worker.pointCount(), 3);
    EXPECT_EQ(last.corner(0), (PlanePoint {400, 0}));

    // A corner added on wall 2 of four: old walls 3, 4 become 4, 5; wall 3 is new.
    Editor four(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}})},
        {"walls", {radiusWall(1), radiusWall(2), radiusWall(3), radiusWall(4)}}});
    four.worker.setActiveWall(2);
    four.worker.angleClick();
    EXPECT_EQ(four.worker.pointCount(), 5);
    EXPECT_EQ(four.corner(2), (PlanePoint {400, 150}));
    EXPECT_EQ(radii(four.worker), (std::vector<double> {10, 20, 0, 30, 40}));
    EXPECT_EQ(four.worker.activeWall, 2);
}

TEST(OutlineWorker, RepeatedCornersGoAtSelection)
{
    Editor editor(Json {{"points", corners({{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 0}})}});
    editor.worker.setActiveWall(1);
    EXPECT_EQ(editor.worker.pointOffsets(), (std::vector<PlanePoint> {{0, 0}, {100, 0}, {100, 100}}));

    Editor lone(Json {{"points", corners({{5, 5}})}});
    lone.worker.setActiveWall(1);
    EXPECT_EQ(lone.worker.pointCount(), 0);
    EXPECT_EQ(lone.worker.activeWall, 0);
}

TEST(OutlineWorker, UndoRedoOfWholeSnapshots)
{
    Editor editor(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}})}});
    ComplexWorker& w = editor.worker;
    w.backHistory(); // one snapshot: nothing
    EXPECT_EQ(w.history.size(), 1u);

    w.setWallLengthLock(1, true); // edit 1
    w.setWallPositionLock(2, true); // edit 2
    w.backHistory();
    EXPECT_TRUE(w.isWallLengthLock(1));
    EXPECT_FALSE(w.isWallPositionLock(2));
    w.forvardHistory();
    EXPECT_TRUE(w.isWallPositionLock(2));

    // Undo, a new edit, undo again: back to what showed before the new edit.
    w.backHistory();
    w.setWallLengthLock(3, true);
    w.forvardHistory(); // the new edit dropped the redo list
    EXPECT_FALSE(w.isWallPositionLock(2));
    EXPECT_TRUE(w.isWallLengthLock(3));
    w.backHistory();
    EXPECT_FALSE(w.isWallLengthLock(3));
    EXPECT_FALSE(w.isWallPositionLock(2));

    // Snapshots are never edited through the loaded copy.
    const QString snapshot = *w.history.back().data;
    w.points.at(0) = Json {{"x", -1.0}, {"y", -1.0}};
    EXPECT_EQ(*w.history.back().data, snapshot);
}

TEST(OutlineWorker, SelectionBeyondTheCornersIsClearedByUndo)
{
    Editor editor(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}})}});
    ComplexWorker& w = editor.worker;
    w.setActiveWall(3);
    w.angleClick(); // five corners
    w.setActiveWall(5);
    w.activePoint = 2;
    w.backHistory();
    EXPECT_EQ(w.pointCount(), 4);
    EXPECT_EQ(w.activeWall, 0);
    EXPECT_EQ(w.activePoint, 0);
}

TEST(OutlineWorker, NearestCornerWithinThirtyFivePixels)
{
    Editor editor(Json {{"points", corners({{0, 0}, {100, 0}, {100, 100}})}});
    ComplexWorker& w = editor.worker;
    w.complex->mScaleFactor = 2.0;
    EXPECT_EQ(w.findNearestPointIndex({-35, 0}), 0); // 17.5 cm
    EXPECT_EQ(w.findNearestPointIndex({-35.2, 0}), std::nullopt); // 17.6 cm
    EXPECT_EQ(w.findNearestPointIndex({190, 0}), 1);

    Editor close(Json {{"points", corners({{0, 0}, {30, 0}, {30, 300}})}});
    close.worker.complex->mScaleFactor = 2.0;
    EXPECT_EQ(close.worker.findNearestPointIndex({30, 0}), 0); // 15 cm from both: the earlier
    EXPECT_EQ(close.worker.findNearestPointIndex({40, 0}), 1);
}

TEST(OutlineWorker, ZoomIsClampedAndRemembered)
{
    Editor editor(Json {{"points", corners({{0, 0}, {100, 0}, {100, 100}})}});
    ComplexWorker& w = editor.worker;
    w.scaleStart();
    w.scaleUpdate(10.0);
    EXPECT_EQ(w.complex->mScaleFactor, 7.0);
    EXPECT_EQ(TestAwait::await(editor.preferences.getScale()), 7.0);
    w.scaleStart();
    w.scaleUpdate(1.0); // a purely vertical spread
    EXPECT_EQ(w.complex->mScaleFactor, 7.0);
    w.complex->mScaleFactor = 0.52;
    w.scaleUpdateDelta(0.9);
    EXPECT_EQ(w.complex->mScaleFactor, 0.5);
    EXPECT_EQ(w.scaleMatrix, 0.5);
    EXPECT_EQ(TestAwait::await(editor.preferences.getScale()), 0.5);
    EXPECT_EQ(w.history.size(), 1u);

    // A pan is committed at the drag's end.
    w.dragStart({10, 10});
    w.dragUpdate({40, 30});
    EXPECT_EQ(w.translateMatrix, (PlanePoint {30, 20}));
    w.dragEnd();
    EXPECT_EQ(w.complex->aX, 30.0);
    EXPECT_EQ(w.complex->aY, 20.0);
    EXPECT_EQ(w.dragDeltaX, 0.0);
}

TEST(OutlineWorker, TapsHitWhatIsDrawn)
{
    // Zoom 2, pan (10, 10): wall 1 runs on screen from (10, 10) to (810, 10).
    Editor editor(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {0, 300}})}});
    ComplexWorker& w = editor.worker;
    w.complex->mScaleFactor = 2.0;
    w.complex->aX = 10.0;
    w.complex->aY = 10.0;

    w.onSingleTapUp({400, 30}); // 10 cm inside wall 1's band, before any paint
    EXPECT_EQ(w.activeWall, 1);
    EXPECT_TRUE(w.wallTapped);
    w.onSingleTapUp({815, 25}); // the corner circle at the wall's end
    EXPECT_EQ(w.activePoint, 2);
    EXPECT_EQ(w.activeWall, 1);
    w.onSingleTapUp({20, 20}); // the corner circle at its start
    EXPECT_EQ(w.activePoint, 1);
    w.onSingleTapUp({20, 100}); // wall 4's band
    EXPECT_EQ(w.activePoint, 0);
    EXPECT_EQ(w.activeWall, 4);
    w.onSingleTapUp({400, 300}); // the middle of the floor
    EXPECT_EQ(w.activeWall, 0);
    // At a corner the bands of walls 4 and 1 overlap: the later wall wins.
    w.onSingleTapUp({15, 15});
    EXPECT_EQ(w.activeWall, 4);
}

TEST(OutlineWorker, UnreadableOutlineFailsTheLoadAndKeepsWhatWasHeld)
{
    Editor editor(Json {{"points", corners({{0, 0}, {100, 0}, {100, 100}})}});
    const auto before = editor.worker.pointOffsets();
    for (const char* text : {"[]", "not json", R"({"points":[{"x":1}]})", R"({"points":[],"walls":[{"radius":3}]})",
             R"({"points":[],"walls":[{"wallId":1,"radius":"3"}]})",
             R"({"points":[],"walls":[{"wallId":1,"radius":3,"inside":1}]})",
             R"({"points":[],"diagonals":[{"id":"a","startIndex":0,"endIndex":"1","length":3}]})"}) {
        ComplexEntity entity;
        entity.data = QString::fromLatin1(text);
        EXPECT_THROW(editor.worker.setComplex(entity), OutlineDataError) << text;
        EXPECT_EQ(editor.worker.pointOffsets(), before) << text;
    }
}

} // namespace
