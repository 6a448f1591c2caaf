/*
 * Completes a stored material record with defaults, then copies it into an entity.
 */
#include "data/mappers/material_mapper.h"

MaterialEntity MaterialMapper::mapOne(const std::optional<MaterialModel>& record) const
{
    // A field added to the model also needs its own copy line below, or the entity keeps its
    // initial value.
    const MaterialModel m = MaterialModel::description().withDefaults(record.value_or(MaterialModel{}));
    MaterialEntity e;
    e.id = m.id;
    e.room = m.room;
    e.project = m.project;
    e.account = m.account;
    e.accountUUID = m.accountUUID;
    e.title = m.title;
    e.measurement = m.measurement;
    e.unit = m.unit;
    e.count = m.count;
    e.price = m.price;
    e.settingMaterial = m.settingMaterial;
    e.uuid = m.uuid;
    e.dateUpdate = m.dateUpdate;
    return e;
}
