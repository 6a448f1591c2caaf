// The key readers shared by the server's records and the preference store's: the
// same rules, each refusing with its own error type.
#include "data/models/stored_json.h"
#include "domain/entities/http_entities/wire_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// One input run through both readers. When refused is true the readers must throw, so expected is
// not compared and stays empty.
struct IntCase {
    const char* json;
    std::optional<qint64> expected; // nullopt with refused=false: absent
    bool refused;
};

TEST(JsonKeys, IntegerKeysTruncateRealsAndRefuseWhatDoesNotFit)
{
    // Truncation goes toward zero: -7.9 gives -7, not -8. The largest qint64 passes and one more
    // is refused. 18446744073709551615 fits an unsigned 64-bit number, so a plain cast would
    // quietly turn it into -1. A boolean is refused too, although the JSON library itself would
    // convert it to a number.
    const IntCase cases[] = {
        {R"({"n": 42})", 42, false},
        {R"({"n": -7.9})", -7, false},
        {R"({"n": 3.99})", 3, false},
        {R"({"n": null})", std::nullopt, false},
        {R"({})", std::nullopt, false},
        {R"({"n": 9223372036854775807})", std::numeric_limits<qint64>::max(), false},
        {R"({"n": 9223372036854775808})", std::nullopt, true},
        {R"({"n": 18446744073709551615})", std::nullopt, true},
        {R"({"n": 1e300})", std::nullopt, true},
        {R"({"n": "5"})", std::nullopt, true},
        {R"({"n": true})", std::nullopt, true},
    };
    for (const IntCase& c : cases) {
        const Json json = Json::parse(c.json);
        if (c.refused) {
            EXPECT_THROW(WireJson::readInt(json, "n", "Record"), WireReadError) << c.json;
            EXPECT_THROW(StoredJson::readInt(json, "n", "Record"), StoredRecordError) << c.json;
        } else {
            EXPECT_EQ(WireJson::readInt(json, "n", "Record"), c.expected) << c.json;
            EXPECT_EQ(StoredJson::readInt(json, "n", "Record"), c.expected) << c.json;
        }
    }
}

TEST(JsonKeys, OtherKindsAndMessages)
{
    // "r" is written as an integer on purpose: a real key takes it as 2.0.
    const Json json = Json::parse(R"({"t": "Плитка", "r": 2, "b": false, "wrong": [1]})");
    EXPECT_EQ(WireJson::readText(json, "t", "Record"), QStringLiteral("Плитка"));
    EXPECT_EQ(StoredJson::readReal(json, "r", "Record"), 2.0);
    EXPECT_EQ(StoredJson::readBool(json, "b", "Record"), false);
    try {
        // The message joins the record name, the key, the expected kind and the JSON type found.
        WireJson::readText(json, "wrong", "Work");
        FAIL();
    } catch (const WireReadError& e) {
        EXPECT_STREQ(e.what(), "Work.wrong: expected a text, got array");
    }
    EXPECT_THROW(StoredJson::requireObject(Json::array(), "User"), StoredRecordError);
    // A missing key is refused here, while readInt returns nullopt for it.
    EXPECT_THROW(WireJson::requireInt(json, "missing", "Work"), WireReadError);
}

} // namespace
