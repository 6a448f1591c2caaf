#include "domain/entities/complex_entity.h"

#include "domain/entities/http_entities/sync_complex_entity.h"

void ComplexEntity::save()
{
    applyCommonSave(uuid, dateUpdate);
}

ComplexModel ComplexEntity::deMap(const ComplexEntity& e) const
{
    ComplexModel m;
    m.id = e.id;
    m.room = e.room;
    m.data = e.data;
    m.mScaleFactor = e.mScaleFactor;
    m.aX = e.aX;
    m.aY = e.aY;
    m.rotation = e.rotation;
    m.height = e.height;
    m.squareFloor = e.squareFloor;
    m.squareWall = e.squareWall;
    m.squareCeiling = e.squareCeiling;
    m.perimeterFloor = e.perimeterFloor;
    m.perimeterWall = e.perimeterWall;
    m.perimeterCeiling = e.perimeterCeiling;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
}

ComplexEntity ComplexEntity::createFromSync(const SyncComplexEntity& s)
{
    ComplexEntity e;
    e.updateFromSync(s);
    e.rotation = s.rotation;
    e.dateUpdate = DateTimeValue::now();
    return e;
}

void ComplexEntity::updateFromSync(const SyncComplexEntity& s)
{
    data = s.data;
    mScaleFactor = s.mScaleFactor;
    aX = s.aX;
    aY = s.aY;
    height = s.height;
    squareFloor = s.squareFloor;
    squareWall = s.squareWall;
    squareCeiling = s.squareCeiling;
    perimeterFloor = s.perimeterFloor;
    perimeterWall = s.perimeterWall;
    perimeterCeiling = s.perimeterCeiling;
    uuid = s.uuid;
}

ComplexEntity ComplexEntity::copyWith(const ComplexChanges& c) const
{
    ComplexEntity copy(*this);
    if (c.room)
        copy.room = c.room;
    if (c.mScaleFactor)
        copy.mScaleFactor = c.mScaleFactor;
    if (c.uuid)
        copy.uuid = c.uuid;
    return copy;
}
