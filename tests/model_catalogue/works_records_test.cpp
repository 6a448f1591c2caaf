// The catalogue work records: map readers and writers, mappers, entities and the
// copies made from the server's records.
#include "catalogue_checks.h"

#include "data/mappers/setting_work_mapper.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The reader is lenient about numbers and absent values but strict about kinds: 3.7 becomes the id
// 3, the integer 5 becomes the price 5.0, an unknown key is skipped and a null list is read as an
// empty one.
TEST(WorkRecords, MapReadersFollowTheRowRules)
{
    const SettingWorkModel model = SettingWorkModel::fromJson(Json::parse(
        R"({"id": 3.7, "price": 5, "title": null, "isEdited": 0, "version": 9, "unknown": "x", "groups": null,
            "materials": [{"consumption": 2, "settingMaterialObject": {"id": 4, "unit": "кг"}}],
            "dateUpdate": 1700000000123})"));
    EXPECT_EQ(model.id, 3);
    EXPECT_EQ(model.price, 5.0);
    EXPECT_EQ(model.title, std::nullopt);
    EXPECT_EQ(model.dateUpdate, DateTimeValue::fromMillis(1700000000123));
    EXPECT_TRUE(model.groups.isEmpty());
    ASSERT_EQ(model.materials.size(), 1);
    EXPECT_EQ(model.materials.front().consumption, 2.0);
    EXPECT_EQ(model.materials.front().settingMaterialObject->unit, QStringLiteral("кг"));
    // A nested object missing from the map stays null; the reader fills in no defaults, which is
    // the mappers' task.
    EXPECT_EQ(model.materials.front().settingWorkObject, nullptr);

    // Each text has one value of the wrong kind. The string "3" isn't converted to a number, true
    // isn't accepted as a price, and a list must be an array whose items are maps.
    for (const char* bad : {R"({"title": 5})", R"({"id": "3"})", R"({"dateUpdate": "yesterday"})", R"({"groups": {}})",
             R"({"groups": [5]})", R"({"price": true})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SettingWorkModel::fromJson(Json::parse(bad)), RecordReadError);
    }
}

TEST(WorkRecords, WritersWriteEveryKeyInOrderAndTheExchangeFormNestsItsLists)
{
    const PinnedClock clock;
    SettingWorkFields fields;
    fields.id = 1;
    fields.title = QStringLiteral("Группа");
    SettingWorkEntity group(fields);
    group.isEdited = 0;
    group.version = 4;

    // The database form. It has the change mark and the version, which the exchange form below
    // leaves out.
    const Json row = group.deMapDB().toJson();
    std::vector<std::string> keys;
    // The ordered JSON type keeps keys as they were inserted, so this loop sees the writer's own
    // order; the default nlohmann type would sort them.
    for (const auto& [key, value] : row.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "isGroup", "title", "step", "type", "applicability", "applicability_uuid",
            "measurement", "price", "priceExec", "isTop", "sill", "isDefault", "isEdited", "version", "materialCount",
            "worksCount", "uuid", "dateUpdate"}));
    EXPECT_EQ(row["version"], 4);
    EXPECT_TRUE(row["price"].is_null()); // nothing defaulted

    SettingWorkModel exported = group.deMap();
    SettingWorkGroupModel link;
    // A separate copy made before any link is added, so the nested group has empty lists and the
    // output doesn't run in a circle.
    link.groupObj = std::make_shared<SettingWorkModel>(group.deMap());
    exported.addGroup(link);
    // The same link is counted again: adding doesn't look for duplicates, so the works count
    // becomes 2.
    exported.addGroup(link);
    SettingWorkMaterialModel norm;
    norm.settingMaterialObject = SettingMaterialFields {};
    exported.addMaterial(norm);
    EXPECT_EQ(exported.worksCount, 2);
    EXPECT_EQ(exported.materialCount, 1);

    const Json json = exported.toJson();
    EXPECT_FALSE(json.contains("isEdited"));
    EXPECT_FALSE(json.contains("version"));
    EXPECT_EQ(json["groups"][0]["groupObj"]["title"], "Группа");
    // An absent object is written as null and its key isn't dropped.
    EXPECT_TRUE(json["groups"][0]["settingWorkObj"].is_null());
    // The sizes are counts of keys. The records are nearly empty, so they show that unset fields
    // are written too.
    EXPECT_EQ(json["materials"][0].size(), 9u);
    EXPECT_EQ(json["materials"][0]["settingMaterialObject"].size(), 14u);

    // Read back, the exchange form is the same map.
    EXPECT_EQ(SettingWorkModel::fromJson(json).toJson(), json);
}

TEST(WorkRecords, MappersFillDefaultsAndNeverLeaveANestedObjectAbsent)
{
    const PinnedClock clock;
    // Mapping nothing gives a complete work: zeros, empty strings, the current time and a set
    // change mark.
    const SettingWorkEntity work = SettingWorkMapper().mapOne(std::nullopt);
    EXPECT_EQ(work.id, 0);
    EXPECT_EQ(work.price, 0.0);
    EXPECT_EQ(work.priceExec, 0.0);
    EXPECT_EQ(work.title, QString());
    EXPECT_EQ(work.applicability_uuid, QString());
    EXPECT_EQ(work.uuid, QString());
    // Exact equality is possible only because the clock is pinned.
    EXPECT_EQ(work.dateUpdate, clock.now());
    EXPECT_EQ(work.isEdited, 1);
    EXPECT_EQ(work.version, 0);

    SettingWorkFields stored;
    stored.isEdited = 0;
    stored.version = 7;
    // The stored version is kept (a save raises it); the mark is not read back.
    const SettingWorkEntity read = SettingWorkMapper().mapOne(stored);
    // The stored 0 comes back as 1 while version 7 is kept. To learn the stored mark, query the
    // column itself.
    EXPECT_EQ(std::pair(read.isEdited, read.version), (std::pair<qint64, qint64>(1, 7)));

    const SettingWorkGroupEntity link = SettingWorkGroupMapper().mapOne(std::nullopt);
    EXPECT_EQ(link.groupId, 0);
    ASSERT_NE(link.groupObj, nullptr);
    ASSERT_NE(link.settingWorkObj, nullptr);
    EXPECT_EQ(link.settingWorkObj->title, QString());

    const SettingWorkMaterialEntity norm = SettingWorkMaterialMapper().mapOne(std::nullopt);
    EXPECT_EQ(norm.consumption, 0.0);
    EXPECT_EQ(norm.unit, 0.0);
    ASSERT_NE(norm.settingMaterialObject, nullptr);
    EXPECT_EQ(norm.settingMaterialObject->id, 0);
    ASSERT_NE(norm.settingWorkObject, nullptr);
}

TEST(WorkRecords, SaveStampsTheWorkAndALinkSavesItsGroup)
{
    const PinnedClock clock;
    SettingWorkFields fields;
    // A present but empty uuid counts as missing, so the first save replaces it.
    fields.uuid = QString();
    auto group = std::make_shared<SettingWorkEntity>(fields);
    group->save();
    ASSERT_TRUE(isUuidV4(group->uuid));
    const QString first = *group->uuid;
    // The second save keeps the uuid made by the first and still raises the version, giving 2
    // after two saves.
    group->save();
    EXPECT_EQ(group->uuid, first);
    EXPECT_EQ(group->version, 2);
    EXPECT_EQ(group->dateUpdate, clock.now());

    // A link without a group can be saved too: it gets its uuid and there is no group to pass the
    // save on to.
    SettingWorkGroupEntity alone;
    alone.save();
    EXPECT_TRUE(isUuidV4(alone.uuid));
    // The link holds the same group object as the test, so the version raised by its save is
    // visible here: 2 becomes 3.
    SettingWorkGroupEntity link({}, group);
    link.save();
    EXPECT_EQ(group->version, 3);

    // Unlike a link, a norm doesn't save the work it belongs to, so the version stays at 3.
    SettingWorkMaterialEntity norm({}, nullptr, group);
    norm.save();
    EXPECT_TRUE(isUuidV4(norm.uuid));
    EXPECT_EQ(group->version, 3);
}

TEST(WorkRecords, SyncCopies)
{
    const SyncSettingWorkEntity wire = SyncSettingWorkEntity::fromJson(Json::parse(
        R"({"isGroup": 1, "title": "Монтаж", "step": 4, "type": 1, "applicability": 2, "applicability_uuid": "s",
            "measurement": 1, "price": 10, "priceExec": 7.5, "isTop": 1, "sill": 0, "uuid": "w",
            "dateUpdate": "2024-05-01T10:00:00.000", "version": 6,
            "materials": [null, {"settingMaterial": {"title": "Грунт"}, "consumption": 0.5, "unit": 1,
                                 "uuid": "n", "dateUpdate": "2024-05-02T10:00:00.000"}],
            "groups": [{"settingWork": {"version": 1, "uuid": "member"}, "uuid": "l", "dateUpdate": null}]})"));
    // The null item keeps its place in the list, so the real norm is at index 1.
    ASSERT_EQ(wire.materials->size(), 2u);
    EXPECT_FALSE(wire.materials->front().has_value());
    EXPECT_EQ(wire.groups->front()->settingWork->uuid, QStringLiteral("member"));
    EXPECT_EQ(wire.toJson()["materials"][0], nullptr); // kept as it came

    // A new copy takes the server's step, date and version. The counts start at 0 and the mark is
    // clear, since nothing was changed on this device; the id stays unset until the work is
    // stored.
    const SettingWorkEntity created = SettingWorkEntity::createFromSync(wire);
    EXPECT_EQ(created.materialCount, 0);
    EXPECT_EQ(created.worksCount, 0);
    EXPECT_EQ(created.isDefault, 0);
    EXPECT_EQ(created.isEdited, 0);
    EXPECT_EQ(created.version, 6);
    EXPECT_EQ(created.step, 4);
    EXPECT_EQ(created.id, std::nullopt);
    EXPECT_EQ(created.dateUpdate, parseDateTimeText(QStringLiteral("2024-05-01T10:00:00.000")));

    // These values differ from the server's, so the checks show which side wins. The id, step and
    // date stay local, the title and version come from the server, and the material count of 3 is
    // cleared instead of kept.
    SettingWorkFields local;
    local.id = 9;
    local.step = 2;
    local.materialCount = 3;
    local.dateUpdate = DateTimeValue::fromMillis(1);
    SettingWorkEntity updated(local);
    TestAwait::await(updated.updateFromSync(wire));
    EXPECT_EQ(updated.id, 9);
    EXPECT_EQ(updated.step, 2);
    EXPECT_EQ(updated.dateUpdate, DateTimeValue::fromMillis(1));
    EXPECT_EQ(updated.materialCount, std::nullopt);
    EXPECT_EQ(updated.title, QStringLiteral("Монтаж"));
    EXPECT_EQ(std::pair(updated.isEdited, updated.version), (std::pair<qint64, qint64>(0, 6)));

    const SettingWorkMaterialEntity norm = SettingWorkMaterialEntity::createFromSync(*(*wire.materials)[1]);
    // The server's record carries no local ids, so both references are 0 until someone sets them.
    EXPECT_EQ(std::pair(norm.settingWork, norm.settingMaterial),
        (std::pair<std::optional<qint64>, std::optional<qint64>>(0, 0)));
    EXPECT_EQ(norm.consumption, 0.5);
    EXPECT_EQ(norm.id, std::nullopt);
    const SettingWorkGroupEntity link = SettingWorkGroupEntity::createFromSync(*wire.groups->front());
    EXPECT_EQ(link.groupId, 0);
    EXPECT_EQ(link.uuid, QStringLiteral("l"));
    // A copy from the server leaves the group object null, whereas the mapper supplies one of
    // defaults.
    EXPECT_EQ(link.groupObj, nullptr);

    // The first text lacks the version, which is required, and the second gives it as a string.
    // The other two have a valid version and fail inside a nested item, so one bad item rejects
    // the whole record.
    for (const char* bad : {R"({"uuid": "x"})", R"({"version": "1"})", R"({"version": 1, "groups": [{"uuid": "l"}]})",
             R"({"version": 1, "materials": [{"consumption": "a lot"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SyncSettingWorkEntity::fromJson(Json::parse(bad)), SyncReadError);
    }
}

} // namespace
