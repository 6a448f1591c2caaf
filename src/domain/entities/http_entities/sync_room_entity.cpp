#include "domain/entities/http_entities/sync_room_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncRoomEntity>& SyncRoomEntity::description()
{
    using S = SyncRoomEntity;
    static const SyncRecordDescription<S> d("SyncRoomEntity",
        {{"projectUUID", &S::projectUUID},
         {"title", &S::title},
         {"type", &S::type},
         {"length", &S::length},
         {"width", &S::width},
         {"height", &S::height},
         {"squareFloor", &S::squareFloor},
         {"squareWall", &S::squareWall},
         {"squareCeiling", &S::squareCeiling},
         {"perimeterFloor", &S::perimeterFloor},
         {"perimeterWall", &S::perimeterWall},
         {"perimeterCeiling", &S::perimeterCeiling},
         {"squareHole", &S::squareHole},
         {"wallThickness", &S::wallThickness},
         {"ceilingThickness", &S::ceilingThickness},
         {"floorThickness", &S::floorThickness},
         {"squareFloorHole", &S::squareFloorHole},
         {"squareWallHole", &S::squareWallHole},
         {"squareCeilingHole", &S::squareCeilingHole},
         {"perimeterFloorHole", &S::perimeterFloorHole},
         {"perimeterCeilingHole", &S::perimeterCeilingHole},
         {"workCount", &S::workCount},
         {"workSum", &S::workSum},
         {"materialCount", &S::materialCount},
         {"materialSum", &S::materialSum},
         {"holeDoorJambs", &S::holeDoorJambs},
         {"holeWindowJambs", &S::holeWindowJambs},
         {"holeDoorJambsPerimeter", &S::holeDoorJambsPerimeter},
         {"holeWindowJambsPerimeter", &S::holeWindowJambsPerimeter},
         {"holeSill", &S::holeSill},
         {"doorCount", &S::doorCount},
         {"windowCount", &S::windowCount},
         {"sum", &S::sum},
         {"uuid", &S::uuid},
         {"dateUpdate", &S::dateUpdate}});
    return d;
}

SyncRoomEntity SyncRoomEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}
