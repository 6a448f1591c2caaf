#include "domain/entities/room_entity.h"

// Net surface area times layer thickness; an absent value counts as 0.

double RoomEntity::getThicknessWall() const
{
    return (squareWall.value_or(0.0) - squareWallHole.value_or(0.0)) * wallThickness.value_or(0.0);
}

double RoomEntity::getThicknessFloor() const
{
    return (squareFloor.value_or(0.0) - squareFloorHole.value_or(0.0)) * floorThickness.value_or(0.0);
}

double RoomEntity::getThicknessCeiling() const
{
    return (squareCeiling.value_or(0.0) - squareCeilingHole.value_or(0.0)) * ceilingThickness.value_or(0.0);
}
