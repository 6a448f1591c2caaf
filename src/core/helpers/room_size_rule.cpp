/*
 * Tests a size against the number, zero and upper limits in turn, and finds a room's first
 * offender by running that test over length, width and height.
 */
#include "core/helpers/room_size_rule.h"

#include "domain/entities/room_entity.h"

#include <cmath>

namespace RoomSizeRule {

Problem check(std::optional<double> metres)
{
    if (!metres || !std::isfinite(*metres))
        return Problem::NotANumber;
    if (*metres <= 0)
        return Problem::NotPositive;
    if (*metres > kLargestMetres)
        return Problem::TooLarge;
    return Problem::None;
}

std::optional<Fault> firstFault(const RoomEntity& room, std::optional<Size> unreadable)
{
    if (room.type.value_or(0) != 0)
        return std::nullopt;
    const std::optional<double> sizes[] = {room.length, room.width, room.height};
    // An unreadable text alone makes the room count as measured, since its stored 0 would
    // otherwise look like a size not entered yet.
    bool measured = unreadable.has_value();
    for (const std::optional<double>& size : sizes)
        measured = measured || size.value_or(0.0) != 0.0;
    if (!measured)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        const Size which = Size(i);
        // With sizes 4, 0 and 2.5 the length passes and the width gives NotPositive.
        const Problem problem = unreadable == which ? Problem::NotANumber : check(sizes[i].value_or(0.0));
        if (problem != Problem::None)
            return Fault {which, problem};
    }
    return std::nullopt;
}

} // namespace RoomSizeRule
