/*
 * Copies a completed hole record into an entity.
 */
#include "data/mappers/hole_mapper.h"

HoleEntity HoleMapper::mapOne(const std::optional<HoleModel>& record) const
{
    // An absent record becomes an empty model here, so withDefaults supplies the values in that
    // case too.
    const HoleModel m = HoleModel::description().withDefaults(record.value_or(HoleModel{}));
    HoleEntity e;
    e.id = m.id;
    e.room = m.room;
    e.type = m.type;
    e.doorType = m.doorType;
    e.length = m.length;
    e.width = m.width;
    e.height = m.height;
    e.doorWidth = m.doorWidth;
    e.doorHeight = m.doorHeight;
    e.sill = m.sill;
    e.uuid = m.uuid;
    e.dateUpdate = m.dateUpdate;
    return e;
}
