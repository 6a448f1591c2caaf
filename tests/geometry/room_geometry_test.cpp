// A room's quantities: rectangle measures, opening sums, quantity kinds.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/helpers/room_geometry.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

// The round column's expected values are written as multiples of this constant, since a decimal
// typed by hand would have to be exact to within the 1e-9 tolerance.
constexpr double kPi = std::numbers::pi;

// The thirteen opening sums of a room, absent ones read as 0.
struct HoleSums {
    // The zero defaults let a case name just the sums its opening changes. The rest are still
    // compared, so an opening that leaks into a sum it should not touch fails its case.
    qint64 windowCount = 0;
    qint64 doorCount = 0;
    double squareHole = 0;
    double squareWallHole = 0;
    double squareFloorHole = 0;
    double squareCeilingHole = 0;
    double perimeterFloorHole = 0;
    double perimeterCeilingHole = 0;
    double holeWindowJambsPerimeter = 0;
    double holeWindowJambs = 0;
    double holeDoorJambsPerimeter = 0;
    double holeDoorJambs = 0;
    double holeSill = 0;
};

// Compares all thirteen sums of a room with the expected ones. It needs applyHoles to have run on
// the room first, because that call is what fills the sums in these tests.
void expectSums(const RoomEntity& room, const HoleSums& e, const std::string& what)
{
    SCOPED_TRACE(what);
    // The test is for presence, not for a value: a stored 0 passes and an empty sum fails. It has
    // to come before the comparisons, which dereference the sums. A failed ASSERT returns from
    // this helper alone, so a caller's loop goes on to its next case.
    ASSERT_TRUE(room.windowCount && room.doorCount && room.squareHole && room.squareWallHole && room.squareFloorHole
        && room.squareCeilingHole && room.perimeterFloorHole && room.perimeterCeilingHole
        && room.holeWindowJambsPerimeter && room.holeWindowJambs && room.holeDoorJambsPerimeter && room.holeDoorJambs
        && room.holeSill);
    EXPECT_EQ(*room.windowCount, e.windowCount);
    EXPECT_EQ(*room.doorCount, e.doorCount);
    // Products such as 0.3 * 4.2 have no exact binary form, so the areas and lengths get an
    // absolute tolerance. The two counts above are integers and are compared exactly.
    const double tol = 1e-9;
    EXPECT_NEAR(*room.squareHole, e.squareHole, tol);
    EXPECT_NEAR(*room.squareWallHole, e.squareWallHole, tol);
    EXPECT_NEAR(*room.squareFloorHole, e.squareFloorHole, tol);
    EXPECT_NEAR(*room.squareCeilingHole, e.squareCeilingHole, tol);
    EXPECT_NEAR(*room.perimeterFloorHole, e.perimeterFloorHole, tol);
    EXPECT_NEAR(*room.perimeterCeilingHole, e.perimeterCeilingHole, tol);
    EXPECT_NEAR(*room.holeWindowJambsPerimeter, e.holeWindowJambsPerimeter, tol);
    EXPECT_NEAR(*room.holeWindowJambs, e.holeWindowJambs, tol);
    EXPECT_NEAR(*room.holeDoorJambsPerimeter, e.holeDoorJambsPerimeter, tol);
    EXPECT_NEAR(*room.holeDoorJambs, e.holeDoorJambs, tol);
    EXPECT_NEAR(*room.holeSill, e.holeSill, tol);
}

// Checks the gross measures of a 4 x 3 x 2.5 m room with no opening deducted, then those of a room
// with no sizes.
TEST(RoomGeometry, RectangleMeasures)
{
    RoomEntity room;
    room.length = 4.0;
    room.width = 3.0;
    room.height = 2.5;
    RoomGeometry::applySimpleDimensions(room);
    EXPECT_DOUBLE_EQ(*room.squareFloor, 12.0);
    EXPECT_DOUBLE_EQ(*room.squareCeiling, 12.0);
    // The four walls together: 2 * (4 + 3) * 2.5 = 35.
    EXPECT_DOUBLE_EQ(*room.squareWall, 35.0);
    // 2 * (4 + 3) = 14; the ceiling has the same outline, so its perimeter is equal.
    EXPECT_DOUBLE_EQ(*room.perimeterFloor, 14.0);
    EXPECT_DOUBLE_EQ(*room.perimeterCeiling, 14.0);
    EXPECT_DOUBLE_EQ(*room.perimeterWall, 28.0); // along floor and ceiling edge

    RoomEntity blank; // nothing typed yet
    RoomGeometry::applySimpleDimensions(blank);
    // An empty optional does not equal 0.0, so these lines require a stored 0 and not a blank.
    // RoomGeometry::rectangleMeasures, tested below, differs here: it leaves blank what it cannot
    // compute.
    EXPECT_EQ(blank.squareWall, 0.0);
    EXPECT_EQ(blank.perimeterWall, 0.0);
}

// The measures the room editor shows: a size it refuses leaves blank every measure
// made of it (the height only the wall area), and none is computed from a 0.
TEST(RoomGeometry, ARefusedSizeLeavesItsMeasuresBlank)
{
    struct Size {
        // Names the case in the failure trace and is not parsed here; the number handed to the
        // function is the one in `metres`.
        const char* typed;
        std::optional<double> metres; // none: the text is no number
        bool refused;
    };
    // The upper bound is inclusive: 1000 is read and 1000.5 is refused. Zero, a negative size and
    // a text that is no number are refused alike.
    const Size sizes[] = {{"0", 0.0, true}, {"-4", -4.0, true}, {"abc", std::nullopt, true}, {"1e9", 1e9, true},
        {"1000,5", 1000.5, true}, {"1000", 1000.0, false}, {"3", 3.0, false}};
    const char* const names[] = {"length", "width", "height"};
    // The index picks both the name and the slot in `typed`: 0 is the length, 1 the width, 2 the
    // height. With seven sizes for each this makes 21 runs.
    for (int which = 0; which < 3; ++which) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(names[which]) + " " + size.typed);
            // The room of the report: 3 x 4 x 2.7 m, one size replaced.
            std::optional<double> typed[] = {3.0, 4.0, 2.7};
            // The other two sizes stay valid, so a blank measure can come from this one alone.
            typed[which] = size.metres;
            const RoomGeometry::RectangleMeasures m = RoomGeometry::rectangleMeasures(typed[0], typed[1], typed[2]);
            // Height, index 2, takes no part in the floor, the ceiling or the perimeters, so
            // refusing it must leave those shown. An "abc" height still gives the floor area 3 * 4
            // = 12.
            const bool plan = size.refused && which != 2;
            // The wall area is 2 * (length + width) * height, so any one refused size blanks it.
            const bool walls = size.refused;
            EXPECT_EQ(m.squareFloor.has_value(), !plan);
            EXPECT_EQ(m.squareCeiling.has_value(), !plan);
            EXPECT_EQ(m.perimeterFloor.has_value(), !plan);
            EXPECT_EQ(m.perimeterCeiling.has_value(), !plan);
            // Despite its name this goes with the plan measures: it is the floor edge plus the
            // ceiling edge and has no height in it.
            EXPECT_EQ(m.perimeterWall.has_value(), !plan);
            EXPECT_EQ(m.squareWall.has_value(), !walls);
            // A refused size leaves some measures empty, and the comparisons below dereference
            // them.
            if (size.refused)
                continue;
            // What is shown is the rectangle's own product.
            RoomEntity room;
            // The same three sizes go through the other entry point, so the two ways of computing
            // cannot drift apart. With a length of 1000 both must give a floor of 1000 * 4 = 4000.
            room.length = typed[0];
            room.width = typed[1];
            room.height = typed[2];
            RoomGeometry::applySimpleDimensions(room);
            EXPECT_DOUBLE_EQ(*m.squareFloor, *room.squareFloor);
            EXPECT_DOUBLE_EQ(*m.squareWall, *room.squareWall);
            EXPECT_DOUBLE_EQ(*m.perimeterWall, *room.perimeterWall);
        }
    }
    // The room of the report with its width at 0: nothing of 0 / 16,2 / 6 / 12 is shown.
    const RoomGeometry::RectangleMeasures zero = RoomGeometry::rectangleMeasures(3.0, 0.0, 2.7);
    // The optionals are joined by presence, so a stored 0 would fail here as well as a wrong
    // number. Computed blindly, the walls would come to 2 * (3 + 0) * 2.7 = 16.2 and the floor
    // perimeter to 6, which look plausible for a room that has no width.
    EXPECT_FALSE(zero.squareFloor || zero.squareWall || zero.perimeterFloor || zero.perimeterWall);
}

// Runs one opening at a time through applyHoles and checks the complete set of sums, which pins
// both what a type adds and what it must leave alone.
TEST(RoomGeometry, EachOpeningTypeAddsItsOwnSums)
{
    struct Case {
        const char* what;
        // A column covers wall from floor to ceiling, so its wall sum is built on this height and
        // not on the opening's own: a 0.4 x 0.4 column in a 2.7 m room gives 4 * 0.4 * 2.7 = 4.32.
        double roomHeight;
        HoleFields hole;
        HoleSums expected;
    };
    // Window: jambs run up both sides and along one width, 2 * 1.5 + 1.2 = 4.2, and times the 0.3
    // depth give 1.26. One-sided block: the wall loses 1.0 * 1.5 + 0.8 * 2.2 = 3.26, while
    // squareHole keeps the 1.5 alone; with two sides the 1.5 counts twice, 4.76. Columns are
    // negative because they add wall surface. The round one takes its width as diameter: pi * 0.3
    // * 3.0 around and pi * 0.15 * 0.15 on the floor, its own height unused. An unknown type still
    // adds to squareHole and to the sills.
    const std::vector<Case> cases {
        {"window with sill", 2.7, {.type = 0, .length = 0.3, .width = 1.2, .height = 1.5, .sill = 1},
            {.windowCount = 1,
                .squareHole = 1.8,
                .squareWallHole = 1.8,
                .holeWindowJambsPerimeter = 4.2,
                .holeWindowJambs = 1.26,
                .holeSill = 1.2}},
        {"door", 2.7, {.type = 1, .length = 0.2, .width = 0.9, .height = 2.1, .sill = 0},
            {.doorCount = 1,
                .squareHole = 1.89,
                .squareWallHole = 1.89,
                .perimeterFloorHole = 0.9,
                .holeDoorJambsPerimeter = 5.1,
                .holeDoorJambs = 1.02}},
        {"door with sill: width goes to the sills too", 2.7, {.type = 1, .width = 0.9, .height = 2.0, .sill = 1},
            {.doorCount = 1,
                .squareHole = 1.8,
                .squareWallHole = 1.8,
                .perimeterFloorHole = 0.9,
                .holeDoorJambsPerimeter = 4.9,
                .holeSill = 0.9}},
        {"window-door block, one side", 2.7,
            {.type = 2,
                .doorType = 0,
                .length = 0.25,
                .width = 1.0,
                .height = 1.5,
                .doorWidth = 0.8,
                .doorHeight = 2.2},
            {.squareHole = 1.5,
                .squareWallHole = 3.26,
                .perimeterFloorHole = 0.8,
                .holeWindowJambsPerimeter = 6.2,
                .holeWindowJambs = 1.55}},
        {"window-door block, two sides", 2.7,
            {.type = 2,
                .doorType = 1,
                .length = 0.25,
                .width = 1.0,
                .height = 1.5,
                .doorWidth = 0.8,
                .doorHeight = 2.2},
            {.squareHole = 1.5,
                .squareWallHole = 4.76,
                .perimeterFloorHole = 0.8,
                .holeWindowJambsPerimeter = 4.7,
                .holeWindowJambs = 1.175}},
        {"adjacent to the ceiling", 2.7, {.type = 3, .width = 1.0, .height = 0.5},
            {.squareHole = 0.5, .squareWallHole = 0.5, .perimeterCeilingHole = 1.0}},
        {"adjacent to the floor", 2.7, {.type = 4, .width = 1.0, .height = 0.5},
            {.squareHole = 0.5, .squareWallHole = 0.5, .perimeterFloorHole = 1.0}},
        {"through", 2.7, {.type = 5, .width = 1.0, .height = 0.5},
            {.squareHole = 0.5, .squareWallHole = 0.5, .perimeterFloorHole = 1.0, .perimeterCeilingHole = 1.0}},
        {"in the floor", 2.7, {.type = 6, .width = 1.0, .height = 0.5}, {.squareHole = 0.5, .squareFloorHole = 0.5}},
        {"in the ceiling", 2.7, {.type = 7, .width = 1.0, .height = 0.5},
            {.squareHole = 0.5, .squareCeilingHole = 0.5}},
        {"square column", 2.7, {.type = 8, .width = 0.4, .height = 0.4},
            {.squareHole = -4.32, .squareWallHole = -4.32, .squareFloorHole = 0.16, .squareCeilingHole = 0.16}},
        {"round column", 3.0, {.type = 9, .width = 0.3, .height = 0.5},
            {.squareHole = -0.9 * kPi,
                .squareWallHole = -0.9 * kPi,
                .squareFloorHole = kPi * 0.0225,
                .squareCeilingHole = kPi * 0.0225}},
        {"unknown type with sill", 2.7, {.type = 10, .width = 1.0, .height = 0.5, .sill = 1},
            {.squareHole = 0.5, .holeSill = 1.0}},
    };
    for (const Case& c : cases) {
        // A new room for each case keeps one opening's sums out of the next.
        RoomEntity room;
        // Must be set before applyHoles, which needs it for the columns.
        room.height = c.roomHeight;
        RoomGeometry::applyHoles(room, {HoleEntity(c.hole)});
        expectSums(room, c.expected, c.what);
    }
}

// Checks that applyHoles recomputes the sums from the list it is given instead of adding to those
// already in the room.
TEST(RoomGeometry, EmptyOpeningListResetsEverySum)
{
    RoomEntity room;
    room.height = 2.7;
    RoomGeometry::applyHoles(room,
        {HoleEntity({.type = 0, .length = 0.3, .width = 1.2, .height = 1.5, .sill = 1}),
            HoleEntity({.type = 1, .length = 0.2, .width = 0.9, .height = 2.1})});
    // Sums shared by both openings add up, 1.8 + 1.89 = 3.69, while the window and door jambs stay
    // in separate fields.
    expectSums(room,
        {.windowCount = 1,
            .doorCount = 1,
            .squareHole = 3.69,
            .squareWallHole = 3.69,
            .perimeterFloorHole = 0.9,
            .holeWindowJambsPerimeter = 4.2,
            .holeWindowJambs = 1.26,
            .holeDoorJambsPerimeter = 5.1,
            .holeDoorJambs = 1.02,
            .holeSill = 1.2},
        "window and door");
    // Same room, not a new one: if the old sums were kept or merely skipped for an empty list, the
    // 3.69 would still be there.
    RoomGeometry::applyHoles(room, {});
    // The empty braces mean thirteen zeros, and expectSums also requires them to be present, so a
    // reset to blank would fail.
    expectSums(room, {}, "after an empty list");
}

// calcKey looks up a measurement's number, written as text, in the JSON object kept in the
// section. Whatever cannot be looked up gives no key instead of an error.
TEST(RoomGeometry, CalcKeyReadsOnlyAJsonObject)
{
    struct Case {
        std::optional<QString> calc;
        std::optional<qint64> measurement;
        std::optional<QString> expected;
    };
    // The list text has an element at index 1, yet gives nothing, because a position is not a key.
    // An absent measurement is looked up under the empty key: it misses in an object keyed "1" and
    // finds "count" under "". A null value counts as no entry, while a number is turned into its
    // text, 5 into "5".
    const std::vector<Case> cases {
        {std::nullopt, 1, std::nullopt},
        {QString(), 1, std::nullopt},
        {QStringLiteral("not json"), 1, std::nullopt},
        {QStringLiteral("[\"floor_area\",\"floor_area\"]"), 1, std::nullopt},
        {QStringLiteral("{\"1\":\"floor_area\"}"), 1, QStringLiteral("floor_area")},
        {QStringLiteral("{\"1\":\"floor_area\"}"), 2, std::nullopt},
        {QStringLiteral("{\"1\":\"floor_area\"}"), std::nullopt, std::nullopt},
        {QStringLiteral("{\"\":\"count\"}"), std::nullopt, QStringLiteral("count")},
        {QStringLiteral("{\"1\":null}"), 1, std::nullopt},
        {QStringLiteral("{\"3\":5}"), 3, QStringLiteral("5")},
        {QStringLiteral("{\"3\":1.5}"), 3, QStringLiteral("1.5")},
    };
    // A null section is accepted and gives no key, so callers may pass one through.
    EXPECT_EQ(RoomGeometry::calcKey(nullptr, 1), std::nullopt);
    for (const Case& c : cases) {
        SettingApplicabilityEntity section(QStringLiteral("Полы"), std::nullopt, 1, std::nullopt, c.calc);
        // The -1 appears in the failure message alone and stands for an absent measurement.
        EXPECT_EQ(RoomGeometry::calcKey(&section, c.measurement), c.expected)
            << c.calc.value_or(QStringLiteral("<none>")).toStdString() << " at " << c.measurement.value_or(-1);
    }
}

// Gives the room a distinct value in nearly every field, so that a key reading the wrong one shows
// up as a wrong number.
TEST(RoomGeometry, AutoCountGivesEachKindUnclamped)
{
    RoomEntity room;
    room.perimeterCeiling = 14.0;
    room.perimeterCeilingHole = 1.0;
    room.perimeterFloor = 14.0;
    room.perimeterFloorHole = 0.9;
    room.perimeterWall = 28.0;
    room.squareCeiling = 12.0;
    room.squareCeilingHole = 0.5;
    room.squareFloor = 12.0;
    room.squareFloorHole = 13.0; // deductions beyond the gross area stay negative
    room.squareWall = 35.0;
    room.squareWallHole = 3.69;
    room.ceilingThickness = 0.1;
    room.floorThickness = 0.05;
    room.wallThickness = 0.02;
    room.holeSill = 1.2;
    room.holeWindowJambsPerimeter = 4.2;
    room.holeWindowJambs = 1.26;
    room.windowCount = 2;
    room.holeDoorJambsPerimeter = 5.1;
    room.holeDoorJambs = 1.02;
    room.doorCount = 1;

    struct Case {
        std::optional<QString> key;
        // Matters to "window_perimeter": 1 takes the sill total instead of the jambs' perimeter; 0
        // and an absent value both take the jambs.
        std::optional<qint64> sill;
        std::optional<double> expected;
    };
    // Wraps the key in an optional so that the table can also hold a case with no key at all.
    const auto key = [](const char* k) { return std::optional<QString>(QString::fromLatin1(k)); };
    // Areas and perimeters are gross less openings: 14 - 1 = 13 for the ceiling edge, 12 - 13 = -1
    // for the floor. The wall perimeter has no deduction. A thickness kind is the net area times
    // the thickness, so the negative floor carries through: -1 * 0.05 = -0.05, and the walls give
    // 31.31 * 0.02 = 0.6262. "count", an unknown key and a key in the wrong letter case give no
    // value, which differs from a value of 0.
    const std::vector<Case> cases {
        {key("ceil_perimeter"), 0, 13.0},
        {key("floor_perimeter"), 0, 13.1},
        {key("wall_perimeter"), 0, 28.0},
        {key("ceil_area"), 0, 11.5},
        {key("floor_area"), 0, -1.0},
        {key("wall_area"), 0, 31.31},
        {key("ceil_thickness"), 0, 1.15},
        {key("floor_thickness"), 0, -0.05},
        {key("wall_thickness"), 0, 0.6262},
        {key("window_perimeter"), 1, 1.2},
        {key("window_perimeter"), 0, 4.2},
        {key("window_perimeter"), std::nullopt, 4.2},
        {key("window_area"), 0, 1.26},
        {key("window_count"), 0, 2.0},
        {key("hole_door_perimeter"), 0, 5.1},
        {key("hole_door_area"), 0, 1.02},
        {key("door_count"), 0, 1.0},
        {key("count"), 0, std::nullopt},
        {key("Floor_area"), 0, std::nullopt},
        {key("area"), 0, std::nullopt},
        {std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto actual = RoomGeometry::autoCount(c.key, room, c.sill);
        const std::string what = c.key.value_or(QStringLiteral("<none>")).toStdString();
        // Presence is settled first, because the comparison below dereferences both optionals. A
        // mismatch ends the whole test here, not just this case.
        ASSERT_EQ(actual.has_value(), c.expected.has_value()) << what;
        if (actual) {
            EXPECT_NEAR(*actual, *c.expected, 1e-9) << what;
        }
    }
}

// A known kind always gives a number in these cases, even in a room without measures; having no
// value is kept for kinds autoCount does not compute.
TEST(RoomGeometry, AbsentMeasuresCountAsZero)
{
    const RoomEntity room; // nothing measured yet
    // The sill flag is 1, so "window_perimeter" reads the missing sill total here. An empty result
    // would not equal 0.0 and would fail.
    for (const char* k : {"ceil_perimeter", "floor_area", "wall_thickness", "floor_thickness", "ceil_thickness",
             "window_perimeter", "door_count", "window_count"})
        EXPECT_EQ(RoomGeometry::autoCount(QString::fromLatin1(k), room, 1), 0.0) << k;
    EXPECT_EQ(room.getThicknessWall(), 0.0);

    RoomEntity partly;
    partly.squareWall = 20.0; // holes and thickness not yet known
    // Area without thickness gives 0, not the bare area of 20.
    EXPECT_EQ(partly.getThicknessWall(), 0.0);
    partly.wallThickness = 0.1;
    // The missing openings are deducted as 0: (20 - 0) * 0.1 = 2.
    EXPECT_DOUBLE_EQ(partly.getThicknessWall(), 2.0);
}

} // namespace

// workQuantity combines the calcKey and autoCount steps and returns the count passed in, 7 here,
// wherever they give no number. The failure text separates a broken input from a work that simply
// has its own count.
TEST(RoomGeometry, WorkQuantityFallsBackWhereNothingIsMeasured)
{
    RoomEntity room;
    room.squareFloor = 12.0;
    room.squareCeiling = 12.0;
    room.ceilingThickness = 0.1;
    struct Case {
        const char* what;
        std::optional<QString> calc;
        std::optional<qint64> measurement;
        bool withRoom;
        // When false a null room is passed, which counts as a failure if the kind has to be
        // measured.
        bool withThickness;
        // 7.0 means the passed count came back; the measured results are 12 and 1.2, so the two
        // cannot be confused.
        double expected;
        bool failed;
    };
    // Three numbers for three outcomes: 1 is measured, 2 depends on a thickness, 3 names a kind
    // that autoCount leaves without a value. Number 4 is deliberately absent.
    const QString floorOrThickness = QStringLiteral("{\"1\":\"floor_area\",\"2\":\"ceil_thickness\",\"3\":\"count\"}");
    // With thickness allowed, number 2 gives 12 * 0.1 = 1.2; without it the passed count returns
    // and no failure is reported. A section without calc is equally quiet, whereas a calc that is
    // not JSON reports one. The floor is 12 in full because the room has no openings.
    const std::vector<Case> cases {
        {"measured kind", floorOrThickness, 1, true, true, 12.0, false},
        {"no calc", std::nullopt, 1, true, true, 7.0, false},
        {"no entry", floorOrThickness, 4, true, true, 7.0, false},
        {"own count", floorOrThickness, 3, true, true, 7.0, false},
        {"unreadable calc", QStringLiteral("not json"), 1, true, true, 7.0, true},
        {"no room", floorOrThickness, 1, false, true, 7.0, true},
        {"thickness", floorOrThickness, 2, true, true, 1.2, false},
        {"thickness unknown", floorOrThickness, 2, true, false, 7.0, false},
    };
    for (const Case& c : cases) {
        SettingApplicabilityEntity section(QStringLiteral("Полы"), std::nullopt, 1, std::nullopt, c.calc);
        // Declared inside the loop, so a text left by one case cannot make the next look failed.
        QString failure;
        const double count = RoomGeometry::workQuantity(
            &section, c.measurement, c.withRoom ? &room : nullptr, std::nullopt, 7.0, failure, c.withThickness);
        EXPECT_NEAR(count, c.expected, 1e-9) << c.what;
        EXPECT_EQ(!failure.isEmpty(), c.failed) << c.what;
    }
    QString failure;
    // A null section also returns the passed count, here 1, even though a usable room is given.
    // The thickness flag is left to its default.
    EXPECT_EQ(RoomGeometry::workQuantity(nullptr, 1, &room, std::nullopt, 1.0, failure), 1.0);
}
