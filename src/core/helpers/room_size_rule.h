#pragma once

#include <optional>

class RoomEntity;

// The one home of what a room's length, width and height may be: a positive number
// of at most 1,000 metres. The room editor checks each typed size here and refuses
// to save a room with a size that breaks it.
namespace RoomSizeRule {

// The largest size in metres.
inline constexpr double kLargestMetres = 1000.0;

enum class Problem { None, NotANumber, NotPositive, TooLarge };

// A size in metres (nothing: the typed text is no number).
Problem check(std::optional<double> metres);

// The sizes of a room, in the order length, width, height.
enum class Size { Length, Width, Height };

struct Fault {
    Size size;
    Problem problem;
};

// The first size of a rectangle room that breaks the rule; a room whose three sizes
// are all 0 or absent (not measured yet) and a room drawn as outlines have none.
// `unreadable`: a size whose typed text is no number (the room holds 0 for it).
std::optional<Fault> firstFault(const RoomEntity& room, std::optional<Size> unreadable = std::nullopt);

} // namespace RoomSizeRule
