#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

// The held estimate is shared with the states that carry it, not copied: a screen
// that changes a field of a carried entity changes the held one.
template <typename T>
using EstimateList = std::shared_ptr<QList<T>>;

struct EstimateInitState { };
struct EstimateInitedState {
    std::shared_ptr<ProjectEntity> project;
    EstimateList<RoomEntity> rooms;
    EstimateList<SettingStepEntity> steps;
    EstimateList<WorkEntity> works;
    EstimateList<MaterialEntity> materials;
    EstimateList<SettingApplicabilityEntity> settingApplicabilities;
};
// The result states below are each a new result: two in a row are both announced.
struct EstimateInitErrorState {
    QString message;
    static constexpr bool alwaysNew = true;
};
struct EstimateUpdatePricesState {
    EstimateList<MaterialEntity> materials;
};
// The price refresh is about to look this material up; an EmptyState follows, so that
// the next material is announced too.
struct EstimateUpdateMaterialState {
    MaterialEntity material;
};
struct EmptyState { };
struct EstimateGeneratedState {
    QString file;
    static constexpr bool alwaysNew = true;
};
// The document was written but could not be handed on (opened or shared): the file
// stays where it was saved.
struct EstimateShareFailedState {
    QString file;
    QString message; // the technical reason, for the log
    static constexpr bool alwaysNew = true;
};
struct EstimateGenerationCancelledState {
    static constexpr bool alwaysNew = true;
};
struct EstimateErrorState {
    QString message;
    static constexpr bool alwaysNew = true;
};
struct EstimateReportGenerated { };
struct EstimateReworkGenerated { };
struct EstimateAccountGenerated { };
struct EstimateWorkDeleteState { };
struct EstimateWorkEditInitState {
    RoomEntity room;
    ApplicabilityEntity applicability;
    WorkEntity work;
};

using EstimateState = std::variant<EstimateInitState, EstimateInitedState, EstimateInitErrorState,
    EstimateUpdatePricesState, EstimateGeneratedState, EstimateGenerationCancelledState, EstimateErrorState,
    EstimateReportGenerated, EstimateReworkGenerated, EstimateAccountGenerated, EstimateWorkDeleteState,
    EstimateWorkEditInitState, EstimateShareFailedState, EstimateUpdateMaterialState, EmptyState>;
