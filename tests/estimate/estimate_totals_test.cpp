// Work prices, the order of works, the estimate document totals and unit names.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/helpers/estimate_work_order.h"
#include "core/helpers/generators/estimate/estimate_generator.h"
#include "core/helpers/unit_abbreviation.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_price.h"

#include <gtest/gtest.h>

namespace {

// Checks how an estimate is calculated, from the price of one work up to the totals of the whole
// document, and also how works are ordered and units shortened. Three small builders make
// projects, works and materials in memory, so no database is involved. The tests then hand those
// to the price function, the section sort or an EstimateGenerator and compare the results with
// sums worked out by hand. The generator gets its data through its constructor, and its getters
// are read straight afterwards, with no other call in between.
ProjectEntity projectWith(
    qint64 percent, qint64 percentExec, qint64 boost, qint64 percentMaterial = 0, double workSum = 0.0)
{
    ProjectEntity project;
    project.id = 1;
    project.percent = percent;
    project.percentExec = percentExec;
    project.boostCoefficient = boost;
    project.percentMaterial = percentMaterial;
    project.workSum = workSum;
    return project;
}

// Room and applicability id are the same for each work built here, so the section uuid is what
// tells sections apart in the sort test. An omitted executor price stays absent, which is a
// different input from an explicit 0. The step and settingWork numbers matter for the stage split,
// where they link a work to its stage and to its norms.
WorkEntity work(qint64 id, QString section, double count, double price, std::optional<double> priceExec = {},
    qint64 step = 0, qint64 settingWork = 0, QString title = QStringLiteral("Работа"))
{
    WorkFields fields;
    fields.id = id;
    fields.room = 1;
    fields.title = title;
    fields.applicability = 1;
    fields.applicability_uuid = section;
    fields.count = count;
    fields.price = price;
    fields.priceExec = priceExec;
    fields.step = step;
    fields.settingWork = settingWork;
    fields.measurement = 0;
    return WorkEntity(fields);
}

// A material left with settingMaterial 0 matches none of the norms used below, which is how the
// stage test gets a material without a stage.
MaterialEntity material(QString title, double price, double count, qint64 settingMaterial = 0)
{
    MaterialFields fields;
    fields.room = 1;
    fields.title = title;
    fields.price = price;
    fields.count = count;
    fields.settingMaterial = settingMaterial;
    return MaterialEntity(fields);
}

// The client pays 1200 × 1.10 × 0.95 = 1254. The executor gets 30 % less, 1254 × 0.7 = 877.8,
// unless the work has an executor price of its own: 700 is then taken as it is, without
// percentages. An executor price of 0 counts as not set and falls back to 877.8, and the client
// price ignores the executor price altogether.
TEST(WorkPrice, ClientAndExecutorRule)
{
    const ProjectEntity project = projectWith(5, 30, 10);
    struct Case {
        std::optional<double> priceExec;
        bool isExec;
        double expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, 1254.0},
        {std::nullopt, true, 877.8},
        {700.0, true, 700.0},
        {0.0, true, 877.8},
        {700.0, false, 1254.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(getWorkPrice(work(1, "s", 1, 1200, c.priceExec), project, c.isExec), c.expected, 1e-9)
            << c.isExec << " " << c.priceExec.value_or(-1);

    // Absent price and percentages count as 0.
    EXPECT_EQ(getWorkPrice(WorkEntity(), ProjectEntity(), false), 0.0);
    // With the percentages absent, the executor's share is not reduced, so the plain price of 100
    // comes back.
    WorkEntity bare;
    bare.price = 100;
    EXPECT_EQ(getWorkPrice(bare, ProjectEntity(), true), 100.0);
}

TEST(WorkOrder, BySectionSortIgnoringCaseThenUuidThenId)
{
    // The uuids differ in letter case from those in the works, so a case-sensitive lookup would
    // treat most of the works as belonging to deleted sections. Two sections share sort 1, which
    // leaves the uuid to decide between them.
    const QList<SettingApplicabilityEntity> sections = {
        SettingApplicabilityEntity(QStringLiteral("Полы"), std::nullopt, 2, QStringLiteral("B-UUID")),
        SettingApplicabilityEntity(QStringLiteral("Стены"), std::nullopt, 1, QStringLiteral("a-uuid")),
        SettingApplicabilityEntity(QStringLiteral("Потолок"), std::nullopt, 1, QStringLiteral("c-uuid")),
    };
    // The works start far from the expected order. Works 2 and 1 name one section in different
    // letter case, so they must fall through to the comparison by id.
    QList<WorkEntity> works = {
        work(7, "gone", 1, 1),
        work(5, "b-uuid", 1, 1),
        work(3, "C-UUID", 1, 1),
        work(2, "A-uuid", 1, 1),
        work(1, "a-uuid", 1, 1),
        work(4, "b-uuid", 1, 1),
    };
    sortWorksBySection(works, sections);
    QList<qint64> ids;
    // The id is optional and is read without a check; the work builder sets it for each of these.
    for (const auto& w : works)
        ids << *w.id;
    // Sort 1: a-uuid (1, 2) before c-uuid (3); sort 2: b-uuid (4, 5); a deleted section last.
    EXPECT_EQ(ids, (QList<qint64> {1, 2, 3, 4, 5, 7}));
}

TEST(EstimateGenerator, TotalsOverTheOptions)
{
    // Works stored at 1000 in all; materials 450 × 2.3 (charged 3) and 300 × 0.4 (charged 1).
    const ProjectEntity project = projectWith(10, 20, 5, 50, 1000.0);
    // At client prices the list gives 2 × 300 + 4 × 100 = 1000, the same as the stored workSum.
    // The first work has an executor price of its own and the second has none, so the executor
    // total goes through both branches of the price rule.
    const QList<WorkEntity> works = {work(1, "s", 2, 300, 100.0), work(2, "s", 4, 100)};
    // Part units are charged as whole ones: 450 × 3 + 300 × 1 = 1650.
    const QList<MaterialEntity> materials = {material("Клей", 450, 2.3), material("Грунт", 300, 0.4)};
    RoomEntity room;
    room.id = 1;
    // Deliberately unlike 1650, so the result shows whether the materials came from the room sums
    // or from the material list. By room, 77 less 50 % is 38.5, and 945 + 38.5 = 983.5.
    room.materialSum = 77.0;

    struct Case {
        const char* name;
        // Filled by position in the table, so the order of the fields matters: tax rate,
        // materials, materials by room, executor, by stage, tax, tax inside prices. Reordering the
        // struct would change the meaning of the rows without a compile error between the flags.
        EstimateGenerator::Options options;
        // materialSum is the sum before the project's material discount, while total includes it:
        // 945 + 825 = 1770. Tax is taken on the discounted works alone, 945 × 0.2 = 189. For the
        // executor the materials are still reported but stay out of the total: 502.4 + 50.24 =
        // 552.64.
        double workSum, workSumPercent, materialSum, tax, total;
    };
    // Client works: 1000 × 1.05 = 1050, with the discount 945. Executor works:
    // 2 × 100 + 4 × 100 × 0.9 × 0.8 × 1.05 = 502.4. Materials 1650, after 50 % off 825.
    const std::vector<Case> cases = {
        {"client, no materials", {0, false, false, false, false, false, false}, 1050, 945, 0, 0, 945},
        {"client, materials", {0, true, false, false, false, false, false}, 1050, 945, 1650, 0, 1770},
        {"client, materials by room", {0, true, true, false, false, false, false}, 1050, 945, 77, 0, 983.5},
        {"client, materials by stage, one list", {0, true, false, false, true, false, false}, 1050, 945, 1650, 0, 1770},
        {"tax added", {20, true, false, false, false, true, false}, 1050, 945, 1650, 189, 1959},
        // Inside the prices the tax is the share of the sum: 945 × 20 / 120.
        {"tax inside prices", {20, true, false, false, false, true, true}, 1050, 945, 1650, 157.5, 1770},
        {"tax rate 0", {0, true, false, false, false, true, false}, 1050, 945, 1650, 0, 1770},
        {"negative rate", {-5, true, false, false, false, true, false}, 1050, 945, 1650, 0, 1770},
        {"tax asked off", {20, true, false, false, false, false, false}, 1050, 945, 1650, 0, 1770},
        {"executor", {10, true, false, true, false, true, false}, 502.4, 502.4, 1650, 50.24, 552.64},
    };
    for (const auto& c : cases) {
        const EstimateGenerator generator(project, {room}, {}, works, materials, c.options, QDir(), {}, {});
        EXPECT_NEAR(generator.getProjectWorkSum(), c.workSum, 1e-9) << c.name;
        EXPECT_NEAR(generator.getProjectWorkSumPercent(), c.workSumPercent, 1e-9) << c.name;
        EXPECT_NEAR(generator.getProjectMaterialSum(), c.materialSum, 1e-9) << c.name;
        EXPECT_NEAR(generator.getTaxAmount(), c.tax, 1e-9) << c.name;
        EXPECT_NEAR(generator.getProjectTotalSum(), c.total, 1e-9) << c.name;
    }
}

TEST(EstimateGenerator, MaterialsSplitByStageRoundUpPerStage)
{
    // Seven units needed 6 : 4 by the works of stages 1 and 2; a second material
    // that no norm ties to a work and a third of a stage not listed go to no stage.
    const QList<WorkEntity> works = {work(1, "s", 6, 10, {}, 1, 10, "Укладка"),
        work(2, "s", 4, 10, {}, 2, 11, "Шпатлёвка"), work(3, "s", 1, 10, {}, 9, 12, "Прочее")};
    // Both stages use material 100 at one unit per unit of work, so their needs are 6 and 4.
    // Material 102 belongs to a work of stage 9, which is not passed to the generator.
    const QList<SettingWorkMaterialEntity> norms = {
        SettingWorkMaterialEntity({.id = 1, .settingWork = 10, .settingMaterial = 100, .consumption = 1, .unit = 1}),
        SettingWorkMaterialEntity({.id = 2, .settingWork = 11, .settingMaterial = 100, .consumption = 1, .unit = 1}),
        SettingWorkMaterialEntity({.id = 3, .settingWork = 12, .settingMaterial = 102, .consumption = 1, .unit = 1}),
    };
    const QList<MaterialEntity> materials
        = {material("Клей", 100, 7, 100), material("Грунт", 10, 1.5), material("Лента", 1, 2, 102)};
    SettingStepEntity first({.id = 1});
    SettingStepEntity second({.id = 2});
    EstimateGenerator::Options options;
    // Splitting is asked for together with materials and stages; the earlier stage case without it
    // keeps one list.
    options.withMaterials = options.isStep = options.splitMaterials = true;
    const EstimateGenerator generator(
        projectWith(0, 0, 0), {}, {first, second}, works, materials, options, QDir(), {}, norms);

    const auto stage1 = generator.materialsForStep(1);
    const auto stage2 = generator.materialsForStep(2);
    ASSERT_EQ(stage1.size(), 1);
    ASSERT_EQ(stage2.size(), 1);
    // The 7 units bought are shared in proportion to need: 7 × 6 / 10 = 4.2 and 7 × 4 / 10 = 2.8.
    // The counts stay fractional, and rounding up applies to the charge: 5 × 100 and 3 × 100.
    EXPECT_NEAR(stage1[0].count, 4.2, 1e-9);
    EXPECT_NEAR(stage2[0].count, 2.8, 1e-9);
    EXPECT_EQ(stage1[0].sum, 500.0);
    EXPECT_EQ(stage2[0].sum, 300.0);
    QStringList unassigned;
    // Asking with no step returns what could not be placed in a listed stage, so these materials
    // still reach the document.
    for (const auto& group : generator.materialsForStep(std::nullopt))
        unassigned << group.title;
    EXPECT_EQ(unassigned, (QStringList {"Грунт", "Лента"}));
    // 5 + 3 charged for the split material against 7 in one list, plus 2 × 10 and 2 × 1.
    EXPECT_EQ(generator.getProjectMaterialSum(), 822.0);
    // The unsplit sum rounds once per material, 7 × 100 + 20 + 2 = 722. The 100 above it in the
    // split total comes from rounding 4.2 and 2.8 separately.
    EXPECT_EQ(generator.getMaterialsSum(), 722.0);
}

// Letter case and a final dot in the stored form make no difference, and several stored forms may
// share one short form, as the three for running metres do. A unit outside the known ones, such as
// the kilogram, is shown unchanged, and an empty one stays empty.
TEST(UnitAbbreviation, StoredFormsShownShort)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"ШТ", "шт."},
        {"ШТ.", "шт."},
        {"Пм", "м.п."},
        {"М.П.", "м.п."},
        {"УП", "уп."},
        {"РУЛ", "рул."},
        {"Меш", "меш."},
        {"Вдр", "вдр."},
        {"М", "м.п."},
        {"Лст", "лст."},
        {"кг", "кг"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(shownUnit(stored), shown) << stored.toStdString();
}

} // namespace
