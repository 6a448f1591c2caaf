#include "domain/entities/setting_material_entity.h"

#include "core/helpers/uuid_generator.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"

template class RecordDefinition<SettingMaterialFields>;

const RecordDefinition<SettingMaterialFields>& SettingMaterialFields::definition()
{
    using F = SettingMaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingMaterial"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"rubricId", "INTEGER", &F::rubricId, 0},
        {"stock", "INTEGER", &F::stock, 0},
        {"measurement", "INTEGER", &F::measurement, 0},
        {"title", "TEXT", &F::title, ""},
        {"uri", "TEXT", &F::uri, ""},
        {"unit", "TEXT", &F::unit, ""},
        {"brand", "TEXT", &F::brand, ""},
        {"breadcrumbs", "TEXT", &F::breadcrumbs, ""},
        {"count", "REAL", &F::count, 0.0},
        {"price", "REAL", &F::price, 0.0},
        {"uuid", "TEXT", &F::uuid, ""},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"code", "TEXT", &F::code, ""},
        {"version", "INTEGER DEFAULT 0"},
    });
    return definition;
}

void SettingMaterialEntity::save()
{
    if (UuidGenerator::ensure(uuid))
        isNew = true;
    dateUpdate = DateTimeValue::now();
}

SettingMaterialEntity SettingMaterialEntity::createFromSync(const SyncSettingMaterialEntity& sync)
{
    SettingMaterialEntity material;
    material.updateFromSync(sync);
    if (sync.dateUpdate)
        material.dateUpdate = parseDateTimeText(*sync.dateUpdate);
    return material;
}

void SettingMaterialEntity::updateFromSync(const SyncSettingMaterialEntity& sync)
{
    rubricId = sync.rubricId;
    code = sync.code;
    title = sync.title;
    uri = sync.uri;
    stock = sync.stock;
    unit = sync.unit;
    brand = sync.brand;
    breadcrumbs = sync.breadcrumbs;
    measurement = sync.measurement;
    count = sync.count;
    price = sync.price;
    uuid = sync.uuid;
}
