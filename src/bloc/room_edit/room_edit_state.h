#pragma once

#include "core/helpers/room_size_rule.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The room editor's states carry the holder's own objects (shared, never copied),
// so a screen always sees the live room and lists. States of one class count as
// equal, except RoomMaterialsRefreshState, which is always new.
using RoomPtr = std::shared_ptr<RoomEntity>;
template <typename T>
using HeldList = std::shared_ptr<QList<T>>;

struct RoomEditInitBefore { };
struct RoomEditRefreshState {
    RoomPtr room;
};
struct RoomInitState {
    RoomPtr room;
};
struct RoomMeasuresChangedState {
    RoomPtr room;
};
struct RoomHolesRefreshState {
    HeldList<HoleEntity> holes;
};
struct RoomComplexRefreshState { };
struct RoomEditComplexInitState {
    // The outline an outline editor is to edit: the held one, or a new one.
    std::shared_ptr<ComplexEntity> complex;
};
struct ComplexDoNotSaveExitState { };
struct RoomDoNotSaveState { };
struct RoomEditSaveState { };
// The save was refused: "title_empty", or "size_invalid" with the size at fault.
struct RoomEditValidationErrorState {
    QString code;
    std::optional<RoomSizeRule::Fault> size;
};
// The save failed and stored nothing; error is the failure's text.
struct RoomEditSaveErrorState {
    QString error;
};
struct RoomEditWorkRefreshState {
    RoomPtr room;
};
struct RoomEditMaterialRefreshState {
    RoomPtr room;
};
struct RoomWorksRefreshState {
    HeldList<WorkEntity> works;
};
struct RoomMaterialsRefreshState {
    static constexpr bool alwaysNew = true;
    HeldList<MaterialEntity> materials;
};
struct RoomApplicabilitiesRefreshState {
    HeldList<ApplicabilityEntity> applicabilities;
};
struct RoomWorksEditRefreshState { };

using RoomEditState = std::variant<RoomEditInitBefore, RoomEditRefreshState, RoomInitState, RoomMeasuresChangedState,
    RoomHolesRefreshState, RoomComplexRefreshState, RoomEditComplexInitState, ComplexDoNotSaveExitState,
    RoomDoNotSaveState, RoomEditSaveState, RoomEditValidationErrorState, RoomEditSaveErrorState,
    RoomEditWorkRefreshState, RoomEditMaterialRefreshState, RoomWorksRefreshState, RoomMaterialsRefreshState,
    RoomApplicabilitiesRefreshState, RoomWorksEditRefreshState>;
