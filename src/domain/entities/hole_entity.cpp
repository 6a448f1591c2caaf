#include "domain/entities/hole_entity.h"

#include "domain/entities/http_entities/sync_hole_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<HoleFields>;

const RecordDefinition<HoleFields>& HoleFields::definition()
{
    using F = HoleFields;
    static const RecordDefinition<F> definition(QStringLiteral("Hole"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("room"), QStringLiteral("INTEGER"), &F::room, 0},
        {QStringLiteral("type"), QStringLiteral("INTEGER"), &F::type, 0},
        {QStringLiteral("doorType"), QStringLiteral("INTEGER"), &F::doorType, 0},
        {QStringLiteral("sill"), QStringLiteral("INTEGER"), &F::sill, 0},
        {QStringLiteral("length"), QStringLiteral("REAL"), &F::length, 0.0},
        {QStringLiteral("width"), QStringLiteral("REAL"), &F::width, 0.0},
        {QStringLiteral("height"), QStringLiteral("REAL"), &F::height, 0.0},
        {QStringLiteral("doorWidth"), QStringLiteral("REAL"), &F::doorWidth, 0.0},
        {QStringLiteral("doorHeight"), QStringLiteral("REAL"), &F::doorHeight, 0.0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("roomUUID"), QStringLiteral("TEXT")},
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
