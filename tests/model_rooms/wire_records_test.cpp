// The server's records of room lines, openings and outlines.
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_work_entity.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Checks how work, opening and outline records are read from server JSON, and how a work is
// written back. Reading is tolerant about presence but strict about kind: a missing or null field
// stays empty, while a value of the wrong kind raises SyncReadError for the whole record. Writing
// gives a fixed list of keys, with null where the record has nothing. The ordered JSON type keeps
// keys as inserted, which the order check relies on.
TEST(SyncWorkEntity, NumbersTruncateIntoIntegersAndEverythingIsOptional)
{
    const auto work
        = SyncWorkEntity::fromJson(Json::parse(R"({"report": 2.9, "step": -1.7, "count": 3, "price": 1.5})"));
    EXPECT_EQ(work.report, 2);
    // The fraction is cut towards zero; rounding down would give -2.
    EXPECT_EQ(work.step, -1);
    EXPECT_EQ(work.count, 3.0);
    EXPECT_EQ(work.price, 1.5);
    EXPECT_EQ(work.title, std::nullopt);
    EXPECT_EQ(work.settingWork.has_value(), false);

    const auto empty = SyncWorkEntity::fromJson(Json::parse(R"({"title": null, "settingWork": null})"));
    EXPECT_EQ(empty.title, std::nullopt);
    EXPECT_FALSE(empty.settingWork.has_value());
}

TEST(SyncRecords, AValueOfTheWrongKindFailsTheWholeRead)
{
    struct Case {
        const char* json;
        const char* key;
    };
    // The message must name the record that holds the bad value: a wrong uuid inside settingWork
    // is reported under SyncSettingWorkEntity, not under the work. A boolean does not pass for a
    // number.
    for (const Case& c : std::vector<Case> {
             {R"({"title": 5})", "SyncWorkEntity.title"},
             {R"({"count": "12"})", "SyncWorkEntity.count"},
             {R"({"applicability": true})", "SyncWorkEntity.applicability"},
             {R"({"settingWork": {"uuid": 12}})", "SyncSettingWorkEntity.uuid"},
             {R"({"settingWork": "sw-1"})", "SyncSettingWorkEntity"},
             {R"({"dateUpdate": 1700000000})", "SyncWorkEntity.dateUpdate"},
         }) {
        // Caught by hand because the message is checked as well as the type; the ADD_FAILURE line
        // is reached only when the read did not throw.
        try {
            SyncWorkEntity::fromJson(Json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const SyncReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(SyncHoleEntity::fromJson(Json::parse(R"({"sill": "1"})")), SyncReadError);
    EXPECT_THROW(SyncComplexEntity::fromJson(Json::parse(R"({"data": {"walls": []}})")), SyncReadError);
    EXPECT_THROW(SyncComplexEntity::fromJson(Json::parse(R"([1, 2])")), SyncReadError);
}

TEST(SyncWorkEntity, ToJsonGivesTheEighteenKeysInOrder)
{
    // The keys are deliberately out of order here, so the expected order can only come from
    // toJson.
    const Json source = Json::parse(R"({"dateUpdate": "2024-01-02T03:04:05.000", "uuid": "w",
        "settingWork": {"version": 2, "uuid": "sw", "title": "Грунтовка"}, "price": 100.0, "report": 3})");
    const Json map = SyncWorkEntity::fromJson(source).toJson();
    std::vector<std::string> keys;
    for (const auto& item : map.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> {"title", "report", "reportExec", "reportUUID", "reportUUIDExec", "step", "type",
            "settingWork", "applicability", "applicability_uuid", "measurement", "count", "price", "priceExec", "uuid",
            "roomUUID", "projectUUID", "dateUpdate"}));
    EXPECT_TRUE(map["title"].is_null());
    EXPECT_EQ(map["report"], 3);
    EXPECT_EQ(map["settingWork"], source["settingWork"]); // the nested record as it came
    // Checked in the text, since as JSON numbers 100 and 100.0 compare equal.
    EXPECT_NE(map.dump().find("\"price\":100.0"), std::string::npos); // reals keep ".0"
}

} // namespace
