#include "domain/entities/material_entity.h"

#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<MaterialFields>;

const RecordDefinition<MaterialFields>& MaterialFields::definition()
{
    using F = MaterialFields;
    static const RecordDefinition<F> definition(QStringLiteral("Material"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"room", "INTEGER", &F::room, 0},
        {"project", "INTEGER", &F::project, 0},
        {"title", "TEXT", &F::title, QString()},
        {"unit", "TEXT", &F::unit, QString()},
        {"measurement", "INTEGER", &F::measurement, 0},
        {"count", "REAL", &F::count, 0.0},
        {"price", "REAL", &F::price, 0.0},
        {"account", "LONG", &F::account, 0},
        {"uuid", "TEXT", &F::uuid, QString()},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"settingMaterial", "LONG", &F::settingMaterial, 0},
        {"projectUUID", "TEXT"},
        {"roomUUID", "TEXT"},
        {"accountUUID", "TEXT", &F::accountUUID, QString()},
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
