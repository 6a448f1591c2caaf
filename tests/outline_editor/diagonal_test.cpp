// Typed diagonals and the solver's variants.

#include "outline_editor_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Covers typed diagonals, which are pairs of corners with a wanted length, and the solver's
// proposals for reaching that length. Each test loads outline JSON into an Editor, works through
// its ComplexWorker and checks the variants, the corners or the stored JSON. Building variants
// yields the corners to move and one common displacement; applying a variant then changes the
// outline. Diagonals refer to corners by index, so they depend on the corner list staying the
// same.
const Json kSquare = corners({{0, 0}, {400, 0}, {400, 400}, {0, 400}});

// In the cases below, an id such as "0_2_cw_1" reads as the corner that stays, the corner that
// moves, the direction, and the first index in moved. The order within moved counts too.
struct Expected {
    const char* id;
    std::vector<qint64> moved;
    PlanePoint displacement;
};

void expectVariants(const std::vector<ComplexDiagonalVariant>& actual, const std::vector<Expected>& expected)
{
    // Guards the indexing below. ASSERT leaves only this helper, so the caller goes on to its next
    // case.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(actual[i].id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(actual[i].movedIndices, expected[i].moved);
        EXPECT_NEAR(actual[i].displacement.x, expected[i].displacement.x, 1e-9);
        EXPECT_NEAR(actual[i].displacement.y, expected[i].displacement.y, 1e-9);
    }
}

TEST(Diagonals, VariantsInOrderWithLockCutOffs)
{
    // A square of side 400 has a diagonal of about 565.69. For 600, the far corner must lie 600/√2
    // ≈ 424.26 from the fixed one on each axis, so both coordinates shift by the same amount.
    const double s = 600 / std::sqrt(2.0) - 400; // ≈ 24.26
    struct Case {
        const char* what;
        Json data;
        double length;
        std::vector<Expected> expected;
    };
    // The 400 by 300 rectangle has a diagonal of 500, so asking for 500 leaves nothing to do.
    // Asking for 600 needs 100 more along the direction (-0.8, -0.6), which gives (-80, -60). In
    // the fully locked case, length locks, a position lock and both together leave no variant.
    const std::vector<Case> cases {
        {"free square", {{"points", kSquare}}, 600,
            {{"0_2_cw_1", {1, 2}, {s, s}}, {"0_2_ccw_3", {3, 2}, {s, s}}, {"2_0_cw_3", {3, 0}, {-s, -s}},
                {"2_0_ccw_1", {1, 0}, {-s, -s}}}},
        {"all walls locked",
            {{"points", kSquare},
                {"walls",
                    {lockedWall(1, true, false), lockedWall(2, true, false), lockedWall(3, false, true),
                        lockedWall(4, true, true)}}},
            600, {}},
        // Only blocks that carry the far corner, with a free wall leaving it.
        {"rectangle, wall 2 locked", {{"points", kRectangle}, {"walls", {lockedWall(2, true, false)}}}, 600,
            {{"2_0_cw_3", {3, 0}, {-80, -60}}, {"2_0_ccw_0", {0}, {-80, -60}}}},
        {"already that long", {{"points", kRectangle}}, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor editor(c.data);
        // The diagonal is passed in directly and not added to the worker first, so variants do not
        // depend on stored diagonals.
        expectVariants(editor.worker.buildDiagonalVariants({QStringLiteral("d"), 0, 2, c.length}), c.expected);
    }
}

TEST(Diagonals, ApplyingAVariantReachesTheLength)
{
    Editor editor(Json {{"points", kSquare}});
    ComplexWorker& w = editor.worker;
    ASSERT_TRUE(w.addDiagonal(0, 2, 600));
    const auto variants = w.buildDiagonalVariants(w.diagonals.front());
    ASSERT_FALSE(variants.empty());
    w.applyDiagonalVariant(variants.front());
    // Measured between the corners after the move, so it tests the geometry and not the length
    // that was typed. The diagonal itself stays stored.
    EXPECT_NEAR(w.getCurrentDiagonalLength(0, 2), 600.0, 1e-9);
    EXPECT_EQ(editor.stored()["diagonals"].size(), 1u);
}

TEST(Diagonals, AddRemoveAndPruning)
{
    Editor editor(Json {{"points", kSquare}});
    ComplexWorker& w = editor.worker;
    EXPECT_FALSE(w.addDiagonal(1, 1, 300));
    ASSERT_TRUE(w.addDiagonal(0, 2, 600));
    // Direction does not matter: 2 to 0 is the same pair as 0 to 2, and a second one is refused
    // even with another length.
    EXPECT_FALSE(w.addDiagonal(2, 0, 500));
    EXPECT_TRUE(w.hasDiagonalBetween(2, 0));
    ASSERT_TRUE(w.addDiagonal(1, 3, 580));
    // The form of a random (version 4) uuid: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid.match(w.diagonals.front().id).hasMatch());
    // Compared as text, which fixes the key order and the ".0" of the length as well as the
    // values.
    EXPECT_EQ(editor.stored()["diagonals"][0].dump(),
        QStringLiteral(R"({"id":"%1","startIndex":0,"endIndex":2,"length":600.0})")
            .arg(w.diagonals.front().id)
            .toStdString());

    w.removeDiagonal(w.diagonals.front().id);
    EXPECT_EQ(w.diagonals.size(), 1u);

    // A corner added: every diagonal goes at the next save.
    w.setActiveWall(1);
    w.angleClick();
    EXPECT_TRUE(editor.stored()["diagonals"].empty());

    // A stored diagonal naming a missing corner is dropped at load.
    Editor stale(Json {{"points", kSquare},
        {"diagonals",
            {ComplexDiagonal {QStringLiteral("a"), 0, 4, 10}.toJson(),
                ComplexDiagonal {QStringLiteral("b"), 1, 3, 10}.toJson()}}});
    // A square has corners 0 to 3, so end index 4 is one too far. Diagonal "b" stays although its
    // length of 10 is far from the real distance of about 566: loading drops by index, not by
    // length.
    ASSERT_EQ(stale.worker.diagonals.size(), 1u);
    EXPECT_EQ(stale.worker.diagonals.front().id, QStringLiteral("b"));
}

} // namespace
