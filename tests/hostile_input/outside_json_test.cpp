// Reading JSON from outside the program: the nesting limit holds while parsing, so
// a hostile text ends in the error and never reaches a recursive walk.
#include "ground/outside_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string nested(int depth, char open, char close, const std::string& inner = {})
{
    return std::string(static_cast<std::size_t>(depth), open) + inner
        + std::string(static_cast<std::size_t>(depth), close);
}

std::string nestedObjects(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    text += "1";
    text += std::string(static_cast<std::size_t>(depth), '}');
    return text;
}

TEST(OutsideJson, NestingIsLimitedWhileParsing)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    const int limit = OutsideJson::kMaxDepth;
    const Case cases[] = {
        {"arrays at the limit", nested(limit, '[', ']'), true},
        {"arrays one deeper", nested(limit + 1, '[', ']'), false},
        {"objects at the limit", nestedObjects(limit), true},
        {"objects one deeper", nestedObjects(limit + 1), false},
        {"100 000 arrays", nested(100000, '[', ']'), false},
        {"100 000 unclosed arrays", std::string(100000, '['), false},
        {"a deep value inside a flat record", R"({"title":)" + nested(5000, '[', ']') + "}", false},
        {"not JSON", "{\"a\":", false},
        {"empty", "", false},
        {"a plain record", R"({"works":[{"title":"Грунтовка","price":1.5}]})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!OutsideJson::tryParse(c.text).is_discarded(), c.read);
        if (c.read)
            EXPECT_NO_THROW(OutsideJson::parse(c.text));
        else
            EXPECT_THROW(OutsideJson::parse(c.text), OutsideJson::Error);
    }
}

TEST(OutsideJson, TheErrorSaysWhy)
{
    try {
        OutsideJson::parse(nested(1000, '[', ']'));
        FAIL();
    } catch (const OutsideJson::Error& e) {
        EXPECT_NE(std::string(e.what()).find("deeper than 64"), std::string::npos) << e.what();
    }
    try {
        OutsideJson::parse(QByteArrayLiteral("[1,"));
        FAIL();
    } catch (const OutsideJson::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("not JSON", 0), 0U) << e.what();
    }
    // Text and bytes read alike; keys keep the order written.
    EXPECT_EQ(OutsideJson::parse(QStringLiteral(R"({"b":1,"a":"ё"})")).dump(), R"({"b":1,"a":"ё"})");
}

} // namespace
