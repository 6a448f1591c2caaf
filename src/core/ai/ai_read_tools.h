#pragma once

#include "data/repository/hole_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_repository.h"
#include "data/repository/work_repository.h"
#include "domain/entities/ai/ai_tool_call.h"

#include <QCoroTask>

#include <memory>

class AppLocalizations;

// The model's read tools, answered from the local database without asking the user:
// "list_projects", "get_project" and "search_works". Keeps nothing between calls.
class AiReadTools {
public:
    AiReadTools(ProjectRepository projects, RoomRepository rooms, HoleRepository holes, WorkRepository works,
        SettingWorkRepository settingWorks, SettingApplicabilityRepository applicabilities);

    // The result object of one read call. Unusable arguments and unknown tools give
    // {"error": text}; a database failure is raised.
    QCoro::Task<AiJson> execute(AiToolCall call, std::shared_ptr<const AppLocalizations> localizations);

    // A project's address: street, house, housing and flat, blank parts left out,
    // joined by one blank.
    static QString address(const ProjectEntity& project);
    // Whether the room editor computes the work's quantity from the room's measures:
    // the applicability's calc text names the unit (as "<index>") and not as
    // "<index>": "count".
    static bool autoCount(const std::optional<QString>& calc, qint64 unit);
    // The name of an opening type by index; "other" outside 0 to 9.
    static QString holeTypeName(qint64 type);

private:
    QCoro::Task<AiJson> listProjects(AiToolCall call);
    QCoro::Task<AiJson> getProject(AiToolCall call, QStringList unitNames);
    QCoro::Task<AiJson> searchWorks(AiToolCall call, QStringList unitNames);

    ProjectRepository m_projects;
    RoomRepository m_rooms;
    HoleRepository m_holes;
    WorkRepository m_works;
    SettingWorkRepository m_settingWorks;
    SettingApplicabilityRepository m_applicabilities;
};
