// The sketch's JSON: which keys are written, the defaults read, the older form.
#include "core/sketch/v2_sketch.h"
#include "ground/json_keys.h"
#include "sketch_shapes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Ordered JSON keeps its keys in the order they were added, so comparing the dumped text checks
// the order of the keys as well as which ones are there.
std::string written(const Json& json)
{
    return json.dump();
}

using SketchShapes::wall;

TEST(V2SketchJson, WritesOnlyTheKeysItHas)
{
    V2Edge arc;
    arc.sketchLengthCm = 250.0;
    // Just above the limit of 0.001, so the radius is written; flat below sits exactly on the
    // limit and its radius is left out.
    arc.radiusCm = 0.0011;
    arc.inside = true;
    V2Edge flat;
    flat.radiusCm = 0.001;
    const struct {
        const char* label;
        Json json;
        const char* expected;
    } cases[] = {
        {"empty sketch", V2Sketch {}.toJson(),
            R"({"originX":0.0,"originY":0.0,"closed":false,"edges":[],"diagonals":[]})"},
        {"arc inside", arc.toJson(), R"({"angleDeg":0.0,"sketchLengthCm":250.0,"radiusCm":0.0011,"inside":true})"},
        {"radius at the limit, outside", flat.toJson(), R"({"angleDeg":0.0,"sketchLengthCm":0.0})"},
        {"typed length", wall(90.0, 300.5).toJson(), R"({"angleDeg":90.0,"sketchLengthCm":300.5,"lengthCm":300.5})"},
        {"planned diagonal", V2Diagonal {0, 2, std::nullopt}.toJson(), R"({"fromIndex":0,"toIndex":2})"},
        {"measured diagonal", V2Diagonal {1, 3, 412.0}.toJson(), R"({"fromIndex":1,"toIndex":3,"lengthCm":412.0})"},
        {"round column", V2Column {10.0, 20.0, 40.0, 40.0, V2ColumnShape::circle}.toJson(),
            R"({"xCm":10.0,"yCm":20.0,"widthCm":40.0,"depthCm":40.0,"shape":"circle"})"},
        {"protrusion", V2Protrusion {}.toJson(),
            R"({"wallIndex":0,"offsetCm":0.0,"lengthCm":50.0,"depthCm":30.0,"thicknessCm":10.0,"outward":true})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.json), c.expected) << c.label;

    // Diagonals stay empty here and their key is still expected, as in the empty sketch above.
    // Columns and protrusions get one entry each because an empty list of either leaves its key
    // out.
    V2Sketch full;
    full.edges = {wall(0, 100)};
    full.columns = {V2Column {}};
    full.protrusions = {V2Protrusion {}};
    std::vector<std::string> keys;
    // Kept in a local because items() only refers to the object: before C++23, looping over the
    // items of a temporary would read a destroyed object.
    const Json json = full.toJson();
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> {"originX", "originY", "closed", "edges", "diagonals", "columns", "protrusions"}));
}

TEST(V2SketchJson, ReadsDefaultsAndRoundTrips)
{
    // Empty objects show the defaults of each record. The index 1.0 is a whole number written as a
    // float and reads as 1.
    const Json read = Json::parse(R"({"edges": [{}], "diagonals": [{"fromIndex": 1.0, "toIndex": 3}],
        "columns": [{}, {"shape": "square", "widthCm": 20}, {"shape": "circle"}], "protrusions": [{}]})");
    const V2Sketch sketch = V2Sketch::fromJson(read);
    EXPECT_EQ(sketch.edges.front(), V2Edge {});
    EXPECT_FALSE(sketch.edges.front().lengthCm.has_value());
    EXPECT_EQ(sketch.diagonals.front(), (V2Diagonal {1, 3, std::nullopt}));
    EXPECT_EQ(sketch.columns[0], (V2Column {0.0, 0.0, 50.0, 50.0, V2ColumnShape::rect}));
    // An unknown word for the shape falls back to rect and the rest of the column is still read; a
    // shape that is not text fails the read instead.
    EXPECT_EQ(sketch.columns[1].shape, V2ColumnShape::rect);
    EXPECT_EQ(sketch.columns[1].widthCm, 20.0);
    EXPECT_EQ(sketch.columns[2].shape, V2ColumnShape::circle);
    EXPECT_EQ(sketch.protrusions.front(), (V2Protrusion {0, 0.0, 50.0, 30.0, 10.0, true}));
    EXPECT_FALSE(sketch.closed);

    // The trip goes through text, so the printed numbers must read back equal too. The radius of
    // 30 is well above the limit; one of 0.001 would not be written and so would be lost.
    V2Sketch drawn;
    drawn.originX = 12.5;
    drawn.closed = true;
    drawn.edges = {wall(0, 400), wall(90, 300), wall(180, 400)};
    drawn.edges[1].radiusCm = 30.0;
    drawn.edges[1].inside = true;
    drawn.diagonals = {V2Diagonal {0, 2, std::nullopt}};
    drawn.columns = {V2Column {100, 100, 40, 30, V2ColumnShape::rect}};
    EXPECT_EQ(V2Sketch::fromJson(Json::parse(drawn.toJson().dump())), drawn);
    EXPECT_EQ(V2Sketch::fromJson(V2Sketch {}.toJson()), V2Sketch {});
}

TEST(V2SketchJson, ReadsTheOlderTurtleForm)
{
    // Without a turn, each next wall heads 90 degrees less than the one before: 0, -90, -180,
    // -270. The last wall has no length and gets 100. That is a default, not the closing distance,
    // which would be 400 after walls of 300, 400 and 300.
    const V2Sketch four = V2Sketch::fromJson(
        Json::parse(R"({"originX": 5, "walls": [{"length": 300}, {"length": 400}, {"length": 300}, {"turn": -90}]})"));
    ASSERT_EQ(four.edges.size(), 4u);
    const double headings[] = {0, -90, -180, -270};
    const double lengths[] = {300, 400, 300, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four.edges[i].angleDeg, headings[i]);
        EXPECT_EQ(four.edges[i].sketchLengthCm, lengths[i]);
        // An older length fills both fields, so it counts as a typed length and not only as a
        // drawn one.
        EXPECT_EQ(four.edges[i].lengthCm, lengths[i]);
    }
    // The input has no closed key, so the reader decides it. These four walls count as closed
    // although their end lies 300 cm from the start; the two walls below do not.
    EXPECT_TRUE(four.closed);
    EXPECT_EQ(four.originX, 5.0);
    EXPECT_FALSE(V2Sketch::fromJson(Json::parse(R"({"walls": [{"turn": 45}, {}]})")).closed);

    // The current form wins over the older one; neither gives an empty sketch.
    const V2Sketch both = V2Sketch::fromJson(Json::parse(R"({"edges": [{"angleDeg": 90}], "walls": [{}, {}, {}]})"));
    ASSERT_EQ(both.edges.size(), 1u);
    EXPECT_EQ(both.edges.front().angleDeg, 90.0);
    // With neither edges nor walls the other keys are not taken over: the origin of 3 and the
    // closed flag are both dropped.
    EXPECT_EQ(V2Sketch::fromJson(Json::parse(R"({"originX": 3, "closed": true})")), V2Sketch {});
}

TEST(V2SketchJson, AValueOfTheWrongKindFailsTheRead)
{
    // Each text is valid JSON with one value of the wrong kind, so the error comes from the reader
    // and not from the parser. A missing key takes its default, but a present key of the wrong
    // kind never does. The empty edges list selects the current form, without which the other keys
    // would be ignored.
    const char* texts[] = {
        R"({"edges": [{"angleDeg": "90"}]})",
        R"({"edges": [5]})",
        R"({"edges": [], "closed": 1})",
        R"({"edges": [], "diagonals": 3})",
        R"({"edges": [], "diagonals": [{"toIndex": "2"}]})",
        R"({"edges": [], "columns": [{"shape": 1}]})",
        R"({"edges": [], "protrusions": [{"outward": "yes"}]})",
        R"({"walls": [{"length": "300"}]})",
        R"({"walls": [[]]})",
        R"({"originX": "0", "edges": []})",
        R"([])",
    };
    for (const char* text : texts)
        EXPECT_THROW(V2Sketch::fromJson(Json::parse(text)), RecordReadError) << text;
}

TEST(V2SketchModel, CountsVerticesAndCopiesDeeply)
{
    V2Sketch sketch;
    // An open chain has one vertex more than it has edges, so no edges still leave the starting
    // point.
    EXPECT_EQ(sketch.vertexCount(), 1);
    sketch.edges = {wall(0, 100), wall(90, 100)};
    EXPECT_EQ(sketch.vertexCount(), 3);
    sketch.edges.push_back(wall(180, 100));
    sketch.edges.push_back(wall(270, 100));
    // Closing makes the last edge end on the first vertex, so four edges give 4 vertices and not
    // 5.
    sketch.closed = true;
    EXPECT_EQ(sketch.vertexCount(), 4);

    sketch.columns = {V2Column {}};
    V2Sketch copy = sketch.copy();
    // If the copy shared its edges or columns with the sketch, these writes would show up in the
    // sketch, which must keep 100 and 0.
    copy.edges.front().lengthCm = 250.0;
    copy.columns.front().xCm = 7.0;
    EXPECT_EQ(sketch.edges.front().lengthCm, 100.0);
    EXPECT_EQ(sketch.columns.front().xCm, 0.0);
}

TEST(V2SketchModel, TravelsInAVariantUnderItsOwnName)
{
    V2Sketch sketch;
    // One edge makes the sketch differ from a default one, which is what value() returns when the
    // variant holds no such type.
    sketch.edges = {wall(0, 100)};
    const QVariant value = QVariant::fromValue(sketch);
    EXPECT_STREQ(value.metaType().name(), "V2Sketch");
    EXPECT_EQ(value.value<V2Sketch>(), sketch);
}

} // namespace
