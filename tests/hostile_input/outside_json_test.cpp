// Reading JSON from outside the program: the nesting limit holds while parsing, so
// a hostile text ends in the error and never reaches a recursive walk.
#include "ground/outside_json.h"
#include "same_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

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

// What a reading gives: the value, or the message of its refusal.
using Outcome = std::variant<OutsideJson::Json, std::string>;

Outcome ours(const std::string& text)
{
    try {
        return OutsideJson::parse(text);
    } catch (const OutsideJson::Error& e) {
        return std::string(e.what());
    }
}

Outcome library(const std::string& text)
{
    try {
        return OutsideJson::Json::parse(text);
    } catch (const OutsideJson::Json::exception& e) {
        return std::string("not JSON (") + e.what() + ")";
    }
}

void expectSameOutcome(const std::string& text)
{
    const Outcome a = ours(text);
    const Outcome b = library(text);
    ASSERT_EQ(a.index(), b.index()) << text;
    if (a.index() == 0) {
        EXPECT_TRUE(SameJson::sameValue(std::get<0>(a), std::get<0>(b))) << text;
        EXPECT_EQ(std::get<0>(a).dump(), std::get<0>(b).dump()) << text;
    } else {
        EXPECT_EQ(std::get<1>(a), std::get<1>(b)) << text;
    }
}

// Texts, letters and numbers at the edges of the grammar read to the library's value,
// and every fault ends in the library's own message.
TEST(OutsideJson, ReadsAndRefusesAsTheLibrary)
{
    const std::string texts[] = {
        // letters: the first and last of each length, escapes, pairs of surrogates
        "\"\u0080\u07ff\u0800\uffff\U00010000\U0010ffff\x7f ё\"",
        R"(["\"\\\/\b\f\n\r\t", "\u0000\u001f\u00e9\u0436\uFFFF", "\ud83d\ude00", "a\u0436b\\"])",
        // numbers: signs, zeros, the ends of 64 bits and past them, reals at their edges
        "[0,-0,-0.0,1E5,1e-5,1.5e+3,2E-0,-9223372036854775808,9223372036854775807,18446744073709551615]",
        "[18446744073709551616,-9223372036854775809,1e308,4.9e-324,2.2250738585072014e-308,1e-400]",
        "[0.1000000000000000055511151231257827,123456789012345678901234567890,-1.7976931348623157e308]",
        " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] , \"\" : null , \"b\" : true , \"c\" : false } \n",
        "\xEF\xBB\xBF{\"bom\":1}",
        "\"\"",
        "true",
        "null",
        "-1",
        // faults: each kind once
        "",
        "   ",
        "\xEF\xBB",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "1e+",
        "+1",
        "tru",
        "nul",
        "[1,]",
        "{,}",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "[1 2]",
        "1 x",
        std::string("[1,\0 2]", 7),
        "1e400",
        "-1e400",
        "\"abc",
        "\"a\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\\ud800x\"",
        "\"\x01\"",
        "\"\xc0\x80\"",
        "\"\xc1\xbf\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf0\x80\x80\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\xff\"",
        "\"\x80\"",
        "\"\xd0\"",
        "\"\xe2\x82\"",
        "{\"a\":1}}",
        "[",
        "{\"a\":",
        "{1:2}",
        "[1]]",
        "nulll",
    };
    for (const std::string& text : texts)
        expectSameOutcome(text);

    // Wide objects find their keys through an index: one inside another, and a second
    // at the same depth, each with keys met again.
    const auto wide = [](int count, int distinct, const std::string& inner) {
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += "\"k" + std::to_string(i % distinct) + "\":" + std::to_string(i) + ",";
        return text + "\"in\":" + inner + ",\"k1\":\"last\"}";
    };
    expectSameOutcome("[" + wide(90, 70, wide(40, 17, "[]")) + "," + wide(30, 20, wide(200, 150, "{}")) + "]");

    // Every cut and every change of one byte to a byte that matters in the grammar.
    const std::string sample = "{\"title\":\"Шпаклёвка \\\"A\\\" \\u0436\\ud83d\\ude00\",\"n\":[-12,0,3.5e-2,1E+2,"
                               "18446744073709551615],\"ok\":true,\"no\":false,\"none\":null,\"in\":{\"x\":[{}]}}";
    const char bytes[]
        = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '1', '-', '+', 'e', '.', ' ', '\n', 'u', 'n', 'd', '\x00',
            '\x1f', '\x7f', '\x80', '\xbf', '\xc0', '\xc2', '\xd0', '\xe0', '\xed', '\xf0', '\xf4', '\xf5', '\xff'};
    for (std::size_t at = 0; at <= sample.size(); ++at) {
        expectSameOutcome(sample.substr(0, at));
        if (at == sample.size())
            break;
        for (const char byte : bytes) {
            std::string changed = sample;
            changed[at] = byte;
            expectSameOutcome(changed);
        }
    }
}

} // namespace
