#include "domain/entities/material_entity.h"

#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<MaterialFields>;

const RecordDefinition<MaterialFields>& MaterialFields::definition()
{
    using F = MaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("Material"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("room"), QStringLiteral("INTEGER"), &F::room, 0},
        {QStringLiteral("project"), QStringLiteral("INTEGER"), &F::project, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QString()},
        {QStringLiteral("unit"), QStringLiteral("TEXT"), &F::unit, QString()},
        {QStringLiteral("measurement"), QStringLiteral("INTEGER"), &F::measurement, 0},
        {QStringLiteral("count"), QStringLiteral("REAL"), &F::count, 0.0},
        {QStringLiteral("price"), QStringLiteral("REAL"), &F::price, 0.0},
        {QStringLiteral("account"), QStringLiteral("LONG"), &F::account, 0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("settingMaterial"), QStringLiteral("LONG"), &F::settingMaterial, 0},
        {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
        {QStringLiteral("roomUUID"), QStringLiteral("TEXT")},
        {QStringLiteral("accountUUID"), QStringLiteral("TEXT"), &F::accountUUID, QString()},
    });
    return definition;
}

void MaterialEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

MaterialEntity MaterialEntity::copyWith(double newCount) const
{
    MaterialEntity copy(*this);
    copy.count = newCount;
    return copy;
}

MaterialEntity MaterialEntity::createFromSync(const SyncMaterialEntity& s)
{
    MaterialEntity e;
    e.updateFromSync(s);
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void MaterialEntity::updateFromSync(const SyncMaterialEntity& s)
{
    account = s.account;
    accountUUID = s.accountUUID;
    title = s.title;
    measurement = s.measurement;
    unit = s.unit;
    count = s.count;
    price = s.price;
    uuid = s.uuid;
}
