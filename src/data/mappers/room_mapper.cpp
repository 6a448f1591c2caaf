/*
 * Turns room records into entities by way of a shared list of field pairs. mapOne completes the
 * record, creates an entity and has the list fill it; map only wraps that result. A new room
 * column therefore needs a pair in links() rather than another assignment in mapOne.
 */
#include "data/mappers/room_mapper.h"

std::optional<RoomEntity> RoomMapper::map(const std::optional<RoomModel>& record) const
{
    // Holds a room even when there is no record, so a caller can't tell the two cases apart from
    // the optional.
    return mapOne(record);
}

RoomEntity RoomMapper::mapOne(const std::optional<RoomModel>& record) const
{
    // Must run before the links are applied: they pass an absent value on to an optional entity
    // field and turn it into zero for a plain one, so a default other than zero would be lost.
    const RoomModel filled = RoomModel::description().withDefaults(record.value_or(RoomModel{}));
    RoomEntity entity;
    links().toEntity(filled, entity);
    return entity;
}

// Each link writes just its own field, so the order of the pairs has no effect, but a repeated or
// crossed pair goes unnoticed.
const RecordLinks<RoomModel, RoomEntity>& RoomMapper::links()
{
    using M = RoomModel;
    using E = RoomEntity;
    using L = RecordLinks<M, E>;
    static const L links({
        L::link(&M::id, &E::id),
        L::link(&M::project, &E::project),
        L::link(&M::projectUUID, &E::projectUUID),
        L::link(&M::title, &E::title),
        L::link(&M::type, &E::type),
        L::link(&M::length, &E::length),
        L::link(&M::width, &E::width),
        L::link(&M::height, &E::height),
        L::link(&M::squareFloor, &E::squareFloor),
        L::link(&M::squareWall, &E::squareWall),
        L::link(&M::squareCeiling, &E::squareCeiling),
        L::link(&M::perimeterFloor, &E::perimeterFloor),
        L::link(&M::perimeterWall, &E::perimeterWall),
        L::link(&M::perimeterCeiling, &E::perimeterCeiling),
        L::link(&M::wallThickness, &E::wallThickness),
        L::link(&M::ceilingThickness, &E::ceilingThickness),
        L::link(&M::floorThickness, &E::floorThickness),
        L::link(&M::squareHole, &E::squareHole),
        L::link(&M::squareFloorHole, &E::squareFloorHole),
        L::link(&M::squareWallHole, &E::squareWallHole),
        L::link(&M::squareCeilingHole, &E::squareCeilingHole),
        L::link(&M::perimeterFloorHole, &E::perimeterFloorHole),
        L::link(&M::perimeterCeilingHole, &E::perimeterCeilingHole),
        L::link(&M::workCount, &E::workCount),
        L::link(&M::workSum, &E::workSum),
        L::link(&M::materialCount, &E::materialCount),
        L::link(&M::materialSum, &E::materialSum),
        L::link(&M::holeDoorJambs, &E::holeDoorJambs),
        L::link(&M::holeWindowJambs, &E::holeWindowJambs),
        L::link(&M::holeDoorJambsPerimeter, &E::holeDoorJambsPerimeter),
        L::link(&M::holeWindowJambsPerimeter, &E::holeWindowJambsPerimeter),
        L::link(&M::holeSill, &E::holeSill),
        L::link(&M::doorCount, &E::doorCount),
        L::link(&M::windowCount, &E::windowCount),
        L::link(&M::sum, &E::sum),
        L::link(&M::photo, &E::photo),
        L::link(&M::uuid, &E::uuid),
        L::link(&M::dateUpdate, &E::dateUpdate),
    });
    return links;
}
