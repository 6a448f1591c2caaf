// Typed wall lengths under the neighbours' locks, and wall drags.

#include "outline_editor_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Distance from p to the endless line through a and b, not to the segment: the cross product
// divided by the length of ab. For a (0, 0), b (400, 0) and p (5, 3) it is 1200 / 400 = 3. The
// points a and b must differ, or the division is by zero.
double lineDistance(PlanePoint a, PlanePoint b, PlanePoint p)
{
    return std::abs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / Line::distance(a, b);
}

struct Locks {
    bool length = false;
    bool position = false;
};

// The rectangle with wall 1 typed: P is wall 4, N wall 2, and wall 3 is both PP and NN.
TEST(WallMover, EachLockCaseKeepsLockedWalls)
{
    // Each name gives the state of P and then of N, where "blocked" means locked in both length
    // and position. What follows the semicolon tells about the walls beyond.
    struct Case {
        const char* what;
        std::map<qint64, Locks> locks;
        double length;
        bool reached; // wall 1 ends at the typed length
        std::vector<PlanePoint> expected;
    };
    const Locks len {true, false};
    const Locks pos {false, true};
    const Locks both {true, true};
    // With both sides free the extra 100 is split, 50 at each end. A length-locked neighbour
    // swings about its far corner: (499.71, 17.05) is 500 from (0, 0) and still 300 from (400,
    // 300). A position-locked one lets the corner slide on its line: for 450 across a gap of 400,
    // y is sqrt(450² - 400²) = 206.16. A length of 300 cannot span that gap, so nothing moves. For
    // 900 the start slides to 206.16 and the end then goes 806.23 the other way, to -600.07.
    const std::vector<Case> cases {
        {"free, free", {}, 500, true, {{-50, 0}, {450, 0}, {450, 300}, {-50, 300}}},
        {"free, free; PP and NN length-locked", {{3, len}}, 500, true, {{-50, 0}, {450, 0}, {400, 300}, {0, 300}}},
        {"free, locked", {{2, both}}, 500, true, {{-100, 0}, {400, 0}, {400, 300}, {-100, 300}}},
        {"locked, free", {{4, len}}, 500, true, {{0, 0}, {500, 0}, {500, 300}, {0, 300}}},
        {"blocked, length", {{4, both}, {2, len}, {3, len}}, 500, true,
            {{0, 0}, {499.709056, 17.054592}, {400, 300}, {0, 300}}},
        {"blocked, length; NN free", {{4, both}, {2, len}}, 500, true, {{0, 0}, {500, 0}, {500, 300}, {0, 300}}},
        {"blocked, position", {{4, both}, {2, pos}}, 450, true, {{0, 0}, {400, 206.155281}, {400, 300}, {0, 300}}},
        {"length, blocked", {{4, len}, {2, both}, {3, len}}, 500, true,
            {{-99.709056, 17.054592}, {400, 0}, {400, 300}, {0, 300}}},
        {"length, blocked; PP free", {{4, len}, {2, both}}, 500, true, {{-100, 0}, {400, 0}, {400, 300}, {-100, 300}}},
        {"position, blocked", {{4, pos}, {2, both}}, 450, true, {{0, 206.155281}, {400, 0}, {400, 300}, {0, 300}}},
        {"length, length", {{4, len}, {2, len}, {3, len}}, 500, true,
            {{-49.964884, 4.190077}, {450.035116, 4.201949}, {400, 300}, {0, 300}}},
        {"length, length; beyond free", {{4, len}, {2, len}}, 500, true, {{-50, 0}, {450, 0}, {450, 300}, {-50, 300}}},
        {"length, position", {{4, len}, {2, pos}, {3, len}}, 450, true,
            {{-49.980468, 4.192710}, {400, 0}, {400, 300}, {0, 300}}},
        {"position, length", {{4, pos}, {2, len}, {3, len}}, 450, true,
            {{0, 0}, {449.980468, 4.192710}, {400, 300}, {0, 300}}},
        {"position, position: out of reach", {{4, pos}, {2, pos}}, 300, false,
            {{0, 0}, {400, 0}, {400, 300}, {0, 300}}},
        {"position, position", {{4, pos}, {2, pos}}, 900, true,
            {{0, 206.155281}, {400, -600.070494}, {400, 300}, {0, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json walls = Json::array();
        for (const auto& [id, l] : c.locks)
            walls.push_back(lockedWall(id, l.length, l.position));
        Editor editor(Json {{"points", kRectangle}, {"walls", walls}});
        ComplexWorker& w = editor.worker;
        // The corners before the edit are the reference for the locks, which are checked by
        // geometry and not just by the expected corners.
        const std::vector<PlanePoint> before = w.pointOffsets();
        const size_t snapshots = w.history.size();
        w.setActiveWall(1);
        w.setWallLength(c.length);

        // A failed ASSERT leaves the whole test, so the remaining cases are not run; the EXPECT
        // checks let the loop go on.
        ASSERT_EQ(w.pointCount(), 4);
        // One typed length adds two snapshots and leaves wall 1 length-locked, even when the
        // length is out of reach.
        EXPECT_EQ(w.history.size(), snapshots + 2);
        EXPECT_TRUE(w.isWallLengthLock(1));
        EXPECT_EQ(w.activeWall, 1);
        if (c.reached) {
            EXPECT_NEAR(editor.wallLength(1), c.length, 1e-6);
        }
        for (const auto& [id, l] : c.locks) {
            const PlanePoint a = before[id - 1];
            // Wall id runs from corner id - 1 to corner id, and the modulo closes the outline:
            // wall 4 ends at corner 0.
            const PlanePoint b = before[id % 4];
            const auto [na, nb] = w.getPointsObjectsByWallId(id);
            if (l.length) {
                EXPECT_NEAR(editor.wallLength(id), Line::distance(a, b), 1e-6) << "wall " << id;
            }
            // A position lock holds the line and not the ends, so both new ends are measured
            // against the old line. Wall 4 may shrink from 300 to 93.84 and still pass.
            if (l.position) {
                EXPECT_NEAR(lineDistance(a, b, na), 0.0, 1e-6) << "wall " << id;
                EXPECT_NEAR(lineDistance(a, b, nb), 0.0, 1e-6) << "wall " << id;
            }
        }
        ASSERT_EQ(c.expected.size(), 4u);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(editor.corner(i).x, c.expected[i].x, 1e-6) << "corner " << i;
            EXPECT_NEAR(editor.corner(i).y, c.expected[i].y, 1e-6) << "corner " << i;
        }
    }
}

TEST(WallMover, LineErrorLeavesTheOutlineAsItWas)
{
    // The move merges two corners, so a later step meets a wall of no length.
    Editor editor(Json {{"points", corners({{300, 300}, {300, 200}, {100, 100}, {400, 100}})},
        {"walls", {lockedWall(2, true, false), lockedWall(3, false, true), lockedWall(4, false, true)}}});
    ComplexWorker& w = editor.worker;
    w.setActiveWall(1);
    // Taken after the selection, since selecting a wall can itself change the corners by removing
    // repeated ones.
    const QString stored = *w.complex->data;
    const auto corners = w.pointOffsets();
    const size_t snapshots = w.history.size();
    EXPECT_THROW(w.setWallLength(300), LineError);
    EXPECT_EQ(w.pointOffsets(), corners);
    EXPECT_FALSE(w.isWallLengthLock(1));
    EXPECT_EQ(w.history.size(), snapshots);
    // Saving once more shows that no half-made move is left in the worker's state, which the
    // unchanged stored text alone would not reveal.
    w.saveToHistory();
    EXPECT_EQ(*w.complex->data, stored);
}

TEST(WallMover, DraggingAWall)
{
    // A free wall moves parallel to itself; its neighbours change length.
    Editor editor(Json {{"points", kRectangle}});
    ComplexWorker& w = editor.worker;
    w.setActiveWall(1);
    const size_t snapshots = w.history.size();
    w.dragStart({100, 0});
    w.dragUpdate({100, -20});
    // The shift is taken from the drag's start, not added to the previous update, so y ends at -50
    // and not -70. The 30 along the wall has no effect.
    w.dragUpdate({130, -50});
    EXPECT_EQ(w.pointOffsets(), (std::vector<PlanePoint> {{0, -50}, {400, -50}, {400, 300}, {0, 300}}));
    // Updates leave the history alone; the one snapshot comes with dragEnd().
    EXPECT_EQ(w.history.size(), snapshots);
    w.dragEnd();
    EXPECT_EQ(w.history.size(), snapshots + 1);

    // A length-locked neighbour forbids the drag.
    Editor locked(Json {{"points", kRectangle}, {"walls", {lockedWall(2, true, false)}}});
    // Moving wall 1 by 50 would stretch wall 2 from 300 to 350, which its lock does not allow.
    locked.worker.setActiveWall(1);
    locked.worker.dragStart({100, 0});
    locked.worker.dragUpdate({100, -50});
    EXPECT_EQ(locked.corner(0), (PlanePoint {0, 0}));

    // A neighbour at 15° gets a connector corner at the moved wall's start; the
    // lines of the drag's start stay, so later updates move the connector along.
    const double tan15 = std::tan(15 * M_PI / 180);
    // Wall 4 comes in from (-400, 107.18), so it meets the line of wall 1 at 15°.
    Editor sharp(Json {{"points", corners({{0, 0}, {400, 0}, {400, 300}, {-400, 400 * tan15}})}});
    ComplexWorker& s = sharp.worker;
    s.setActiveWall(1);
    s.dragStart({200, 0});
    s.dragUpdate({200, 30});
    ASSERT_EQ(s.pointCount(), 5);
    // The connector from (0, 0) to (0, 30) becomes wall 1, so the dragged wall is now wall 2 and
    // the selection follows it.
    EXPECT_EQ(s.activeWall, 2);
    EXPECT_EQ(sharp.corner(1), (PlanePoint {0, 30}));
    s.dragUpdate({200, 40});
    // Still five corners: the second update moves the existing connector corner and does not
    // insert another.
    ASSERT_EQ(s.pointCount(), 5);
    EXPECT_EQ(sharp.corner(0), (PlanePoint {0, 0}));
    EXPECT_EQ(sharp.corner(1), (PlanePoint {0, 40}));
    EXPECT_EQ(sharp.corner(2), (PlanePoint {400, 40}));
}

} // namespace
