/*
 * Completes a stored catalogue material with defaults and copies it into an entity.
 */
#include "data/mappers/setting_material_mapper.h"

SettingMaterialEntity SettingMaterialMapper::mapOne(const std::optional<SettingMaterialModel>& record) const
{
    const SettingMaterialModel m =
        SettingMaterialModel::description().withDefaults(record.value_or(SettingMaterialModel{}));
    SettingMaterialEntity e;
    e.id = m.id;
    e.rubricId = m.rubricId;
    e.code = m.code;
    e.title = m.title;
    e.uri = m.uri;
    e.stock = m.stock;
    e.unit = m.unit;
    e.brand = m.brand;
    e.breadcrumbs = m.breadcrumbs;
    e.measurement = m.measurement;
    e.count = m.count;
    e.price = m.price;
    e.uuid = m.uuid;
    e.dateUpdate = m.dateUpdate;
    // Set here rather than read from the model, so it is false even for an entity made of defaults
    // alone.
    e.isNew = false;
    return e;
}
