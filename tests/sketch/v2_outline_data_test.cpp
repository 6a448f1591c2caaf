// The stored wrapper of a sketch: what the save writes and what reading gives back.
#include "sketch_shapes.h"

#include "core/sketch/v2_sketch.h"
#include "domain/entities/complex_entity.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

using SketchShapes::rectangle;
using SketchShapes::wall;

TEST(V2OutlineData, WritesTheSketchWithItsFirstGenerationMirror)
{
    V2Sketch room = rectangle(400, 300);
    room.edges[2].radiusCm = 30;
    room.edges[2].inside = true;
    const QString text = room.toComplexData();
    const Json data = Json::parse(text.toStdString());

    std::vector<std::string> keys;
    for (const auto& item : data.items())
        keys.push_back(item.key());
    // The ordered JSON type keeps keys as they stand in the text, so this checks their order as
    // well as their presence.
    EXPECT_EQ(keys, (std::vector<std::string> {"v", "v2", "points", "walls"}));
    // Compared as text because the library treats 2 and 2.0 as equal numbers; the dump proves that
    // an integer was written.
    EXPECT_EQ(data["v"].dump(), "2");
    const double corners[4][2] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    ASSERT_EQ(data["points"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(data["points"][i]["x"].get<double>(), corners[i][0], 1e-9);
        EXPECT_NEAR(data["points"][i]["y"].get<double>(), corners[i][1], 1e-9);
    }
    // Wall ids count from 1 while the array counts from 0, so index 2 below carries id 3. The
    // radius is written as a floating-point number even when it is zero.
    EXPECT_EQ(
        data["walls"][0].dump(), R"({"wallId":1,"lengthLock":false,"positionLock":false,"inside":false,"radius":0.0})");
    EXPECT_EQ(
        data["walls"][2].dump(), R"({"wallId":3,"lengthLock":false,"positionLock":false,"inside":true,"radius":30.0})");

    EXPECT_TRUE(V2Sketch::dataHasV2(text));
    // The mirror lacks drawn lengths and angles, so full equality depends on what `v2` holds.
    EXPECT_EQ(V2Sketch::fromComplexData(text), room);
}

TEST(V2OutlineData, ReadingNeverFails)
{
    const struct {
        std::optional<QString> text;
        bool hasV2;
        // The two answers are separate. The marker needs a numeric `v` equal to 2, so 2.0 passes
        // and the string "2" fails, and a `v2` that is not null. Whether its content yields walls
        // is decided afterwards, so `[1]` has the marker but gives no sketch.
        bool readsASketch;
    } cases[] = {
        {std::nullopt, false, false},
        {QString(), false, false},
        {QStringLiteral("null"), false, false},
        {QStringLiteral("[]"), false, false},
        {QStringLiteral("{}"), false, false},
        {QStringLiteral("{\"v\": 2, "), false, false},
        {QStringLiteral(R"({"points": [{"x": 0, "y": 0}], "walls": [{"wallId": 1}]})"), false, false},
        {QStringLiteral(R"({"v": 2.0, "v2": {"edges": [{"angleDeg": 0}]}})"), true, true},
        {QStringLiteral(R"({"v": "2", "v2": {"edges": [{"angleDeg": 0}]}})"), false, false},
        {QStringLiteral(R"({"v": 2, "v2": null})"), false, false},
        {QStringLiteral(R"({"v": 2, "v2": [1]})"), true, false}, // opens in the sketch editor, empty
        {QStringLiteral(R"({"v": 2, "v2": {"edges": [{"angleDeg": "north"}]}})"), true, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.text ? c.text->toStdString() : "absent";
        EXPECT_EQ(V2Sketch::dataHasV2(c.text), c.hasV2) << label;
        const V2Sketch sketch = V2Sketch::fromComplexData(c.text);
        EXPECT_EQ(!sketch.edges.empty(), c.readsASketch) << label;
        if (!c.readsASketch) {
            // Unusable input must give a default sketch with nothing half filled in, as with the
            // angle "north", where one bad field discards the wall.
            EXPECT_EQ(sketch, V2Sketch {}) << label;
        }
    }
}

TEST(V2OutlineData, ColumnsLowerTheFloorAreaOfTheStoredOutline)
{
    V2Sketch room = rectangle(400, 300);
    ComplexEntity outline;
    outline.height = 2.7;
    outline.data = room.toComplexData();
    outline.updateMeasures();
    // Copied out now because the second `updateMeasures` overwrites the stored area. The data is
    // in centimetres and the measures in metres: 400 × 300 gives 12 m² and a perimeter of 14 m.
    const double plain = *outline.squareFloor;
    EXPECT_NEAR(plain, 12.0, 0.05);
    EXPECT_NEAR(*outline.perimeterFloor, 14.0, 1e-6);

    room.columns = {V2Column {100, 100, 50, 40, V2ColumnShape::rect}};
    outline.data = room.toComplexData();
    outline.updateMeasures();
    // Taking the difference cancels the room itself and leaves the column: 50 × 40 cm = 2000 cm² =
    // 0.2 m².
    EXPECT_NEAR(plain - *outline.squareFloor, 0.2, 1e-9);
}

} // namespace
