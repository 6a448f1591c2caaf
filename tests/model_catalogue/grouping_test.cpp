// Estimate rows of equal works and materials, and the split of materials over stages.
#include "catalogue_checks.h"

#include "data/repository/material_repository.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_group_entity.h"

#include <gtest/gtest.h>

namespace {

// Leaving the price out means 100, while an explicit std::nullopt makes it absent, which the last
// work of the grouping input below needs.
WorkEntity work(std::optional<qint64> applicability, const QString& title, std::optional<double> count,
    std::optional<double> price = 100.0)
{
    WorkFields f;
    f.applicability = applicability;
    f.title = title;
    f.count = count;
    f.price = price;
    return WorkEntity(f);
}

MaterialEntity material(const QString& title, std::optional<double> price, std::optional<double> count)
{
    MaterialFields f;
    f.title = title;
    f.price = price;
    f.count = count;
    return MaterialEntity(f);
}

TEST(Grouping, WorksGroupByKeyInFirstOccurrenceOrder)
{
    // The key is the applicability number, a dot, a space and the title, so 3 and "Priming" give
    // "3. Priming". Works share a group when these two parts agree.
    EXPECT_EQ(work(3, QStringLiteral("Priming"), 1).key(), QStringLiteral("3. Priming"));
    // The expected order is that of first occurrence: 2 with the first title, then 3 with the same
    // title, then 2 with the other title. The third work joins the first group although another
    // group was opened in between.
    const QList<WorkGroupEntity> groups = groupWorksFunction({
        work(2, QStringLiteral("Грунтовка"), 10, 100), work(3, QStringLiteral("Грунтовка"), 4),
        work(2, QStringLiteral("Грунтовка"), 2.5, 120), // another room, another price
        work(2, QStringLiteral("Покраска"), std::nullopt, std::nullopt), // absent count and price count as 0
    });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key(), QStringLiteral("2. Грунтовка"));
    // 10 + 2.5 is exact in binary floating point, so a plain equality check is enough here.
    EXPECT_EQ(groups[0].count, 12.5);
    EXPECT_EQ(groups[0].price, 100.0); // the first member's
    EXPECT_EQ(groups[0].works.size(), 2);
    EXPECT_EQ(groups[1].key(), QStringLiteral("3. Грунтовка"));
    EXPECT_EQ(groups[2].count, 0.0);
    EXPECT_EQ(groups[2].price, 0.0);
    EXPECT_TRUE(groupWorksFunction({}).isEmpty());
}

TEST(Grouping, MaterialsJoinTheFirstGroupWithTheirTitleAndAPriceWithinATenth)
{
    struct Case {
        const char* name;
        QList<MaterialEntity> input;
        QList<QPair<double, qsizetype>> groups; // price and member count of each group
    };
    const QString t = QStringLiteral("Грунт");
    // A group keeps its first member's price and newcomers are compared with that. 450.1 is 0.05
    // away from the second member but 0.1 away from the group's 450, so it opens a new group. In
    // the second case 100.08 is nearer to 100.15 (0.07) than to 100.00 (0.08), yet it joins the
    // earlier group. An absent price compares as 0, so 0.05 joins it.
    const std::vector<Case> cases = {
        {"within 0.1 joins, exactly 0.1 does not", {material(t, 450, 1), material(t, 450.05, 1), material(t, 450.1, 1)},
            {{450, 2}, {450.1, 1}}},
        {"between two groups: the first only", {material(t, 100.00, 1), material(t, 100.15, 1), material(t, 100.08, 1)},
            {{100, 2}, {100.15, 1}}},
        {"another title", {material(t, 10, 1), material(QStringLiteral("Клей"), 10, 1)}, {{10, 1}, {10, 1}}},
        {"absent price and title", {material(QString(), std::nullopt, 1), material(QString(), 0.05, 1)}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MaterialGroupEntity> groups = groupMaterialsFunction(c.input);
        // A wrong number of groups ends the test here, before the loop could index past the end of
        // either list.
        ASSERT_EQ(groups.size(), c.groups.size());
        for (qsizetype i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].price, c.groups[i].first);
            EXPECT_EQ(groups[i].materials.size(), c.groups[i].second);
        }
    }
}

TEST(Grouping, AGroupPricesItsCountRoundedUpToWholeUnits)
{
    struct Case {
        QList<std::optional<double>> counts;
        double price;
        double count;
        double sum;
    };
    // The members' counts are summed first and the sum is rounded up once: 1.2 + 0.9 = 2.1 becomes
    // 3 units, and 3 * 300 = 900. In floating point 0.1 + 2.7 + 0.2 comes out a hair above 3, so a
    // bare round-up would give 4 units and 40. The expected 30 requires that such an error is
    // absorbed before rounding.
    const std::vector<Case> cases = {
        {{1.2, 0.9}, 300, 2.1, 900}, {{0.1, 2.7, 0.2}, 10, 0.1 + 2.7 + 0.2, 30}, // 3 bags, not 4
        {{2.0, std::nullopt}, 5, 2.0, 10}, // an absent count counts as 0
    };
    for (const Case& c : cases) {
        QList<MaterialEntity> input;
        for (const auto& count : c.counts)
            input.push_back(material(QStringLiteral("Мешок"), c.price, count));
        const QList<MaterialGroupEntity> groups = groupMaterialsFunction(input);
        ASSERT_EQ(groups.size(), 1);
        // The count stays unrounded; the whole units show up in the sum alone.
        EXPECT_DOUBLE_EQ(groups[0].count, c.count);
        EXPECT_EQ(groups[0].sum, c.sum);
    }
}

struct StageCase {
    const char* name;
    QList<MaterialEntity> materials;
    QList<WorkEntity> works;
    QList<QPair<qint64, double>> stages; // stage and its grouped count, in order
};

// settingWork links the work to the norms, and its count is multiplied by their consumption. An
// absent step stands for stage 0.
WorkEntity stageWork(qint64 room, std::optional<qint64> step, qint64 settingWork, double count)
{
    WorkFields f;
    f.room = room;
    f.step = step;
    f.settingWork = settingWork;
    f.count = count;
    return WorkEntity(f);
}

// Title and price are fixed so that materials landing in the same stage merge into one group. The
// check for a single group per stage below relies on this.
MaterialEntity stageMaterial(std::optional<qint64> room, std::optional<qint64> settingMaterial, double count)
{
    MaterialFields f;
    f.room = room;
    f.settingMaterial = settingMaterial;
    f.count = count;
    f.title = QStringLiteral("Грунт");
    f.price = 10;
    return MaterialEntity(f);
}

// A work needs count * consumption / unit of the material, so 4 units under a norm of 2 per 4 need
// 2.
SettingWorkMaterialEntity norm(qint64 settingWork, qint64 settingMaterial, double consumption, double unit)
{
    SettingWorkMaterialFields f;
    f.settingWork = settingWork;
    f.settingMaterial = settingMaterial;
    f.consumption = consumption;
    f.unit = unit;
    return SettingWorkMaterialEntity(f);
}

TEST(Grouping, MaterialsSplitOverStagesByTheirWorksNeeds)
{
    // Catalogue work 1 needs 1 of material 7 per unit, work 2 needs 2 per 4 units,
    // work 3 has a norm with unit 0 (ignored).
    const QList<SettingWorkMaterialEntity> norms = {norm(1, 7, 1, 1), norm(2, 7, 2, 4), norm(3, 7, 5, 0)};
    // In the first case stage 2 needs 6 * 1 / 1 = 6 and stage 5 needs 4 * 2 / 4 = 2, 8 together.
    // Of the 10 in stock stage 5 gets 10 * 2 / 8 = 2.5, and stage 2, the largest, gets what is
    // left, 7.5. The stage that takes the rest comes last in the result, which is why 4 follows 3
    // and 8 in the second case. In the fourth case 1 + 2 + 3 + 4 = 10 lands in stage 0 as one
    // group.
    const std::vector<StageCase> cases = {
        {"in proportion, the largest takes the rest", {stageMaterial(1, 7, 10)},
            {stageWork(1, 2, 1, 6), stageWork(1, 5, 2, 4), stageWork(1, 6, 3, 9)}, {{5, 2.5}, {2, 7.5}}},
        {"equal needs: the first stage to need it takes the rest", {stageMaterial(1, 7, 9)},
            {stageWork(1, 4, 1, 2), stageWork(1, 3, 1, 2), stageWork(1, 8, 1, 2)}, {{3, 3}, {8, 3}, {4, 3}}},
        {"works without a stage need for stage 0, which may take the rest", {stageMaterial(1, 7, 10)},
            {stageWork(1, std::nullopt, 1, 6), stageWork(1, 5, 2, 4)}, {{5, 2.5}, {0, 7.5}}},
        {"no catalogue link, link 0, no room, no norm: whole to stage 0",
            {stageMaterial(1, std::nullopt, 1), stageMaterial(1, 0, 2), stageMaterial(std::nullopt, 7, 3),
                stageMaterial(1, 8, 4)},
            {stageWork(1, 2, 1, 6)}, {{0, 10}}},
        {"another room's works do not count", {stageMaterial(2, 7, 5)}, {stageWork(1, 2, 1, 6)}, {{0, 5}}},
        {"a count of 0 or below is in no stage", {stageMaterial(1, 7, 0), stageMaterial(1, 7, -1)},
            {stageWork(1, 2, 1, 6)}, {}},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MaterialsByStep result = distributeMaterialsByStep(c.materials, c.works, norms);
        ASSERT_EQ(result.size(), c.stages.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].first, c.stages[i].first);
            ASSERT_EQ(result[i].second.size(), 1);
            EXPECT_DOUBLE_EQ(result[i].second.front().count, c.stages[i].second);
        }
    }
    // The input is left as it was.
    const QList<MaterialEntity> input = {stageMaterial(1, 7, 10)};
    // This call splits the 10 into 2.5 and 7.5, so a share written back into the caller's material
    // would show in its count.
    distributeMaterialsByStep(input, {stageWork(1, 2, 1, 6), stageWork(1, 5, 2, 4)}, norms);
    EXPECT_EQ(input.front().count, 10.0);
}

TEST(Grouping, AGroupFindsItsCatalogueMaterial)
{
    auto provider = CatalogueChecks::freshProvider();
    // Clearing the table first frees id 7 for the row inserted next.
    CatalogueChecks::exec(*provider, QStringLiteral("DELETE FROM SettingMaterial"));
    CatalogueChecks::exec(*provider, QStringLiteral("INSERT INTO SettingMaterial (id, title) VALUES (7, 'Грунт')"));
    MaterialGroupEntity group = groupMaterialsFunction({stageMaterial(1, 7, 1)}).front();
    MaterialRepository repository(*provider);
    // The lambda captures group by reference, so the second call sees the changed settingMaterial.
    const auto lookup = [&] {
        return TestAwait::await(
            repository.getFutureSettingMaterial(MaterialEntity({.settingMaterial = group.settingMaterial})));
    };
    const auto found = lookup();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->title, QStringLiteral("Грунт"));
    // 0 means no catalogue link and has to give an empty result, not an error.
    group.settingMaterial = 0;
    EXPECT_FALSE(lookup().has_value());
}

} // namespace
