#pragma once

#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/http_entities/sync_setting_applicability_entity.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

// The envelopes of the uploads. The first four travel as form fields, each list as
// the compact JSON text of its records; the applicabilities travel as one JSON
// object. A record that carries its base version travels with it as "baseVersion"
// (the callers of a replacing upload send none). Writing throws SyncWriteError on a
// real that is not finite.
using SyncFormFields = QList<std::pair<QString, QString>>;

// "projects", "v" = "2"; the client adds "replace".
struct SyncProjectRequestEntity {
    std::vector<SyncProjectEntity> projects;
    int v = 2;
    SyncFormFields formFields() const;
};

// "settingWorks", "steps", "replace" = "true" or "false", "v" = "2".
struct SyncSettingWorkRequestEntity {
    std::vector<SyncSettingWorkEntity> settingWorks;
    std::vector<SyncStepEntity> steps;
    bool replace = false;
    int v = 2;
    SyncFormFields formFields() const;
};

// "steps", "replace" = "true", "v" = "2".
struct SyncSettingStepRequestEntity {
    std::vector<SyncStepEntity> steps;
    bool replace = true;
    int v = 2;
    SyncFormFields formFields() const;
};

// "settingMaterial" (the JSON text of one record), "v" = "2".
struct SyncSettingMaterialRequestEntity {
    SyncSettingMaterialEntity settingMaterial;
    int v = 2;
    SyncFormFields formFields() const;
};

// {"applicabilities": the JSON text of the list (a string), "replace": a boolean,
// "v": a number}.
struct SyncSettingApplicabilityRequestEntity {
    std::vector<SyncSettingApplicabilityEntity> applicabilities;
    bool replace = true;
    int v = 2;
    SyncJson::Json toJson() const;
};
