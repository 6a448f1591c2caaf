#pragma once

#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/work_entity.h"
#include "domain/entities/work_group_entity.h"

#include <QDir>
#include <QHash>
#include <QList>

#include <optional>

class SettingApplicabilityEntity;
class SettingWorkMaterialEntity;

// What the estimate writers share: the works in section order and grouped into rows,
// the materials grouped (in one list or over the stages of works), and every total of
// the document. Writes nothing; totals are unrounded and computed afresh on each call.
// Holds its own copies of the rooms, stages and works; writers overwrite their sums
// there while they write, and nothing of it is stored.
class EstimateGenerator {
public:
    struct Options {
        double taxPercent = 0.0;
        bool withMaterials = false;
        bool splitMaterials = false;
        bool isExec = false;
        bool isStep = false;
        bool includeTax = false;
        bool taxIncludedInPrice = false;
    };

    // `norms` are used only when the materials are split by stage.
    EstimateGenerator(ProjectEntity project, QList<RoomEntity> rooms, QList<SettingStepEntity> steps,
        QList<WorkEntity> works, const QList<MaterialEntity>& materials, const Options& options, QDir documentsFolder,
        const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkMaterialEntity>& norms);
    virtual ~EstimateGenerator() = default;

    double getWorkPrice(const WorkEntity& work) const;
    double getWorkGroupPrice(const WorkGroupEntity& group) const;
    // The unit price of a row of works on the client's or the executor's side, after
    // the project's discounts and boost: the one rule for documents and screens.
    static double workGroupPrice(const WorkGroupEntity& group, const ProjectEntity& project, bool isExec);
    double getWorkSum(const WorkEntity& work) const;

    double getProjectWorkSum() const;
    double getProjectWorkSumPercent() const;

    double getMaterialsSum() const;
    double getProjectMaterialSum() const;
    double getProjectMaterialSumPercent() const;

    double getTaxAmount() const;
    double getProjectTotalSum() const;

    // The material rows of one stage; for no stage (absent or below 1), the rows of
    // every material that belongs to none of the given stages, grouped again.
    QList<MaterialGroupEntity> materialsForStep(std::optional<qint64> stepId) const;

    // The rows of the works of one stage (0: the works without stage), grouped within
    // that stage only, so a stage's rows add up to its total.
    QList<WorkGroupEntity> workGroupsOfStep(qint64 stepId) const;

    // Materials are split by stage: with materials, by stage, split, client variant.
    bool materialsByStep() const;

    ProjectEntity project;
    QList<RoomEntity> rooms;
    QList<SettingStepEntity> steps;
    QList<WorkEntity> works; // in section order
    QList<MaterialGroupEntity> materialGroups;
    MaterialsByStep stepMaterialGroups; // stage id (0: none) -> rows, in the order distributed
    QList<WorkGroupEntity> workGroups;
    bool withMaterials;
    bool splitMaterials;
    bool isExec;
    bool isStep;
    bool includeTax;
    double taxPercent;
    bool taxIncludedInPrice;
    QDir documentsFolder;
    QHash<QString, QString> APPLICABILITY_LIST; // section uuid -> title
    QHash<QString, qint64> APPLICABILITY_SORT; // section uuid -> sort index

private:
    QList<MaterialGroupEntity> rowsOfStep(qint64 stepId) const;
    mutable std::optional<QList<MaterialGroupEntity>> unassignedGroups_; // filled on first use
};
