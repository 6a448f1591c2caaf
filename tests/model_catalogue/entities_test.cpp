/*
 * Checks how catalogue entities are built, saved and exchanged with the server's JSON records. A
 * JSON text passes through a record's fromJson; createFromSync then makes a new entity from it,
 * while updateFromSync lays it over a local one, which keeps its id and update time. Saving gives
 * an entity a uuid when it has none. The time comes from a pinned clock wherever an entity takes
 * the present moment, so tests that depend on it create the clock first. The last tests hold the
 * written form of the records and the input they refuse.
 */
#include "catalogue_checks.h"
#include "domain/entities/http_entities/sync_json.h"

#include "domain/entities/applicability_entity.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"
#include "domain/entities/http_entities/sync_work_applicability_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_step_entity.h"

#include <gtest/gtest.h>

namespace {

using CatalogueChecks::PinnedClock;
using Json = nlohmann::ordered_json;

// Has to differ from the pinned clock's time, so that a date that was kept can be told from one
// set anew.
const DateTimeValue kEarlier {1600000000000000, false};

TEST(SettingApplicabilityEntity, ConstructorAndSaveKeepAGivenDate)
{
    PinnedClock clock;
    // Without a date the constructor takes the present one, before any save.
    SettingApplicabilityEntity fresh(std::nullopt, std::nullopt, 0);
    EXPECT_EQ(fresh.dateUpdate, clock.now());

    // The uuid is present but empty, and save treats that like a missing one.
    SettingApplicabilityEntity dated(QStringLiteral("Пол"), kEarlier, 3, QString());
    dated.save();
    EXPECT_TRUE(isUuidV4(dated.uuid));
    EXPECT_EQ(dated.dateUpdate, kEarlier); // saving does not move the update time
    const QString first = *dated.uuid;
    // A second save must not give another uuid, since other records refer to the section by it.
    dated.save();
    EXPECT_EQ(dated.uuid, first);

    // Save fills in a date that is missing, though it leaves a given one alone.
    dated.dateUpdate.reset();
    dated.save();
    EXPECT_EQ(dated.dateUpdate, clock.now());
}

TEST(SettingApplicabilityEntity, HeadingsForARoom)
{
    PinnedClock clock;
    // No title, but a date and a uuid, to show which of them pass to the heading and which get a
    // default.
    const SettingApplicabilityEntity section(std::nullopt, kEarlier, 1, QStringLiteral("U"));
    const ApplicabilityEntity a = section.getApplicabilityEntity();
    const ApplicabilityEntity b = section.getApplicabilityEntity();
    EXPECT_EQ(a.title, QString());
    EXPECT_EQ(a.applicability_uuid, QStringLiteral("U"));
    EXPECT_TRUE(isUuidV4(a.uuid));
    // Two headings from one section share applicability_uuid and differ in their own uuid, so the
    // same section can be used in several rooms.
    EXPECT_NE(a.uuid, b.uuid);
    // The numbers and texts start at zero and empty, while id and room stay absent until the
    // heading is stored.
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.sum, 0.0);
    EXPECT_EQ(a.applicability, 0);
    EXPECT_EQ(a.comment, QString());
    EXPECT_EQ(a.roomUUID, QString());
    EXPECT_EQ(a.dateUpdate, kEarlier);
    EXPECT_FALSE(a.id);
    EXPECT_FALSE(a.room);

    // Without a section uuid each call makes up another, so two headings of this section do not
    // share one. Saving the section first gives it a lasting uuid.
    SettingApplicabilityEntity noUuid(QStringLiteral("Окна"), std::nullopt, 1);
    const ApplicabilityEntity c = noUuid.getApplicabilityEntity();
    const ApplicabilityEntity d = noUuid.getApplicabilityEntity();
    EXPECT_TRUE(isUuidV4(c.applicability_uuid));
    EXPECT_NE(c.applicability_uuid, d.applicability_uuid);
    EXPECT_FALSE(noUuid.uuid); // not stored back
    EXPECT_EQ(c.title, QStringLiteral("Окна"));

    // An empty section uuid is used unchanged.
    const SettingApplicabilityEntity empty(std::nullopt, kEarlier, 1, QString());
    EXPECT_EQ(empty.getApplicabilityEntity().applicability_uuid, QString());
}

TEST(SettingApplicabilityEntity, TextForm)
{
    const SettingApplicabilityEntity section(
        QStringLiteral("Стены"), DateTimeValue {0, false}, 2, std::nullopt, QStringLiteral("{}"));
    // Absent values print as null, and calc is printed as it stands, without quotes.
    EXPECT_EQ(section.toString(),
        QStringLiteral("SettingApplicabilityEntity{title: Стены, uuid: null, dateUpdate: "
                       "1970-01-01T00:00:00.000, sort: 2, calc: {}, count: null}"));
}

TEST(ApplicabilityEntity, SaveAndServerCopies)
{
    PinnedClock clock;
    const auto sync = SyncWorkApplicabilityEntity::fromJson(Json::parse(R"({
        "title": "Потолок", "applicability": 0, "applicability_uuid": "s-1", "count": 3.7, "sum": 1200,
        "comment": "c", "uuid": "h-1", "roomUUID": "r-1", "dateUpdate": "2020-01-01T00:00:00.000"})"));
    EXPECT_EQ(sync.count, 3); // an integer key truncates

    const ApplicabilityEntity created = ApplicabilityEntity::createFromSync(sync);
    // The update time is that of the clock, not the 2020 date the server sent. Materials and steps
    // differ in this: they take over the server's date.
    EXPECT_EQ(created,
        ApplicabilityEntity({.id = std::nullopt,
            .room = std::nullopt,
            .roomUUID = "r-1",
            .title = "Потолок",
            .applicability = 0,
            .applicability_uuid = "s-1",
            .count = 3,
            .sum = 1200.0,
            .comment = "c",
            .uuid = "h-1",
            .dateUpdate = clock.now()}));

    // Holds an id, a room and a date the server's copy must not touch, and a title and uuid it
    // must replace.
    ApplicabilityEntity local({.id = 5, .room = 9, .title = "old", .uuid = "x", .dateUpdate = kEarlier});
    local.updateFromSync(sync);
    EXPECT_EQ(local.id, 5);
    EXPECT_EQ(local.room, 9);
    EXPECT_EQ(local.dateUpdate, kEarlier);
    EXPECT_EQ(local.title, QStringLiteral("Потолок"));
    EXPECT_EQ(local.uuid, QStringLiteral("h-1"));
    EXPECT_EQ(local.roomUUID, QStringLiteral("r-1"));

    local.save();
    EXPECT_EQ(local.uuid, QStringLiteral("h-1"));
    // Here save does move the update time, even over a given date, unlike the save of a section
    // above.
    EXPECT_EQ(local.dateUpdate, clock.now());
    ApplicabilityEntity blank({.uuid = QString()});
    blank.save();
    EXPECT_TRUE(isUuidV4(blank.uuid));
}

TEST(SettingMaterialEntity, SaveMarksANewMaterialOnce)
{
    PinnedClock clock;
    // The mark is not set by construction; it appears when save meets the empty uuid.
    SettingMaterialEntity material({.title = "Грунт", .uuid = QString()});
    EXPECT_FALSE(material.isNew);
    material.save();
    EXPECT_TRUE(material.isNew);
    EXPECT_TRUE(isUuidV4(material.uuid));
    EXPECT_EQ(material.dateUpdate, clock.now());
    const QString uuid = *material.uuid;
    // By now the uuid is filled in, so this save no longer sees a new material. The mark must
    // survive it, or saving twice would lose the news that the material is new.
    material.save();
    EXPECT_TRUE(material.isNew);
    EXPECT_EQ(material.uuid, uuid);

    // Already has its id and uuid, so saving must not call it new.
    SettingMaterialEntity stored({.id = 4, .uuid = "known"});
    stored.save();
    EXPECT_FALSE(stored.isNew);

    // deMap never carries the mark: the record is the same either way.
    SettingMaterialEntity copy = material;
    copy.isNew = false;
    EXPECT_EQ(material.deMap(material), copy.deMap(copy));
}

TEST(SettingMaterialEntity, ServerCopies)
{
    const auto sync = SyncSettingMaterialEntity::fromJson(Json::parse(R"({
        "rubricId": 12, "title": "Шпаклёвка", "uri": "shp-1", "code": "A1", "stock": 40.9, "unit": "мешок",
        "brand": "B", "breadcrumbs": "x/y", "measurement": 4, "count": 1, "price": 350.5, "uuid": "m-1",
        "dateUpdate": "2024-03-05T14:07:09.120Z"})"));
    // The stock of 40.9 is cut to 40 because it is a whole-number field, while the count of 1 is
    // read as 1.0.
    const SettingMaterialEntity created = SettingMaterialEntity::createFromSync(sync);
    EXPECT_EQ(created.stock, 40);
    EXPECT_EQ(created.count, 1.0);
    EXPECT_EQ(created.code, QStringLiteral("A1"));
    EXPECT_EQ(created.dateUpdate, parseDateTimeText(QStringLiteral("2024-03-05T14:07:09.120Z")));
    EXPECT_FALSE(created.id);
    // A material that came from the server is known there already, so it does not carry the mark.
    EXPECT_FALSE(created.isNew);

    SettingMaterialEntity local({.id = 8, .title = "old", .dateUpdate = kEarlier});
    // Set by hand to show that an update from the server does not clear the mark.
    local.isNew = true;
    local.updateFromSync(sync);
    EXPECT_EQ(local.id, 8);
    EXPECT_EQ(local.dateUpdate, kEarlier);
    EXPECT_TRUE(local.isNew);
    EXPECT_EQ(local.title, QStringLiteral("Шпаклёвка"));
    EXPECT_EQ(local.rubricId, 12);

    SyncSettingMaterialEntity badDate = sync;
    // A date that is there but unreadable throws, whereas a missing date just leaves the entity
    // without one.
    badDate.dateUpdate = QStringLiteral("5 March");
    EXPECT_THROW(SettingMaterialEntity::createFromSync(badDate), DateFormatError);
    SyncSettingMaterialEntity noDate = sync;
    noDate.dateUpdate.reset();
    EXPECT_FALSE(SettingMaterialEntity::createFromSync(noDate).dateUpdate);
}

TEST(SettingStepEntity, ServerCopies)
{
    const auto sync = SyncStepEntity::fromJson(Json::parse(
        R"({"title": "Черновые", "uuid": "s-1", "dateUpdate": "2021-02-03T04:05:06.000", "sort": 2, "workSum": 10})"));
    const SettingStepEntity created = SettingStepEntity::createFromSync(sync);
    EXPECT_EQ(created,
        SettingStepEntity({.id = std::nullopt,
            .sort = 2,
            .title = "Черновые",
            .workSum = 10.0,
            .uuid = "s-1",
            .dateUpdate = parseDateTimeText(QStringLiteral("2021-02-03T04:05:06.000"))}));

    // The local workSum of 99 stays after the update although the server sent 10. A step made new
    // from the same record does take the 10.
    SettingStepEntity local({.id = 3, .sort = 0, .title = "old", .workSum = 99.0, .uuid = "o", .dateUpdate = kEarlier});
    local.updateFromSync(sync);
    EXPECT_EQ(local,
        SettingStepEntity(
            {.id = 3, .sort = 2, .title = "Черновые", .workSum = 99.0, .uuid = "s-1", .dateUpdate = kEarlier}));

    SyncStepEntity bad = sync;
    // An empty date counts as unreadable, not as missing, so it throws as well.
    bad.dateUpdate = QStringLiteral("");
    EXPECT_THROW(SettingStepEntity::createFromSync(bad), DateFormatError);
}

TEST(SettingRoomEntity, CommonSave)
{
    PinnedClock clock;
    SettingRoomEntity preset({.title = "Кухня"});
    preset.save();
    EXPECT_TRUE(isUuidV4(preset.uuid));
    EXPECT_EQ(preset.dateUpdate, clock.now());
    // Taken after the save, so the record must carry the uuid that save has just made.
    const SettingRoomFields record = preset.deMap(preset);
    EXPECT_EQ(record.title, QStringLiteral("Кухня"));
    EXPECT_EQ(record.uuid, preset.uuid);
}

TEST(SettingRubricEntity, EqualityComparesEveryField)
{
    const SettingRubricEntity a {
        2, 1, QStringLiteral("Краски"), QStringLiteral("paints"), QStringLiteral("r"), kEarlier};
    SettingRubricEntity b = a;
    EXPECT_EQ(a, b);
    // One microsecond apart, the smallest difference the date can hold, and the rubrics must be
    // unequal.
    b.dateUpdate = DateTimeValue {kEarlier.microsSinceEpoch + 1, false};
    EXPECT_NE(a, b);
}

TEST(CatalogueWireRecords, KeysInOrderAndKindsChecked)
{
    // The dumps are compared as text, so the order of the keys is part of the check, and an absent
    // field must be written as null instead of being left out.
    EXPECT_EQ(SyncWorkApplicabilityEntity {}.toJson().dump(),
        R"({"title":null,"applicability":null,"applicability_uuid":null,"count":null,"sum":null,)"
        R"("comment":null,"uuid":null,"roomUUID":null,"dateUpdate":null})");
    EXPECT_EQ(SyncSettingMaterialEntity {}.toJson().dump(),
        R"({"rubricId":null,"title":null,"uri":null,"code":null,"stock":null,"unit":null,"brand":null,)"
        R"("breadcrumbs":null,"measurement":null,"count":null,"price":null,"uuid":null,"dateUpdate":null,)"
        R"("version":null})");
    SyncStepEntity step;
    step.title = QStringLiteral("Этап");
    step.workSum = 2.0;
    step.sort = 1;
    // The workSum of 2 keeps its decimal as 2.0 while sort is a plain 1, so the two kinds of
    // number stay apart in the text.
    EXPECT_EQ(step.toJson().dump(),
        R"({"title":"Этап","uuid":null,"dateUpdate":null,"sort":1,"workSum":2.0,"version":null})");
    EXPECT_EQ(SyncStepEntity::fromJson(step.toJson()).title, step.title);

    // Nothing is converted: a number in quotes, a number for a text, true for a number and an
    // array in place of the object are all refused with SyncReadError.
    for (const char* text : {R"({"sort": "1"})", R"({"title": 5})", R"({"workSum": true})", R"([1])"})
        EXPECT_THROW(SyncStepEntity::fromJson(Json::parse(text)), SyncReadError) << text;
    EXPECT_THROW(SyncSettingMaterialEntity::fromJson(Json::parse(R"({"price": "10"})")), SyncReadError);
    EXPECT_THROW(SyncWorkApplicabilityEntity::fromJson(Json::parse(R"({"comment": {}})")), SyncReadError);
    // A fraction is cut towards zero, so -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(SyncSettingMaterialEntity::fromJson(Json::parse(R"({"measurement": -2.9})")).measurement, -2);
}

} // namespace
