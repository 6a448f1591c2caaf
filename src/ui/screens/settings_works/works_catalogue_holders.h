#pragma once

#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_work_entity.h"

#include <QMetaType>

#include <memory>

class QWidget;
class SettingApplicabilityBloc;
class SettingWorkBloc;
class SyncEngine;

Q_DECLARE_METATYPE(SettingApplicabilityEntity)
Q_DECLARE_METATYPE(SettingWorkEntity)

// The holders behind the works catalogue screens. Screens are handed them (tests),
// or take the root scope's on their first show.
struct WorksCatalogueHolders {
    std::shared_ptr<SettingWorkBloc> works;
    std::shared_ptr<SettingApplicabilityBloc> sections;
    std::shared_ptr<SyncEngine> sync;

    // Fills what is missing from the scope of the widget's window; false when a holder
    // is still missing.
    bool resolve(const QWidget* widget);
};
