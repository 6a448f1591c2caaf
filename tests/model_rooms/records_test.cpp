// Storage records of the room lines, openings and outlines: the rules of their own
// that the generic check over every table (tests/storage) does not cover.
#include "data/dao/complex_dao.h"
#include "data/dao/hole_dao.h"
#include "data/dao/material_dao.h"
#include "data/dao/work_dao.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Pins the record layer beneath the repositories, using rows and models built in memory. Raw
// column values pass through definition().fromRow into a model, and a mapper then turns the model
// into an entity. The split matters: fromRow leaves a missing column absent, while the mapper
// fills in defaults such as the section and the date.
TEST(RoomLineRecords, AWorkWithoutASectionTakesThatOfItsSectionIndex)
{
    PinnedClock clock(5'000'000);
    // A model with every field absent and no model at all must map to the same entity. With no
    // section index either, the first built-in section is taken.
    for (const auto& record : {std::optional<WorkModel>(WorkModel {}), std::optional<WorkModel>()}) {
        const WorkEntity blank = WorkMapper().mapOne(record);
        EXPECT_EQ(blank.applicability_uuid, WorkEntity::builtInSectionUuids().front());
        EXPECT_EQ(blank.dateUpdate, (DateTimeValue {5'000'000, false}));
    }
}

TEST(RoomLineRecords, KeysAreWrittenInTheTablesOrder)
{
    // The names are joined into one string, so a moved column fails the test just as an added or
    // dropped one does.
    EXPECT_EQ(WorkModel::definition().columnNames().join(QLatin1Char(',')),
        QStringLiteral("id,room,report,title,type,applicability,measurement,count,price,step,uuid,dateUpdate,"
                       "settingWork,priceExec,reportExec,projectUUID,roomUUID,reportUUID,reportUUIDExec,"
                       "applicability_uuid"));
    EXPECT_EQ(MaterialModel::definition().columnNames().join(QLatin1Char(',')),
        QStringLiteral("id,room,project,title,unit,measurement,count,price,account,uuid,dateUpdate,"
                       "settingMaterial,accountUUID"));
    EXPECT_EQ(HoleModel::definition().columnNames().join(QLatin1Char(',')),
        QStringLiteral("id,room,type,doorType,sill,length,width,height,doorWidth,doorHeight,uuid,dateUpdate"));
    EXPECT_EQ(ComplexModel::definition().columnNames().join(QLatin1Char(',')),
        QStringLiteral("id,room,data,mScaleFactor,aX,aY,height,squareFloor,squareWall,squareCeiling,"
                       "perimeterFloor,perimeterWall,perimeterCeiling,uuid,dateUpdate,rotation"));
}

TEST(RoomLineRecords, ReadingFollowsTheColumnKinds)
{
    // Numbers are fitted to the field: 3.9 is cut to 3 for the integer step, and the integer 2
    // becomes 2.0 for count. A date of 0 is a real value and must not be read as absent.
    const SqlRow row {{QStringLiteral("step"), 3.9}, {QStringLiteral("count"), QVariant::fromValue<qint64>(2)},
        {QStringLiteral("dateUpdate"), QVariant::fromValue<qint64>(0)}};
    const WorkModel m = WorkModel::definition().fromRow(row);
    EXPECT_EQ(m.step, 3);
    EXPECT_EQ(m.count, 2.0);
    EXPECT_EQ(m.dateUpdate, (DateTimeValue {0, false}));
    EXPECT_EQ(m.title, std::nullopt);

    // Text is not parsed as a number even when it looks like one, and a date accepts no fraction,
    // unlike step above, where 3.9 is cut.
    EXPECT_THROW(
        WorkModel::definition().fromRow(SqlRow {{QStringLiteral("price"), QStringLiteral("12")}}), RecordReadError);
    EXPECT_THROW(MaterialModel::definition().fromRow(SqlRow {{QStringLiteral("unit"), 3}}), RecordReadError);
    EXPECT_THROW(HoleModel::definition().fromRow(SqlRow {{QStringLiteral("dateUpdate"), 1.5}}), RecordReadError);
    EXPECT_THROW(
        ComplexModel::definition().fromRow(SqlRow {{QStringLiteral("dateUpdate"), QStringLiteral("yesterday")}}),
        RecordReadError);
}

} // namespace
