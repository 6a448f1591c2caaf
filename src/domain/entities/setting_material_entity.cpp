#include "domain/entities/setting_material_entity.h"

#include "core/helpers/uuid_generator.h"
#include "domain/entities/http_entities/sync_setting_material_entity.h"

template class RecordDefinition<SettingMaterialFields>;

const RecordDefinition<SettingMaterialFields>& SettingMaterialFields::definition()
{
    using F = SettingMaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("SettingMaterial"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("rubricId"), QStringLiteral("INTEGER"), &F::rubricId, 0},
        {QStringLiteral("stock"), QStringLiteral("INTEGER"), &F::stock, 0},
        {QStringLiteral("measurement"), QStringLiteral("INTEGER"), &F::measurement, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QStringLiteral("")},
        {QStringLiteral("uri"), QStringLiteral("TEXT"), &F::uri, QStringLiteral("")},
        {QStringLiteral("unit"), QStringLiteral("TEXT"), &F::unit, QStringLiteral("")},
        {QStringLiteral("brand"), QStringLiteral("TEXT"), &F::brand, QStringLiteral("")},
        {QStringLiteral("breadcrumbs"), QStringLiteral("TEXT"), &F::breadcrumbs, QStringLiteral("")},
        {QStringLiteral("count"), QStringLiteral("REAL"), &F::count, 0.0},
        {QStringLiteral("price"), QStringLiteral("REAL"), &F::price, 0.0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QStringLiteral("")},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("code"), QStringLiteral("TEXT"), &F::code, QStringLiteral("")},
        {QStringLiteral("version"), QStringLiteral("INTEGER DEFAULT 0")},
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
