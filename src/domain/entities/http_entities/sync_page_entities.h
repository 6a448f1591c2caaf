#pragma once

#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/http_entities/sync_setting_applicability_entity.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"
#include "domain/entities/http_entities/sync_step_entity.h"
#include "domain/entities/http_entities/sync_sync_entity.h"

#include <optional>
#include <vector>

// The pages the server's downloads answer with (and the answers of the merging
// project and work uploads). Each reads and writes its keys in a fixed order; a
// page without its numeric "total" does not read, and any unreadable record makes
// the whole page unreadable, the error naming its place
// ("projects[2].rooms[0].length: expected a number, got string"). Reading touches
// nothing stored. Pages compare by value: records compare by their written form.

template <typename R>
using SyncSlots = std::optional<std::vector<std::optional<R>>>;

struct ProjectsEntity {
    SyncSlots<SyncProjectEntity> projects;
    SyncSlots<SyncSyncEntity> deletes;
    qint64 total = 0; // the records that remain on the server after this page
    // The server's name of a downloaded page, to acknowledge it once it is stored
    // (SyncPageHeaders); not part of the record, empty when the server names none.
    QString pageId;
    // The mark a replacing upload's first part was answered with (SyncReplaceHeaders).
    QString replaceFrom;

    // By the projects alone.
    bool operator==(const ProjectsEntity& other) const;
    static ProjectsEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

struct WorksEntity {
    SyncSlots<SyncSettingWorkEntity> works;
    SyncSlots<SyncStepEntity> steps;
    SyncSlots<SyncSyncEntity> deletes;
    qint64 total = 0;
    QString pageId; // as ProjectsEntity's

    bool operator==(const WorksEntity& other) const;
    static WorksEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

struct StepsEntity {
    SyncSlots<SyncStepEntity> steps;
    SyncSlots<SyncSyncEntity> deletes;
    qint64 total = 0;

    bool operator==(const StepsEntity& other) const;
    static StepsEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

struct MaterialsEntity {
    SyncSlots<SyncSettingMaterialEntity> materials;
    SyncSlots<SyncSyncEntity> deletes;
    qint64 total = 0;
    QString pageId; // as ProjectsEntity's

    static MaterialsEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

// Every applicability must be an object: a null entry makes the page unreadable.
// This page has no "total".
struct ApplicabilitiesEntity {
    std::optional<std::vector<SyncSettingApplicabilityEntity>> applicabilities;
    SyncSlots<SyncSyncEntity> deletes;

    static ApplicabilitiesEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
