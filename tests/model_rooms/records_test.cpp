// Storage records of the room lines, openings and outlines: each description agrees
// with the schema, and each mapper fills the described defaults and copies every
// field both ways.
#include "data/mappers/complex_mapper.h"
#include "data/mappers/hole_mapper.h"
#include "data/mappers/material_mapper.h"
#include "data/mappers/work_mapper.h"
#include "record_checks.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace {

// A record with every column set to a value of its kind (reals with a fraction,
// so that an INTEGER-declared real column shows it keeps the fraction).
template <typename M>
M sampleRecord()
{
    M record{};
    int n = 1;
    for (const auto& field : M::description().fields()) {
        std::visit(
            [&](auto member) {
                auto& value = record.*member;
                using V = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<V, IntValue>)
                    value = 10 + n;
                else if constexpr (std::is_same_v<V, RealValue>)
                    value = n + 0.25;
                else if constexpr (std::is_same_v<V, TextValue>)
                    value = QStringLiteral("%1-%2").arg(field.column).arg(n);
                else
                    value = DateTimeValue{1700000000000000 + n * 1001, false};
            },
            field.member);
        ++n;
    }
    return record;
}

template <typename M, typename MapperT>
void checkMapper()
{
    SCOPED_TRACE(M::description().table().toStdString());
    const MapperT mapper;
    // Every field is copied from the record and back.
    const M sample = sampleRecord<M>();
    const auto entity = mapper.map(sample);
    ASSERT_TRUE(entity);
    EXPECT_EQ(M::description().toRow(entity->deMap(*entity)), M::description().toRow(sample));

    // Nothing stored (and no record at all): the described defaults, now for dates.
    PinnedClock clock(5'000'000);
    const M defaults = M::description().withDefaults(M{});
    for (const auto& record : {std::optional<M>(M{}), std::optional<M>()}) {
        const auto blank = mapper.map(record);
        ASSERT_TRUE(blank);
        SqlRow expected = M::description().toRow(defaults);
        if constexpr (std::is_same_v<M, WorkModel>) // section index 0 gives the ceiling's uuid
            expected.set(QStringLiteral("applicability_uuid"), WorkEntity::builtInSectionUuids().front());
        EXPECT_EQ(M::description().toRow(blank->deMap(*blank)), expected);
        EXPECT_EQ(blank->dateUpdate, (DateTimeValue{5'000'000, false}));
    }
}

TEST(RoomLineRecords, EveryTableAgreesWithTheSchemaAndReadsBack)
{
    checkRecordDescription(WorkModel::description(), sampleRecord<WorkModel>());
    checkRecordDescription(MaterialModel::description(), sampleRecord<MaterialModel>());
    checkRecordDescription(HoleModel::description(), sampleRecord<HoleModel>());
    checkRecordDescription(ComplexModel::description(), sampleRecord<ComplexModel>());
}

TEST(RoomLineRecords, MappersCopyEveryFieldAndFillDefaults)
{
    checkMapper<WorkModel, WorkMapper>();
    checkMapper<MaterialModel, MaterialMapper>();
    checkMapper<HoleModel, HoleMapper>();
    checkMapper<ComplexModel, ComplexMapper>();
}

TEST(RoomLineRecords, KeysAreWrittenInTheirOrder)
{
    EXPECT_EQ(WorkModel::description().columns().join(QLatin1Char(',')),
              QStringLiteral("id,room,report,reportExec,reportUUID,reportUUIDExec,step,settingWork,title,type,"
                             "applicability,applicability_uuid,measurement,count,price,priceExec,uuid,roomUUID,"
                             "projectUUID,dateUpdate"));
    EXPECT_EQ(MaterialModel::description().columns().join(QLatin1Char(',')),
              QStringLiteral("id,room,project,account,accountUUID,title,measurement,unit,count,price,settingMaterial,"
                             "uuid,dateUpdate"));
    EXPECT_EQ(HoleModel::description().columns().join(QLatin1Char(',')),
              QStringLiteral("id,room,type,doorType,length,width,height,doorWidth,doorHeight,sill,uuid,dateUpdate"));
    EXPECT_EQ(ComplexModel::description().columns().join(QLatin1Char(',')),
              QStringLiteral("id,room,data,mScaleFactor,aX,aY,rotation,height,squareFloor,squareWall,squareCeiling,"
                             "perimeterFloor,perimeterWall,perimeterCeiling,uuid,dateUpdate"));
}

TEST(RoomLineRecords, ReadingFollowsTheColumnKinds)
{
    const SqlRow row{{QStringLiteral("step"), 3.9},
                     {QStringLiteral("count"), QVariant::fromValue<qint64>(2)},
                     {QStringLiteral("dateUpdate"), QVariant::fromValue<qint64>(0)}};
    const WorkModel m = WorkModel::fromJson(row);
    EXPECT_EQ(m.step, 3);
    EXPECT_EQ(m.count, 2.0);
    EXPECT_EQ(m.dateUpdate, (DateTimeValue{0, false}));
    EXPECT_EQ(m.title, std::nullopt);

    EXPECT_THROW(WorkModel::fromJson({{QStringLiteral("price"), QStringLiteral("12")}}), RecordReadError);
    EXPECT_THROW(MaterialModel::fromJson({{QStringLiteral("unit"), 3}}), RecordReadError);
    EXPECT_THROW(HoleModel::fromJson({{QStringLiteral("dateUpdate"), 1.5}}), RecordReadError);
    EXPECT_THROW(ComplexModel::fromJson({{QStringLiteral("dateUpdate"), QStringLiteral("yesterday")}}), RecordReadError);
}

} // namespace
