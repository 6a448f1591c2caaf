/*
 * Pins down which stored texts count as a sketch: a numeric v equal to 2 together with a v2 that
 * is not null.
 */
#include "core/sketch/v2_sketch.h"

#include <gtest/gtest.h>

TEST(V2SketchData, TellsASketchEditorOutline)
{
    // 2.0 passes as 2, but the string "2" does not. Absent, empty or unparsable text and roots
    // that are not objects give false instead of throwing.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false}, {QString(), false}, {QStringLiteral("null"), false}, {QStringLiteral("[]"), false},
        {QStringLiteral("{}"), false}, {QStringLiteral("{not json"), false},
        {QStringLiteral(R"({"points": [{"x": 0, "y": 0}], "walls": []})"), false},
        {QStringLiteral(R"({"v": 2, "v2": {}})"), true}, {QStringLiteral(R"({"v": 2.0, "v2": {"walls": []}})"), true},
        {QStringLiteral(R"({"v": "2", "v2": {}})"), false}, {QStringLiteral(R"({"v": 2, "v2": null})"), false},
        {QStringLiteral(R"({"v": 2})"), false}, {QStringLiteral(R"({"v": 1, "v2": {}})"), false},
        {QStringLiteral(R"({"v": 2, "v2": 5})"), true}, // opens in the sketch editor, which reads an empty sketch
    };
    // The message tests the optional first, because an absent text cannot be dereferenced.
    for (const auto& [data, expected] : cases)
        EXPECT_EQ(V2Sketch::dataHasV2(data), expected) << (data ? data->toStdString() : std::string("absent"));
}
