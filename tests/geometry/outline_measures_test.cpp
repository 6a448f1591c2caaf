// Outline paths and their six measures, read from the outline's JSON text.

#include "domain/entities/complex_entity.h"
#include "ground/outline_data.h"
#include "ground/plane_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <numbers>

namespace {

using Json = nlohmann::ordered_json;

Json points(std::initializer_list<std::pair<double, double>> corners)
{
    Json list = Json::array();
    for (const auto& [x, y] : corners)
        list.push_back({{"x", x}, {"y", y}});
    return list;
}

// Corners are in centimetres and the height in metres. The data goes in through setData, as JSON;
// tests that need raw text set the data field themselves.
ComplexEntity outline(const Json& data, std::optional<double> height = 2.7)
{
    ComplexEntity complex;
    complex.height = height;
    complex.setData(data);
    return complex;
}

// Areas are in square metres and lengths in metres. The wall perimeter expected below is the
// floor's and the ceiling's together, as in 14 + 14 = 28.
struct Measures {
    double squareFloor, squareCeiling, squareWall, perimeterFloor, perimeterCeiling, perimeterWall;
};

// Takes the entity by value, so the caller's own measures stay as they were. All six must be set
// after the update, since each is dereferenced.
Measures measured(ComplexEntity complex)
{
    complex.updateMeasures();
    return {*complex.squareFloor, *complex.squareCeiling, *complex.squareWall, *complex.perimeterFloor,
        *complex.perimeterCeiling, *complex.perimeterWall};
}

// 4 m by 3 m: floor 12, perimeter 14 and, at a height of 2.7, walls of 14 × 2.7 = 37.8.
const Json kRectangle = points({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
const Json kSquare = points({{0, 0}, {100, 0}, {100, 100}, {0, 100}});

TEST(OutlineMeasures, SampledAreaLessColumns)
{
    struct Case {
        const char* what;
        Json data;
        std::optional<double> height;
        Measures expected;
    };
    const double pi = std::numbers::pi;
    // A 40 × 40 column takes 0.16 from floor and ceiling, 12 - 0.16 = 11.84, and leaves walls and
    // perimeters alone. In the 103 × 100 case the 5 cm steps run round the outline and miss three
    // corners, cutting triangles of 3 × 2 / 2, 2 × 3 / 2 and 1 × 4 / 2 cm², 8 in all. The area
    // less columns stops at 0, and without a height only the wall area is 0.
    const std::vector<Case> cases {
        {"rectangle", {{"points", kRectangle}}, 2.7, {12, 12, 37.8, 14, 14, 28}},
        {"square column", {{"points", kRectangle}, {"v2", {{"columns", {{{"widthCm", 40}, {"depthCm", 40}}}}}}}, 2.7,
            {11.84, 11.84, 37.8, 14, 14, 28}},
        {"round column", {{"points", kRectangle}, {"v2", {{"columns", {{{"widthCm", 40}, {"shape", "circle"}}}}}}}, 2.7,
            {12 - pi * 400 / 10000, 12 - pi * 400 / 10000, 37.8, 14, 14, 28}},
        {"unreadable column counts nothing",
            {{"points", kRectangle}, {"v2", {{"columns", {{{"widthCm", "40"}, {"depthCm", 40}}}}}}}, 2.7,
            {12, 12, 37.8, 14, 14, 28}},
        {"column larger than the outline",
            {{"points", kSquare}, {"v2", {{"columns", {{{"widthCm", 500}, {"depthCm", 500}}}}}}}, 1.0,
            {0, 0, 4, 4, 4, 8}},
        // Corners between the 5 cm samples are cut: 10300 − 8 cm².
        {"103 × 100", {{"points", points({{0, 0}, {103, 0}, {103, 100}, {0, 100}})}}, 1.0,
            {1.0292, 1.0292, 4.06, 4.06, 4.06, 8.12}},
        {"100 × 100", {{"points", kSquare}}, 1.0, {1, 1, 4, 4, 4, 8}},
        {"L shape", {{"points", points({{0, 0}, {400, 0}, {400, 200}, {200, 200}, {200, 400}, {0, 400}})}}, 2.5,
            {12, 12, 40, 16, 16, 32}},
        {"no height yet", {{"points", kSquare}}, std::nullopt, {1, 1, 0, 4, 4, 8}},
        {"corners on one line", {{"points", points({{0, 0}, {100, 0}, {300, 0}})}}, 2.7, {0, 0, 0, 0, 0, 0}},
        {"one corner", {{"points", points({{10, 10}})}}, 2.7, {0, 0, 0, 0, 0, 0}},
        {"no corners", {{"points", Json::array()}}, 2.7, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Measures m = measured(outline(c.data, c.height));
        // The tolerance only absorbs floating-point noise; the loss from sampling is already in
        // the expected values.
        EXPECT_NEAR(m.squareFloor, c.expected.squareFloor, 1e-9);
        EXPECT_NEAR(m.squareCeiling, c.expected.squareCeiling, 1e-9);
        EXPECT_NEAR(m.squareWall, c.expected.squareWall, 1e-9);
        EXPECT_NEAR(m.perimeterFloor, c.expected.perimeterFloor, 1e-9);
        EXPECT_NEAR(m.perimeterCeiling, c.expected.perimeterCeiling, 1e-9);
        EXPECT_NEAR(m.perimeterWall, c.expected.perimeterWall, 1e-9);
    }
    // Exactly, not nearly.
    EXPECT_EQ(measured(outline({{"points", kSquare}})).squareFloor, 1.0);
}

TEST(OutlineMeasures, BowedWallBulgesOutOrIn)
{
    struct Case {
        Json wall;
        double apexY;
        double area; // cm², the square ± half an ellipse of height 50, through its samples
    };
    // Half an ellipse with both half-axes 50 is about 3927 cm², so the expected areas are about
    // 13927 for an outward bow and 6073 for an inward one.
    const double half = std::numbers::pi * 50 * 50 / 2;
    for (const Case& c : std::vector<Case> {
             {{{"wallId", 1}, {"radius", 50}}, -50, 10000 + half},
             {{{"wallId", 1}, {"radius", 50}, {"inside", false}}, -50, 10000 + half},
             {{{"wallId", 1}, {"radius", 50}, {"inside", true}}, 50, 10000 - half},
         }) {
        SCOPED_TRACE(c.wall.dump());
        // Wall 1 is the side from (0, 0) to (100, 0). The square lies at positive y, so an apex at
        // y = -50 is outside it, which is also the result when "inside" is left out.
        const ComplexEntity complex = outline({{"points", kSquare}, {"walls", {c.wall}}});
        const PlanePath path = complex.getPath();
        ASSERT_EQ(path.contours().size(), 1u);
        const auto& contour = path.contours().front();
        ASSERT_EQ(contour.size(), 1u + 48u + 3u); // start, the arc, three straight walls
        // Index 0 is the start and the arc fills 1 to 48, so 24 is its middle.
        EXPECT_NEAR(contour[24].x, 50.0, 1e-9);
        EXPECT_NEAR(contour[24].y, c.apexY, 1e-9);
        // Compared exactly: a rounded end point would leave a small gap or kink where the next
        // wall begins.
        EXPECT_EQ(contour[48], (PlanePoint {100, 0})); // lands on the corner itself
        const Measures m = measured(complex);
        // Brought back to cm². Half a percent, about 70 cm² for the outward bow, leaves room for
        // the chords and samples that cut the curve.
        EXPECT_NEAR(m.squareFloor * 10000, c.area, c.area * 0.005);
    }
}

TEST(OutlineMeasures, StraightWallsAndWallSettings)
{
    // No bow: radius 0, no entry, or a wall whose corners coincide.
    for (const Json& data : {Json {{"points", kSquare}, {"walls", {{{"wallId", 2}, {"radius", 0}}}}},
             Json {{"points", points({{0, 0}, {0, 0}, {100, 0}, {100, 100}, {0, 100}})},
                 {"walls", {{{"wallId", 1}, {"radius", 30}}}}}}) {
        // One start point plus one point for each wall, the closing wall included: 4 corners give
        // 5 points. A bowed wall would bring 48 points in place of one.
        EXPECT_EQ(outline(data).getPath().contours().front().size(), data["points"].size() + 1) << data.dump();
    }

    // A later entry for the same wall wins.
    const ComplexEntity repeated = outline({{"points", kSquare},
        {"walls",
            {{{"wallId", 1}, {"radius", 50}, {"lengthLock", true}},
                {{"wallId", 1}, {"radius", 0}, {"lengthLock", false}}}}});
    const auto walls = repeated.getWallsSettings();
    EXPECT_EQ(walls.at(1)["radius"], 0);
    // An exact 1.0 shows that the path too takes the last entry; the earlier radius of 50 would
    // change the area.
    EXPECT_EQ(measured(repeated).squareFloor, 1.0);

    // Wall 3 has no entry and gets the defaults. Comparing the dumped text also fixes the order of
    // the keys and the radius being written as 0.0.
    EXPECT_EQ(ComplexEntity::getWallSettings(walls, 3).dump(),
        R"({"wallId":3,"lengthLock":false,"positionLock":false,"radius":0.0})");
    // A missing "walls" and a null one both mean no settings, not an error.
    EXPECT_TRUE(outline({{"points", kSquare}}).getWallsSettings().empty());
    EXPECT_TRUE(outline({{"points", kSquare}, {"walls", nullptr}}).getWallsSettings().empty());
}

TEST(OutlineMeasures, PathsOfEmptyOutlines)
{
    // Without corners there is no simple path at all, whereas getPath() on an empty list still
    // returns a path, only an empty one.
    EXPECT_FALSE(outline({{"v", 1}}).getSimplePath().has_value());
    EXPECT_FALSE(outline({{"points", Json::array()}}).getSimplePath().has_value());
    EXPECT_TRUE(outline({{"points", Json::array()}}).getPath().isEmpty());
    const auto polygon = outline({{"points", kSquare}}).getSimplePath();
    ASSERT_TRUE(polygon);
    // The contour repeats its first corner at the end, so it is closed explicitly.
    EXPECT_EQ(polygon->contours().front().back(), (PlanePoint {0, 0}));
    EXPECT_TRUE(polygon->contains({50, 50}));
    EXPECT_FALSE(polygon->contains({50, -50}));
}

TEST(OutlineMeasures, DataKeepsForeignKeysInOrder)
{
    // The text holds what a careless rewrite would change: 0 next to 250.0, "zeta" before "alpha",
    // an empty list and a letter outside ASCII. A JSON type that sorts its keys would put "alpha"
    // first.
    const QString text
        = QStringLiteral(R"({"v":1,"points":[{"x":0,"y":0},{"x":250.0,"y":0}],"zeta":{"b":1,"a":[]},"alpha":"ж"})");
    ComplexEntity complex;
    complex.data = text;
    Json data = complex.getData();
    complex.setData(data);
    EXPECT_EQ(complex.data, text);
}

TEST(OutlineMeasures, UnreadableDataNamesTheFaultAndKeepsMeasures)
{
    struct Case {
        std::optional<QString> data;
        // Only a part of the message, looked up with find(). Points are counted from 0, while a
        // wall is named by its wallId.
        const char* fault;
    };
    for (const Case& c : std::vector<Case> {
             {std::nullopt, "absent"},
             {QStringLiteral("{\"points\":"), "not JSON"},
             {QStringLiteral("[1,2]"), "expected an object"},
             {QStringLiteral("{\"v\":2}"), "\"points\" is absent"},
             {QStringLiteral("{\"points\":{}}"), "\"points\" is not a list"},
             {QStringLiteral("{\"points\":[{\"x\":1}]}"), "point 0 has no numeric \"y\""},
             {QStringLiteral("{\"points\":[{\"x\":1,\"y\":2},{\"x\":\"5\",\"y\":2}]}"), "point 1 has no numeric \"x\""},
             {QStringLiteral("{\"points\":[{\"x\":0,\"y\":0},{\"x\":9,\"y\":0},{\"x\":9,\"y\":9}],"
                             "\"walls\":[{\"wallId\":2,\"radius\":\"5\"}]}"),
                 "wall 2 has a non-numeric \"radius\""},
             {QStringLiteral("{\"points\":[{\"x\":0,\"y\":0},{\"x\":9,\"y\":0},{\"x\":9,\"y\":9}],"
                             "\"walls\":[{\"wallId\":3,\"radius\":5,\"inside\":\"yes\"}]}"),
                 "wall 3 has a non-boolean \"inside\""},
         }) {
        ComplexEntity complex;
        complex.data = c.data;
        complex.height = 2.7;
        // Plausible old measures, those of a 4 m by 3 m room, so that a partial update or a reset
        // to zero would show.
        complex.squareFloor = complex.squareCeiling = 12.0;
        complex.squareWall = 37.8;
        complex.perimeterFloor = complex.perimeterCeiling = 14.0;
        complex.perimeterWall = 28.0;
        const ComplexEntity before = complex;
        try {
            complex.updateMeasures();
            ADD_FAILURE() << "no error for " << c.fault;
        } catch (const OutlineDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // The whole entity must be unchanged, so the data has to be checked before any measure is
        // written. The two wall cases have valid corners, so the fault lies beyond the points.
        EXPECT_EQ(complex, before) << c.fault;
    }
}

} // namespace
