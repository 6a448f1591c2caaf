/*
 * Maps catalogue materials to table "SettingMaterial", stamps them on save and copies server
 * records into them. Creation reuses the update path and then adds the date, which has no Wire.
 * The edit mark has none either, so a sync copy never clears it.
 */
#include "domain/entities/setting_material_entity.h"

#include "domain/entities/http_entities/sync_setting_material_entity.h"
#include "ground/uuid_generator.h"

template class RecordDefinition<SettingMaterialFields>;

const RecordDefinition<SettingMaterialFields>& SettingMaterialFields::definition()
{
    using F = SettingMaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingMaterial"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"rubricId", "INTEGER", &F::rubricId, 0, Wire {0}},
            {"stock", "INTEGER", &F::stock, 0, Wire {4}},
            {"measurement", "INTEGER", &F::measurement, 0, Wire {8}},
            {"title", "TEXT", &F::title, "", Wire {1}},
            {"uri", "TEXT", &F::uri, "", Wire {2}},
            {"unit", "TEXT", &F::unit, "", Wire {5}},
            {"brand", "TEXT", &F::brand, "", Wire {6}},
            {"breadcrumbs", "TEXT", &F::breadcrumbs, "", Wire {7}},
            {"count", "REAL", &F::count, 0.0, Wire {9}},
            {"price", "REAL", &F::price, 0.0, Wire {10}},
            {"uuid", "TEXT", &F::uuid, "", Wire {11}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"code", "TEXT", &F::code, "", Wire {3}},
            {"version", "INTEGER DEFAULT 0", &F::version, 0, Wire {13}},
            {"isEdited", "INTEGER DEFAULT 0", &F::isEdited, 0},
        });
    return definition;
}

void SettingMaterialEntity::save()
{
    // ensure reports whether it had to supply a uuid. The flag is only ever raised, so a second
    // save of the same object leaves isNew true.
    if (UuidGenerator::ensure(uuid))
        isNew = true;
    // Version and isEdited are not touched here; a caller that needs them changed must set them
    // itself.
    dateUpdate = DateTimeValue::now();
}

SettingMaterialEntity SettingMaterialEntity::createFromSync(const SyncSettingMaterialEntity& sync)
{
    SettingMaterialEntity material;
    material.updateFromSync(sync);
    // A record without a date leaves dateUpdate absent until save() stamps it; a text that cannot
    // be read throws and no material is returned.
    if (sync.dateUpdate)
        material.dateUpdate = parseDateTimeText(*sync.dateUpdate);
    return material;
}

void SettingMaterialEntity::updateFromSync(const SyncSettingMaterialEntity& sync)
{
    definition().copyWire(*this, sync);
}
