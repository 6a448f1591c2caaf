/*
 * Checks how catalogue records travel between database rows, models and entities. On one route a
 * model's definition() reads and writes rows and a mapper turns the model into an entity, filling
 * defaults for absent values. On the other, SettingsApplicabilityDao converts directly between a
 * row and an entity and accepts fewer kinds of value. Where the default is the current time, a
 * PinnedClock must be alive during the conversion so that the expected date is known. A value of
 * the wrong kind has to end in RecordReadError, not in a default.
 */
#include "catalogue_checks.h"
#include "record_checks.h"

#include "data/dao/applicability_dao.h"
#include "data/dao/setting_material_dao.h"
#include "data/dao/setting_room_dao.h"
#include "data/dao/setting_rubric_dao.h"
#include "data/dao/setting_step_dao.h"
#include "data/dao/settings_applicability_dao.h"

#include <gtest/gtest.h>

namespace {

using CatalogueChecks::PinnedClock;
using CatalogueChecks::sampleWithEveryValue;

TEST(CatalogueRecords, ARubricReadsEveryValueIntoItsPlainFields)
{
    // The sample's values differ from column to column, so two swapped fields of the same type
    // would break the comparison.
    const SettingRubricModel rubricSample = sampleWithEveryValue(SettingRubricModel::definition());
    const SettingRubricEntity rubric = SettingRubricMapper().mapOne(rubricSample);
    EXPECT_EQ(rubric,
        (SettingRubricEntity {1, 2, QStringLiteral("value 3"), QStringLiteral("value 4"), QStringLiteral("value 5"),
            DateTimeValue {1700000006123456, false}}));
}

TEST(CatalogueRecords, KeysComeInTheirFixedOrder)
{
    // Joins the column names in the order the row holds them, so a moved, missing or extra column
    // changes the string.
    const auto keys = [](const SqlRow& row) {
        QStringList names;
        for (const auto& entry : row.values())
            names << entry.first;
        return names.join(QLatin1Char(','));
    };
    // Inside the lambda decltype(record) is a const reference, and the static definition() can be
    // called only after the reference is stripped.
    const auto row = [](const auto& record) {
        return RecordStatements::toRow(std::remove_cvref_t<decltype(record)>::definition(), record);
    };
    // The columns of each record in the table's own order.
    EXPECT_EQ(keys(row(ApplicabilityModel {})),
        "id,room,applicability,count,title,comment,sum,uuid,dateUpdate,roomUUID,applicability_uuid");
    EXPECT_EQ(keys(row(SettingMaterialModel {})),
        "id,rubricId,stock,measurement,title,uri,unit,brand,breadcrumbs,count,price,uuid,dateUpdate,code,version,"
        "isEdited");
    EXPECT_EQ(keys(row(SettingStepModel {})), "id,title,uuid,dateUpdate,sort,workSum");
    EXPECT_EQ(keys(row(SettingRoomModel {})), "id,title,uuid,dateUpdate");
    EXPECT_EQ(keys(row(SettingRubricModel {})), "id,parentId,title,uri,uuid,dateUpdate");
    // This row is built by the DAO's own toMap, so its order is fixed separately from the
    // definitions checked above.
    EXPECT_EQ(keys(SettingsApplicabilityDao::toMap(SettingApplicabilityEntity({}, {}, {}))),
        "uuid,title,dateUpdate,count,sort,calc");
}

TEST(CatalogueRecords, MappersFillTheirDefaults)
{
    // Mapper and expected value both ask for the current time; without the pin the two readings
    // could differ.
    PinnedClock clock;
    // An absent model still maps to a complete entity. room is the exception to the zeros and
    // empty strings: it stays absent, which marks a heading that belongs to no room.
    const ApplicabilityEntity heading = ApplicabilityMapper().mapOne(std::nullopt);
    EXPECT_EQ(heading,
        ApplicabilityEntity({.id = 0,
            .room = std::nullopt,
            .roomUUID = "",
            .title = "",
            .applicability = 0,
            .applicability_uuid = "",
            .count = 0,
            .sum = 0.0,
            .comment = "",
            .uuid = "",
            .dateUpdate = clock.now()}));

    // Here the model exists but has no values, and the outcome is the same kind of defaults as for
    // an absent model.
    const SettingMaterialEntity material = SettingMaterialMapper().mapOne(SettingMaterialModel {});
    EXPECT_EQ(material,
        SettingMaterialEntity({.id = 0,
            .rubricId = 0,
            .code = "",
            .title = "",
            .uri = "",
            .stock = 0,
            .unit = "",
            .brand = "",
            .breadcrumbs = "",
            .measurement = 0,
            .count = 0.0,
            .price = 0.0,
            .uuid = "",
            .dateUpdate = clock.now(),
            .version = 0}));
    EXPECT_FALSE(material.isNew);

    EXPECT_EQ(SettingStepMapper().mapOne(std::nullopt),
        SettingStepEntity({.id = 0, .sort = 0, .title = "", .workSum = 0.0, .uuid = "", .dateUpdate = clock.now()}));
    EXPECT_EQ(SettingRoomMapper().mapOne(std::nullopt),
        SettingRoomEntity({.id = 0, .title = "", .uuid = "", .dateUpdate = clock.now()}));
    EXPECT_EQ(SettingRubricMapper().mapOne(std::nullopt), (SettingRubricEntity {0, 0, "", "", "", clock.now()}));

    // mapList keeps order and count; an absent list gives none.
    EXPECT_TRUE(SettingRoomMapper().mapList(std::nullopt).isEmpty());
    // Only the middle element gets a title, so finding it at index 1 shows that positions are
    // kept.
    QList<SettingRoomModel> three(3);
    three[1].title = QStringLiteral("Кухня");
    const QList<SettingRoomEntity> mapped = SettingRoomMapper().mapList(three);
    ASSERT_EQ(mapped.size(), 3);
    EXPECT_EQ(mapped[1].title, QStringLiteral("Кухня"));
}

TEST(CatalogueRecords, RowsOfTheWrongKindFailTheRead)
{
    // A number read into an integer truncates; a real count stays a real.
    const SqlRow row {{QStringLiteral("id"), 7.9}, {QStringLiteral("count"), QVariant::fromValue<qint64>(3)},
        {QStringLiteral("dateUpdate"), QVariant::fromValue<qint64>(0)}};
    // 7.9 becomes 7 and the integer 3 becomes 3.0. An integer date of 0 is a real moment and must
    // not be taken for an absent one.
    const SettingMaterialModel m = SettingMaterialModel::definition().fromRow(row);
    EXPECT_EQ(m.id, 7);
    EXPECT_EQ(m.count, 3.0);
    EXPECT_EQ(m.dateUpdate, (DateTimeValue {0, false}));

    // Each pair becomes a row of one column. Missing columns are accepted, as the read above
    // shows, so the exception can come only from the value given.
    const std::vector<std::pair<QString, QVariant>> bad {{QStringLiteral("title"), 5},
        {QStringLiteral("stock"), QStringLiteral("12")}, {QStringLiteral("dateUpdate"), 1.5},
        {QStringLiteral("dateUpdate"), QStringLiteral("yesterday")}};
    for (const auto& [column, value] : bad) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_THROW(SettingMaterialModel::definition().fromRow(SqlRow {{column, value}}), RecordReadError);
    }
}

TEST(CatalogueRecords, SectionRowMapFollowsItsStricterKinds)
{
    PinnedClock clock;
    const SettingApplicabilityEntity section(QStringLiteral("Стены"), DateTimeValue {1700000000123456, false}, 2,
        QStringLiteral("u-1"), QStringLiteral("{\"1\": \"wall_area\"}"), 4);
    const SqlRow row = SettingsApplicabilityDao::toMap(section);
    // The date is written as text with six decimals: 1700000000123456 microseconds is
    // 22:13:20.123456 UTC. Cutting it to milliseconds would drop the 456 and break the round trip
    // below.
    EXPECT_EQ(row.value(QStringLiteral("dateUpdate")).toString(), QStringLiteral("2023-11-14T22:13:20.123456"));
    EXPECT_EQ(SettingsApplicabilityDao::fromMap(row), section);

    // NULL dateUpdate comes back as the reading time.
    const SettingApplicabilityEntity noDate = SettingsApplicabilityDao::fromMap(SqlRow {{QStringLiteral("uuid"), "u"}});
    EXPECT_EQ(noDate.dateUpdate, clock.now());
    // An absent sort stays absent here, whereas the mappers above turn absent numbers into 0.
    EXPECT_EQ(noDate.sort, std::nullopt);

    // Whole-number columns refuse reals even when nothing would be lost, as with 1.0, while a
    // model's definition truncates 7.9 to 7. An integer date, accepted for materials above, is
    // refused here too.
    const std::vector<std::pair<QString, QVariant>> bad {{QStringLiteral("sort"), 1.0}, {QStringLiteral("count"), 2.5},
        {QStringLiteral("title"), 3}, {QStringLiteral("calc"), QVariant::fromValue<qint64>(1)},
        {QStringLiteral("dateUpdate"), QVariant::fromValue<qint64>(0)},
        {QStringLiteral("dateUpdate"), QStringLiteral("не дата")}};
    for (const auto& [column, value] : bad) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_THROW(SettingsApplicabilityDao::fromMap(SqlRow {{column, value}}), RecordReadError);
    }
}

} // namespace
