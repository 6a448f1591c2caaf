#pragma once

#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>
#include <QString>

#include <variant>

// Every state is a copy of what the act holder held when it was emitted, and every
// one is announced, even when it equals the one before.
struct ReportInit { };

namespace report {
// The project whose acts were just listed.
struct GetProjectState {
    ProjectEntity project;
};
} // namespace report

struct ReportListState {
    QList<ReportEntity> reports;
};
struct ReportDetailListState {
    ProjectEntity project;
    ReportEntity report;
    QList<RoomEntity> rooms;
    QList<SettingStepEntity> steps;
    QList<WorkEntity> works;
    QList<SettingApplicabilityEntity> applicabilities;
};
struct ReportSentState {
    QString file;
    QString type; // "pdf" or "excel"
};
// The export wrote and shared nothing: cancelled by the user, or failed with a
// message for the user.
struct ReportExportFailedState {
    QString type; // "pdf" or "excel"
    QString message;
    bool cancelled = false;
};
// Loading or changing the acts failed; what was written before stays written.
struct ReportErrorState {
    QString message;
};

using ReportState = std::variant<ReportInit, report::GetProjectState, ReportListState, ReportDetailListState,
    ReportSentState, ReportExportFailedState, ReportErrorState>;
