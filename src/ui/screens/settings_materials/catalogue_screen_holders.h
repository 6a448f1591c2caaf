#pragma once

#include "domain/entities/item_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_step_entity.h"

#include <QMetaType>

#include <memory>

class QWidget;
class SettingMaterialBloc;
class SettingMaterialEditBloc;
class SettingRoomBloc;
class SettingRubricBloc;
class SettingStepBloc;
class SettingWorkBloc;
class SyncEngine;

Q_DECLARE_METATYPE(ItemEntity)
Q_DECLARE_METATYPE(SettingMaterialEntity)
Q_DECLARE_METATYPE(SettingRoomEntity)
Q_DECLARE_METATYPE(SettingRubricEntity)
Q_DECLARE_METATYPE(SettingStepEntity)

// The holders behind the materials, stages and presets screens and the work form.
// Screens are handed them (tests), or take the root scope's on their first show.
struct CatalogueScreenHolders {
    std::shared_ptr<SettingMaterialBloc> materials;
    std::shared_ptr<SettingMaterialEditBloc> materialEdit;
    std::shared_ptr<SettingRubricBloc> rubrics;
    std::shared_ptr<SettingStepBloc> steps;
    std::shared_ptr<SettingRoomBloc> rooms;
    std::shared_ptr<SettingWorkBloc> works;
    std::shared_ptr<SyncEngine> sync;

    // Fills what is missing from the scope of the widget's window; false when there is
    // no scope and something is still missing.
    bool resolve(const QWidget* widget);
};
