#pragma once

#include "domain/entities/project_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>
#include <QString>

#include <variant>

// Every state is a copy of what the rework holder held when it was emitted, and every
// one is announced, even when it equals the one before.
struct ReworkInit { };

namespace rework {
// The project whose reworks were just listed.
struct GetProjectState {
    ProjectEntity project;
};
} // namespace rework

struct ReworkListState {
    QList<ReworkEntity> reworks;
};
struct ReworkDetailListState {
    ProjectEntity project;
    ReworkEntity rework;
    QList<RoomEntity> rooms;
    QList<SettingStepEntity> steps;
    QList<WorkEntity> works;
    QList<SettingApplicabilityEntity> applicabilities;
};
// The rework page's export wrote the file.
struct ReworkGeneratedPdfState {
    QString file;
};
// The viewer's export wrote the file.
struct ReworkSentState {
    QString file;
};
// An export wrote and shared nothing: cancelled by the user, or failed with a message
// for the user. `fromPage`: the rework page's export, else the viewer's.
struct ReworkExportFailedState {
    QString message;
    bool cancelled = false;
    bool fromPage = false;
};
// Loading or changing the reworks failed; what was written before stays written.
struct ReworkErrorState {
    QString message;
};

using ReworkState = std::variant<ReworkInit, rework::GetProjectState, ReworkListState, ReworkDetailListState,
    ReworkGeneratedPdfState, ReworkSentState, ReworkExportFailedState, ReworkErrorState>;
