#include "domain/entities/material_entity.h"

#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/setting_material_entity.h"

void MaterialEntity::save()
{
    applyCommonSave(uuid, dateUpdate);
}

MaterialModel MaterialEntity::deMap(const MaterialEntity& e) const
{
    MaterialModel m;
    m.id = e.id;
    m.room = e.room;
    m.project = e.project;
    m.account = e.account;
    m.accountUUID = e.accountUUID;
    m.title = e.title;
    m.measurement = e.measurement;
    m.unit = e.unit;
    m.count = e.count;
    m.price = e.price;
    m.settingMaterial = e.settingMaterial;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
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
