/*
 * Builds an entity from a stored record in two steps: complete the record, then copy each field
 * across.
 */
#include "data/mappers/complex_mapper.h"

ComplexEntity ComplexMapper::mapOne(const std::optional<ComplexModel>& record) const
{
    // The copies below read m, not record, because record may be empty or lack values.
    const ComplexModel m = ComplexModel::description().withDefaults(record.value_or(ComplexModel{}));
    ComplexEntity e;
    e.id = m.id;
    e.room = m.room;
    e.data = m.data;
    e.mScaleFactor = m.mScaleFactor;
    e.aX = m.aX;
    e.aY = m.aY;
    e.rotation = m.rotation;
    e.height = m.height;
    e.squareFloor = m.squareFloor;
    e.squareWall = m.squareWall;
    e.squareCeiling = m.squareCeiling;
    e.perimeterFloor = m.perimeterFloor;
    e.perimeterWall = m.perimeterWall;
    e.perimeterCeiling = m.perimeterCeiling;
    e.uuid = m.uuid;
    e.dateUpdate = m.dateUpdate;
    return e;
}
