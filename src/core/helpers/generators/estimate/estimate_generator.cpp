/*
 * Prepares the rows of an estimate and computes its sums. The constructor does the grouping:
 * materials into rows and, where wanted, over the stages, then the works sorted by section and
 * grouped. The totals build on each other: work and material sums first, then their discounted
 * forms, then the tax on the discounted works, then the grand total. They read the public members
 * at the moment of the call, so what a writer changes there shows in later results. The exception
 * is the list of materials without a stage, which is kept after its first use.
 */
#include "core/helpers/generators/estimate/estimate_generator.h"

#include "core/helpers/estimate_work_order.h"
#include "core/helpers/generators/document_tax.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_price.h"

#include <QSet>

namespace {
double sumOf(const QList<MaterialGroupEntity>& groups)
{
    double sum = 0.0;
    for (const auto& group : groups)
        sum += group.sum;
    return sum;
}
} // namespace

EstimateGenerator::EstimateGenerator(ProjectEntity project_, QList<RoomEntity> rooms_, QList<SettingStepEntity> steps_,
    QList<WorkEntity> works_, const QList<MaterialEntity>& materials, const Options& options, QDir documentsFolder_,
    const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkMaterialEntity>& norms)
    : project(std::move(project_))
    , rooms(std::move(rooms_))
    , steps(std::move(steps_))
    , works(std::move(works_))
    , withMaterials(options.withMaterials)
    , splitMaterials(options.splitMaterials)
    , isExec(options.isExec)
    , isStep(options.isStep)
    , includeTax(options.includeTax)
    , taxPercent(options.taxPercent)
    , taxIncludedInPrice(options.taxIncludedInPrice)
    , documentsFolder(std::move(documentsFolder_))
{
    // Without materials the list stays empty, even if the caller passed some.
    if (withMaterials)
        materialGroups = groupMaterialsFunction(materials);
    // Distributed before the works are sorted: between equal shares the stage met
    // first in the given order takes the remainder.
    if (materialsByStep())
        stepMaterialGroups = distributeMaterialsByStep(materials, works, norms);
    // A section without a uuid is skipped, since no work could refer to it; of two sections with
    // the same uuid the later one wins in both maps.
    for (const auto& section : sections) {
        if (!section.uuid)
            continue;
        APPLICABILITY_LIST.insert(*section.uuid, section.title.value_or(QString()));
        APPLICABILITY_SORT.insert(*section.uuid, section.sort.value_or(0));
    }
    // Sorting comes first because workGroups and, later, workGroupsOfStep are built by walking
    // `works` in this order.
    sortWorksBySection(works, sections);
    workGroups = groupWorksFunction(works);
}

bool EstimateGenerator::materialsByStep() const
{
    return withMaterials && isStep && splitMaterials && !isExec;
}

QList<WorkGroupEntity> EstimateGenerator::workGroupsOfStep(qint64 stepId) const
{
    QList<WorkEntity> own;
    for (const WorkEntity& work : works)
        if (work.step.value_or(0) == stepId)
            own << work;
    return groupWorksFunction(own);
}

double EstimateGenerator::getWorkPrice(const WorkEntity& work) const
{
    // The leading :: reaches the free function; without it the name would find this member.
    return ::getWorkPrice(work, project, isExec);
}

double EstimateGenerator::getWorkGroupPrice(const WorkGroupEntity& group) const
{
    return workGroupPrice(group, project, isExec);
}

double EstimateGenerator::workGroupPrice(const WorkGroupEntity& group, const ProjectEntity& project, bool isExec)
{
    return workUnitPrice(group.price, group.priceExec.value_or(0.0), static_cast<double>(project.percent.value_or(0)),
        static_cast<double>(project.percentExec.value_or(0)), static_cast<double>(project.boostCoefficient.value_or(0)),
        isExec);
}

double EstimateGenerator::getWorkSum(const WorkEntity& work) const
{
    return getWorkPrice(work) * work.count.value_or(0.0);
}

double EstimateGenerator::getProjectWorkSum() const
{
    if (isExec) {
        double sum = 0.0;
        for (const auto& work : works)
            sum += getWorkSum(work);
        return sum;
    }
    // The client's side starts from the sum stored in the project, not from `works`: 1000 with a
    // boost of 10 % gives 1100.
    return project.workSum * (1 + static_cast<double>(project.boostCoefficient.value_or(0)) / 100);
}

double EstimateGenerator::getProjectWorkSumPercent() const
{
    if (isExec)
        return getProjectWorkSum();
    // Discount and boost multiply: 1000 with 20 % off and a boost of 10 % gives 1000 * 0.8 * 1.1 =
    // 880.
    return project.workSum * (1 - static_cast<double>(project.percent.value_or(0)) / 100)
        * (1 + static_cast<double>(project.boostCoefficient.value_or(0)) / 100);
}

double EstimateGenerator::getMaterialsSum() const
{
    return withMaterials ? sumOf(materialGroups) : 0.0;
}

double EstimateGenerator::getProjectMaterialSum() const
{
    if (materialsByStep()) {
        double sum = 0.0;
        for (const auto& step : steps)
            if (step.id && *step.id >= 1)
                sum += sumOf(rowsOfStep(*step.id));
        // Adds the materials left outside the listed stages, which the loop above cannot reach.
        return sum + sumOf(materialsForStep(std::nullopt));
    }
    if (!splitMaterials || isStep)
        return getMaterialsSum();
    // Split by room, the result is whatever room.materialSum holds. The Excel writer fills it
    // while writing the rooms, so it must ask for this total afterwards.
    double sum = 0.0;
    for (const auto& room : rooms)
        sum += room.materialSum;
    return sum;
}

double EstimateGenerator::getProjectMaterialSumPercent() const
{
    const double m = getProjectMaterialSum();
    return m - m * static_cast<double>(project.percentMaterial.value_or(0)) / 100;
}

double EstimateGenerator::getTaxAmount() const
{
    if (!includeTax || taxPercent <= 0)
        return 0.0;
    // The base is the discounted work sum alone; materials carry no tax here.
    return DocumentTax::amount(getProjectWorkSumPercent(), taxPercent, taxIncludedInPrice);
}

double EstimateGenerator::getProjectTotalSum() const
{
    double total = getProjectWorkSumPercent();
    if (withMaterials && !isExec)
        total += getProjectMaterialSumPercent();
    // Tax included in the prices is already inside the work sum, and adding it would count it
    // twice. Works of 880, materials of 450 and 20 % on top give 880 + 450 + 176 = 1506; with the
    // tax included the total stays 1330.
    if (!taxIncludedInPrice)
        total += getTaxAmount();
    return total;
}

QList<MaterialGroupEntity> EstimateGenerator::rowsOfStep(qint64 stepId) const
{
    for (const auto& [id, groups] : stepMaterialGroups)
        if (id == stepId)
            return groups;
    return {};
}

QList<MaterialGroupEntity> EstimateGenerator::materialsForStep(std::optional<qint64> stepId) const
{
    if (stepId && *stepId >= 1)
        return rowsOfStep(*stepId);
    // Collected once and then reused, so later changes to `steps` or stepMaterialGroups do not
    // reach this list.
    if (!unassignedGroups_) {
        QSet<qint64> known;
        for (const auto& step : steps)
            if (step.id && *step.id > 0)
                known.insert(*step.id);
        QList<MaterialEntity> unassigned;
        for (const auto& [id, groups] : stepMaterialGroups)
            if (id <= 0 || !known.contains(id))
                for (const auto& group : groups)
                    unassigned += group.materials;
        // The materials are pooled before grouping, because those left over from different stages
        // have to form one common set of rows.
        unassignedGroups_ = groupMaterialsFunction(unassigned);
    }
    return *unassignedGroups_;
}
