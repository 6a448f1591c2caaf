#pragma once

#include "core/ai/ai_plan_executor.h"
#include "data/dao/ai_plan_dao.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "data/repository/work_repository.h"

#include <memory>

class DatabaseProvider;

// The estimate mode's write tools: "create_project", "add_room", "update_room",
// "add_hole", "update_hole", "delete_hole", "add_works", "update_work", "delete_work"
// and "send_estimate". Both `preview` and `apply` build a new in-memory session from
// the calls (each call validated on its own; a failing call leaves the session as it
// was), then `preview` lists it and `apply` stores it in one database transaction
// and answers every call. Keeps nothing between calls.
class AiEstimateExecutor : public AiPlanExecutor {
public:
    explicit AiEstimateExecutor(DatabaseProvider& db);

    QCoro::Task<AiActionPlan> preview(
        QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations) override;
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall> calls) override;

    // The number text of every before/after value and preview size: rounded to 2
    // decimals (halves away from zero), whole numbers without a point ("3"), others
    // in their shortest form ("2.75").
    static QString fmt(double x);

    struct Session;

private:
    QCoro::Task<> build(QList<AiToolCall> calls, std::shared_ptr<Session> session);

    DatabaseProvider& m_db;
    ProjectRepository m_projects;
    RoomRepository m_rooms;
    HoleRepository m_holes;
    WorkRepository m_works;
    MaterialRepository m_materials;
    ApplicabilityRepository m_headings;
    SettingApplicabilityRepository m_settingApplicabilities;
    SettingWorkRepository m_settingWorks;
    SettingWorkMaterialRepository m_settingWorkMaterials;
    SettingMaterialRepository m_settingMaterials;
    AiPlanDao m_planDao;
};
