#include "domain/entities/hole_entity.h"

#include "domain/entities/http_entities/sync_hole_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<HoleFields>;

const RecordDefinition<HoleFields>& HoleFields::definition()
{
    using F = HoleFields;
    static const RecordDefinition<F> definition(QStringLiteral("Hole"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"room", "INTEGER", &F::room, 0},
        {"type", "INTEGER", &F::type, 0},
        {"doorType", "INTEGER", &F::doorType, 0},
        {"sill", "INTEGER", &F::sill, 0},
        {"length", "REAL", &F::length, 0.0},
        {"width", "REAL", &F::width, 0.0},
        {"height", "REAL", &F::height, 0.0},
        {"doorWidth", "REAL", &F::doorWidth, 0.0},
        {"doorHeight", "REAL", &F::doorHeight, 0.0},
        {"uuid", "TEXT", &F::uuid, QString()},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"roomUUID", "TEXT"},
    });
    return definition;
}

void HoleEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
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

HoleEntity HoleEntity::copyWith(const HoleFields& changes) const
{
    HoleEntity copy(*this);
    definition().overlay(copy, changes, {QStringLiteral("id"), QStringLiteral("dateUpdate")});
    return copy;
}
