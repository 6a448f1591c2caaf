// Material lines from the server and the lookup of their catalogue material.

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/repository/material_repository.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace {

// Follows a material line from server JSON into a local MaterialEntity, and from a stored line to
// its catalogue material. The record parsed here goes through createFromSync and updateFromSync,
// which must leave local row ids alone. The lookup test writes a catalogue row by SQL and asks the
// repository for it. The two halves differ in how they link: the server nests a record with its
// own uuid, while a local line holds a row id.
SyncMaterialEntity wireMaterial()
{
    return SyncMaterialEntity::fromJson(nlohmann::ordered_json::parse(R"({
        "title": "Грунт", "account": 3.0, "accountUUID": "inv-1", "measurement": 9, "unit": "л", "count": 2,
        "price": 350.5, "uuid": "m-1", "dateUpdate": "2001-01-01T00:00:00.000",
        "settingMaterial": {"uuid": "sm-1", "title": "Грунт", "price": 1}
    })"));
}

TEST(MaterialEntity, CopiesFromTheServerKeepLocalIdsAndStampOnlyNewLines)
{
    // Has to be pinned before createFromSync, because a new line takes its dateUpdate from the
    // clock (31337) and not from the 2001 date in the JSON.
    PinnedClock clock(31337);
    const SyncMaterialEntity wire = wireMaterial();
    ASSERT_TRUE(wire.settingMaterial);
    EXPECT_EQ(wire.settingMaterial->uuid, QStringLiteral("sm-1"));

    const MaterialEntity created = MaterialEntity::createFromSync(wire);
    EXPECT_EQ(created.account, 3);
    EXPECT_EQ(created.accountUUID, QStringLiteral("inv-1"));
    EXPECT_EQ(created.unit, QStringLiteral("л"));
    EXPECT_EQ(created.count, 2.0);
    EXPECT_EQ(created.uuid, QStringLiteral("m-1"));
    // The record carries no local row ids, so these stay absent. That includes settingMaterial,
    // although "sm-1" came nested: its uuid is not turned into a row id here.
    EXPECT_EQ(created.id, std::nullopt);
    EXPECT_EQ(created.room, std::nullopt);
    EXPECT_EQ(created.project, std::nullopt);
    EXPECT_EQ(created.settingMaterial, std::nullopt);
    EXPECT_EQ(created.dateUpdate, (DateTimeValue {31337, false}));

    // The stored date 5 differs from both the pinned clock and the server's date, so the check
    // after the update shows that neither replaced it.
    MaterialEntity local({.id = 1,
        .room = 2,
        .project = 3,
        .title = QStringLiteral("old"),
        .settingMaterial = 4,
        .dateUpdate = DateTimeValue {5, false}});
    local.updateFromSync(wire);
    EXPECT_EQ(local.id, 1);
    EXPECT_EQ(local.room, 2);
    EXPECT_EQ(local.project, 3);
    EXPECT_EQ(local.settingMaterial, 4);
    EXPECT_EQ(local.title, QStringLiteral("Грунт"));
    EXPECT_EQ(local.price, 350.5);
    EXPECT_EQ(local.dateUpdate, (DateTimeValue {5, false}));

    // A wrong kind inside the nested record fails the outer read too; the line is not returned
    // without its material.
    EXPECT_THROW(SyncMaterialEntity::fromJson(nlohmann::ordered_json::parse(R"({"settingMaterial": {"uuid": 1}})")),
        SyncReadError);
    EXPECT_THROW(SyncMaterialEntity::fromJson(nlohmann::ordered_json::parse(R"({"unit": 3})")), SyncReadError);
}

TEST(MaterialRepository, FindsTheCatalogueMaterialOfALine)
{
    const auto owned = TestDatabase::freshProvider();
    DatabaseProvider& provider = *owned;
    auto db = TestAwait::await(provider.database());
    TestAwait::await(db->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO SettingMaterial (id, title, uuid) VALUES (?, ?, ?)"),
            {QVariant::fromValue<qint64>(900001), QStringLiteral("Шпаклёвка"), QStringLiteral("sm-9")});
    }));

    MaterialRepository repository(provider);
    const MaterialEntity linked({.settingMaterial = 900001});
    const auto found = TestAwait::await(repository.getFutureSettingMaterial(linked));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Шпаклёвка"));
    // A line with no link and a link to a row that does not exist both give an empty result, not
    // an exception.
    EXPECT_FALSE(TestAwait::await(repository.getFutureSettingMaterial(MaterialEntity())));
    EXPECT_FALSE(TestAwait::await(repository.getFutureSettingMaterial(MaterialEntity({.settingMaterial = 900002}))));

    TestAwait::await(provider.close());
}

} // namespace
