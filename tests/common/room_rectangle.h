#pragma once

#include "bloc/room_edit/room_edit_event.h"

// A room of length x width x height as the rectangle inputs send it.
inline RoomEditSimpleMeasuresChangedEvent rectangle(double length = 5, double width = 4, double height = 2.8)
{
    return {.length = length,
        .width = width,
        .height = height,
        .squareFloor = length * width,
        .squareWall = 2 * (length + width) * height,
        .squareCeiling = length * width,
        .perimeterFloor = 2 * (length + width),
        .perimeterCeiling = 2 * (length + width),
        .perimeterWall = 4 * (length + width),
        .unreadableSize = std::nullopt};
}
