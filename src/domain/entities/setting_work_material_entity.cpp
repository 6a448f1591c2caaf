/*
 * Describes the table of material norms and creates, stamps and updates its rows. Row ids are
 * local: a new norm starts with 0 in both, and a later update from the server leaves them as they
 * are.
 */
#include "domain/entities/setting_work_material_entity.h"

#include "domain/entities/http_entities/sync_setting_work_material_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<SettingWorkMaterialFields>;

const RecordDefinition<SettingWorkMaterialFields>& SettingWorkMaterialFields::definition()
{
    using F = SettingWorkMaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingWorkMaterial"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"settingWork", "INTEGER", &F::settingWork, 0},
            {"settingMaterial", "INTEGER", &F::settingMaterial, 0},
            {"consumption", "REAL", &F::consumption, 0.0},
            {"unit", "REAL", &F::unit, 0.0},
            {"uuid", "TEXT", &F::uuid, ""},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        });
    return definition;
}

// Unlike a group link's save, this does not reach the held work, so that work's version and edited
// mark stay unchanged.
void SettingWorkMaterialEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

SettingWorkMaterialEntity SettingWorkMaterialEntity::createFromSync(const SyncSettingWorkMaterialEntity& s)
{
    SettingWorkMaterialEntity e;
    e.consumption = s.consumption;
    e.unit = s.unit;
    e.uuid = s.uuid;
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    e.settingWork = 0;
    e.settingMaterial = 0;
    return e;
}

void SettingWorkMaterialEntity::updateFromSync(const SyncSettingWorkMaterialEntity& s)
{
    // The two values form one ratio and have to change together: consumption 5 with unit 10 means
    // 0.5 per unit of work, but 5 per unit if unit became 1 alone.
    consumption = s.consumption;
    unit = s.unit;
    uuid = s.uuid;
}
