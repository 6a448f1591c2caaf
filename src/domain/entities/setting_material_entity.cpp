#include "domain/entities/setting_material_entity.h"

#include "core/helpers/uuid_generator.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"

void SettingMaterialEntity::save()
{
    if (UuidGenerator::ensure(uuid))
        isNew = true;
    dateUpdate = DateTimeValue::now();
}

SettingMaterialModel SettingMaterialEntity::deMap(const SettingMaterialEntity& e) const
{
    SettingMaterialModel m;
    m.id = e.id;
    m.rubricId = e.rubricId;
    m.title = e.title;
    m.code = e.code;
    m.uri = e.uri;
    m.stock = e.stock;
    m.unit = e.unit;
    m.brand = e.brand;
    m.breadcrumbs = e.breadcrumbs;
    m.measurement = e.measurement;
    m.count = e.count;
    m.price = e.price;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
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
