#include "domain/entities/hole_entity.h"

#include "domain/entities/http_entities/sync_hole_entity.h"

void HoleEntity::save()
{
    applyCommonSave(uuid, dateUpdate);
}

HoleModel HoleEntity::deMap(const HoleEntity& e) const
{
    HoleModel m;
    m.id = e.id;
    m.room = e.room;
    m.type = e.type;
    m.doorType = e.doorType;
    m.length = e.length;
    m.width = e.width;
    m.height = e.height;
    m.doorWidth = e.doorWidth;
    m.doorHeight = e.doorHeight;
    m.sill = e.sill;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
}

HoleEntity HoleEntity::createFromSync(const SyncHoleEntity& s)
{
    HoleEntity e;
    e.updateFromSync(s);
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void HoleEntity::updateFromSync(const SyncHoleEntity& s)
{
    type = s.type;
    doorType = s.doorType;
    length = s.length;
    width = s.width;
    height = s.height;
    doorWidth = s.doorWidth;
    doorHeight = s.doorHeight;
    sill = s.sill;
    uuid = s.uuid;
}

HoleEntity HoleEntity::copyWith(const HoleChanges& c) const
{
    HoleEntity copy(*this);
    auto take = [](auto& target, const auto& value) {
        if (value)
            target = value;
    };
    take(copy.room, c.room);
    take(copy.type, c.type);
    take(copy.doorType, c.doorType);
    take(copy.length, c.length);
    take(copy.width, c.width);
    take(copy.height, c.height);
    take(copy.doorWidth, c.doorWidth);
    take(copy.doorHeight, c.doorHeight);
    take(copy.sill, c.sill);
    take(copy.uuid, c.uuid);
    return copy;
}
