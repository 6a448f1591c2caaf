// Work and material lines, openings and outlines: construction, save, copies.

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_work_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/work_entity.h"
#include "ground/date_time_value.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

// The uuid that section index 4 resolves to. The table of cases and the server message below both
// use index 4, so this must stay equal to the fifth built-in section uuid.
const QString kWindows = QStringLiteral("a4060e75-04b7-40b1-87c3-5353b186a26c");

// The constructor fills in the section uuid when it is absent or empty and the index lies between
// 0 and 8. A uuid that was given wins over the index.
TEST(WorkEntity, SectionUuidComesFromTheIndexOnlyWhenMissing)
{
    struct Case {
        std::optional<qint64> applicability;
        std::optional<QString> given;
        std::optional<QString> expected;
    };
    // Paired with the valid index 2 below, to show that a lookup which would succeed still does
    // not replace a given uuid.
    const QString own = QStringLiteral("11111111-2222-4333-8444-555555555555");
    for (const Case& c : std::vector<Case> {
             {4, QString(), kWindows},
             {4, std::nullopt, kWindows},
             {0, std::nullopt, WorkEntity::builtInSectionUuids().at(0)},
             {8, QString(), QStringLiteral("115e6d20-5ea2-4c98-b7eb-c96aff240b14")},
             {2, own, own},
             // Outside the nine built-in sections: the section uuid stays as given.
             {9, QString(), QString()},
             {-1, std::nullopt, std::nullopt},
             {std::nullopt, QString(), QString()},
         }) {
        const WorkEntity work({.applicability = c.applicability, .applicability_uuid = c.given});
        // The index is printed on failure to identify the case; -99 marks an absent one, as -1 is
        // a real case.
        EXPECT_EQ(work.applicability_uuid, c.expected) << c.applicability.value_or(-99);
    }
    EXPECT_EQ(WorkEntity::builtInSectionUuids().size(), 9);
}

TEST(Entities, SaveFillsAMissingUuidAndStampsTheTime)
{
    PinnedClock clock(777);
    // A generic lambda, so one check serves all four types; it needs only uuid, dateUpdate and
    // save(). The entity is taken by value and changed freely.
    auto check = [](auto entity) {
        entity.uuid = QString();
        entity.save();
        EXPECT_TRUE(isUuidV4(entity.uuid));
        EXPECT_EQ(entity.dateUpdate, (DateTimeValue {777, false}));
        const QString kept = QStringLiteral("keep-me");
        entity.uuid = kept;
        // The second save finds a uuid in place and must leave it, even though the text is not in
        // uuid form.
        entity.save();
        EXPECT_EQ(entity.uuid, kept);
    };
    check(WorkEntity());
    check(MaterialEntity());
    check(HoleEntity());
    check(ComplexEntity());
}

// The message shared by the work tests. Its numbers are chosen to tell fields apart: report 4
// against reportExec 5, price 300 against priceExec 700. The section uuid is empty while the index
// is 4, which shows whether the constructor's fill-in ran.
SyncWorkEntity wireWork()
{
    return SyncWorkEntity::fromJson(nlohmann::ordered_json::parse(R"({
        "title": "Покраска", "report": 4, "reportExec": 5, "reportUUID": "r1", "reportUUIDExec": "r2",
        "step": 2, "type": 1, "settingWork": {"uuid": "sw-1", "version": 3}, "applicability": 4,
        "applicability_uuid": "", "measurement": 1, "count": 12.5, "price": 300, "priceExec": 700,
        "uuid": "w-1", "roomUUID": "room-1", "projectUUID": "p-1", "dateUpdate": "2024-03-05T14:07:09.120"
    })"));
}

TEST(WorkEntity, CreateFromSyncTakesEveryWireValue)
{
    const WorkEntity work = WorkEntity::createFromSync(wireWork());
    EXPECT_EQ(work.id, std::nullopt);
    EXPECT_EQ(work.room, std::nullopt);
    // The server sends an object with a uuid and a version here, not a local row id, so the local
    // reference stays absent.
    EXPECT_EQ(work.settingWork, std::nullopt);
    EXPECT_EQ(work.report, 4);
    EXPECT_EQ(work.reportExec, 5);
    EXPECT_EQ(work.priceExec, 700.0);
    EXPECT_EQ(work.price, 300.0);
    EXPECT_EQ(work.applicability_uuid, kWindows); // constructor rule
    EXPECT_EQ(work.title, QStringLiteral("Покраска"));
    EXPECT_EQ(work.dateUpdate, parseDateTimeText(QStringLiteral("2024-03-05T14:07:09.120")));
}

// The local values differ from those in the message, so a kept value cannot be mistaken for a
// copied one: report 3 against 4, priceExec 500 against 700. The same fields are taken over when a
// line is created from the server.
TEST(WorkEntity, UpdateFromSyncKeepsLocalIdsAndExecutorPrice)
{
    WorkEntity work({.id = 1,
        .room = 2,
        .report = 3,
        .reportExec = 4,
        .settingWork = 9,
        .applicability = 1,
        .applicability_uuid = QStringLiteral("mine"),
        .priceExec = 500.0});
    TestAwait::await(work.updateFromSync(wireWork()));
    EXPECT_EQ(work.id, 1);
    EXPECT_EQ(work.room, 2);
    EXPECT_EQ(work.report, 3);
    EXPECT_EQ(work.reportExec, 4);
    EXPECT_EQ(work.settingWork, 9);
    EXPECT_EQ(work.priceExec, 500.0);
    // The report's uuid follows the server even though its local number, 3, is kept.
    EXPECT_EQ(work.reportUUID, QStringLiteral("r1"));
    EXPECT_EQ(work.applicability, 4);
    EXPECT_EQ(work.applicability_uuid, QString()); // copied as sent; the constructor rule does not run
    EXPECT_EQ(work.uuid, QStringLiteral("w-1"));
}

// An update parses the date only after copying the other fields. When the date is bad, the entity
// is left partly updated, with the new title and the old date, so a caller that catches the error
// must not treat it as unchanged. Creation gives no entity at all in that case.
TEST(WorkEntity, BadWireDateFailsCreateAndFailsUpdateAfterCopying)
{
    SyncWorkEntity wire = wireWork();
    // Set on the object after reading, so the failure comes from the entity's date parsing and not
    // from the JSON reader.
    wire.dateUpdate = QStringLiteral("5 March");
    EXPECT_THROW(WorkEntity::createFromSync(wire), DateFormatError);
    WorkEntity work({.title = QStringLiteral("old"), .dateUpdate = DateTimeValue {1, false}});
    EXPECT_THROW(TestAwait::await(work.updateFromSync(wire)), DateFormatError);
    EXPECT_EQ(work.title, QStringLiteral("Покраска"));
    EXPECT_EQ(work.dateUpdate, (DateTimeValue {1, false}));
    wire.dateUpdate.reset(); // absent stays absent
    EXPECT_EQ(WorkEntity::createFromSync(wire).dateUpdate, std::nullopt);
}

TEST(MaterialEntity, CopyWithChangesOnlyTheCount)
{
    const MaterialEntity line({.id = 3,
        .room = 1,
        .project = 2,
        .account = 4,
        .accountUUID = QStringLiteral("a"),
        .count = 1.0,
        .uuid = QStringLiteral("m")});
    const MaterialEntity copy = line.copyWith(2.5);
    EXPECT_EQ(copy.count, 2.5);
    EXPECT_EQ(line.count, 1.0);
    // Undoing the one expected change and comparing the whole entity catches any other field the
    // copy lost or altered.
    MaterialEntity back = copy;
    back.count = 1.0;
    EXPECT_EQ(back, line);
}

// An absent argument means keep the old value, so copyWith cannot make a field absent. Empty text
// is a value and does replace the old uuid.
TEST(HoleEntity, CopyWithKeepsAbsentArgumentsAndTakesEmptyText)
{
    const HoleEntity hole({.id = 5,
        .room = 1,
        .type = 2,
        .width = 0.9,
        .uuid = QStringLiteral("h"),
        .dateUpdate = DateTimeValue {10, false}});
    const HoleEntity same = hole.copyWith({.uuid = std::nullopt});
    EXPECT_EQ(same, hole);
    const HoleEntity moved = hole.copyWith({.room = 8, .width = 1.2, .uuid = QString()});
    EXPECT_EQ(moved.id, 5);
    EXPECT_EQ(moved.room, 8);
    EXPECT_EQ(moved.width, 1.2);
    EXPECT_EQ(moved.type, 2);
    EXPECT_EQ(moved.uuid, QString());
    EXPECT_EQ(moved.dateUpdate, hole.dateUpdate);
}

TEST(ComplexEntity, CopyWithScaleKeepsEverythingElse)
{
    // Many fields are filled with values of their own, so the comparison at the end can notice one
    // that the copy dropped.
    const ComplexEntity outline({.id = 1,
        .room = 2,
        .data = QStringLiteral("{}"),
        .mScaleFactor = 1.0,
        .aX = 3,
        .aY = 4,
        .rotation = 90,
        .height = 2.7,
        .squareFloor = 10,
        .squareWall = 20,
        .squareCeiling = 10,
        .perimeterFloor = 13,
        .perimeterWall = 13,
        .perimeterCeiling = 13,
        .uuid = QStringLiteral("c"),
        .dateUpdate = DateTimeValue {10, false}});
    ComplexEntity copy = outline.copyWith({.mScaleFactor = 2.0});
    EXPECT_EQ(copy.mScaleFactor, 2.0);
    copy.mScaleFactor = 1.0;
    EXPECT_EQ(copy, outline);
}

// A new opening or outline is stamped with the current time, whatever date the message carries,
// while an update leaves the local date, id and room as they are.
TEST(Entities, OpeningAndOutlineCopiesFromTheServer)
{
    PinnedClock clock(4242);
    // The message carries a date from 2020 to show that creation uses the pinned clock, 4242,
    // instead.
    const auto holeWire = SyncHoleEntity::fromJson(nlohmann::ordered_json::parse(
        R"({"type": 1, "doorType": 1, "length": 0.2, "width": 0.9, "height": 2.1, "doorWidth": 0, "doorHeight": 0,
            "sill": 1.0, "uuid": "h-1", "dateUpdate": "2020-01-01T00:00:00.000"})"));
    const HoleEntity created = HoleEntity::createFromSync(holeWire);
    EXPECT_EQ(created.sill, 1);
    EXPECT_EQ(created.room, std::nullopt);
    EXPECT_EQ(created.dateUpdate, (DateTimeValue {4242, false}));
    HoleEntity local({.id = 7, .room = 3, .dateUpdate = DateTimeValue {1, false}});
    local.updateFromSync(holeWire);
    EXPECT_EQ(local.id, 7);
    EXPECT_EQ(local.room, 3);
    EXPECT_EQ(local.width, 0.9);
    EXPECT_EQ(local.dateUpdate, (DateTimeValue {1, false}));

    // The data field is itself JSON, but it travels as text and is stored unparsed. This message
    // has no date at all.
    const auto outlineWire = SyncComplexEntity::fromJson(nlohmann::ordered_json::parse(
        R"({"data": "{\"v\":2}", "rotation": 0, "height": 2.7, "squareFloor": 12.5, "uuid": "c-1"})"));
    EXPECT_EQ(ComplexEntity::createFromSync(outlineWire).rotation, 0.0);
    EXPECT_EQ(ComplexEntity::createFromSync(outlineWire).dateUpdate, (DateTimeValue {4242, false}));
    ComplexEntity outline({.id = 2, .room = 3, .rotation = 90, .dateUpdate = DateTimeValue {1, false}});
    outline.updateFromSync(outlineWire);
    // The message says 0, which creation accepts, but the update keeps the local 90.
    EXPECT_EQ(outline.rotation, 90.0);
    EXPECT_EQ(outline.squareFloor, 12.5);
    EXPECT_EQ(outline.data, QStringLiteral("{\"v\":2}"));
    EXPECT_EQ(outline.dateUpdate, (DateTimeValue {1, false}));
}

// Fields that were never set stay absent in the record; they do not turn into zeros, empty text or
// the current time.
TEST(Entities, DeMapCopiesWithoutDefaults)
{
    const WorkEntity work({.id = 1, .title = QStringLiteral("t")});
    const WorkFields record = work.deMap(work);
    EXPECT_EQ(record.id, 1);
    EXPECT_EQ(record.count, std::nullopt);
    EXPECT_EQ(record.uuid, std::nullopt);
    EXPECT_EQ(record.dateUpdate, std::nullopt);
}

} // namespace
