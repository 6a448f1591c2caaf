#pragma once

#include <QList>
#include <QString>

#include <optional>

class RoomEntity;
class HoleEntity;
class SettingApplicabilityEntity;

// The sixteen quantity kinds a section's `calc` map may name.
namespace QuantityKind {
inline constexpr const char* ceilPerimeter = "ceil_perimeter";
inline constexpr const char* floorPerimeter = "floor_perimeter";
inline constexpr const char* wallPerimeter = "wall_perimeter";
inline constexpr const char* ceilArea = "ceil_area";
inline constexpr const char* floorArea = "floor_area";
inline constexpr const char* wallArea = "wall_area";
inline constexpr const char* ceilThickness = "ceil_thickness";
inline constexpr const char* floorThickness = "floor_thickness";
inline constexpr const char* wallThickness = "wall_thickness";
inline constexpr const char* windowPerimeter = "window_perimeter";
inline constexpr const char* windowArea = "window_area";
inline constexpr const char* windowCount = "window_count";
inline constexpr const char* holeDoorPerimeter = "hole_door_perimeter";
inline constexpr const char* holeDoorArea = "hole_door_area";
inline constexpr const char* doorCount = "door_count";
inline constexpr const char* count = "count";
} // namespace QuantityKind

// The one home of a room's quantities: gross measures of a rectangle room, the
// sums its openings contribute, and the quantity of each kind. Absent values count
// as 0 throughout; nothing is saved here.
struct RoomGeometry {
    // Floor, ceiling and wall area and perimeters from length, width and height.
    static void applySimpleDimensions(RoomEntity& room);
    // The six gross measures of a rectangle room as the room editor shows them.
    struct RectangleMeasures {
        std::optional<double> squareFloor;
        std::optional<double> squareWall;
        std::optional<double> squareCeiling;
        std::optional<double> perimeterFloor;
        std::optional<double> perimeterCeiling;
        std::optional<double> perimeterWall;
    };
    // The same products from sizes in metres (none: a typed text that is no number),
    // but a measure is blank (none) where a size it is made of breaks the room size
    // rule (no number, 0 or less, above 1,000 m; RoomSizeRule::check): the floor and
    // ceiling measures take the length and the width, the wall area the height too.
    static RectangleMeasures rectangleMeasures(
        std::optional<double> length, std::optional<double> width, std::optional<double> height);
    // Rewrites all thirteen opening sums from zero, also for an empty list.
    static void applyHoles(RoomEntity& room, const QList<HoleEntity>& holes);
    // The kind the section's `calc` object names for the measurement index (the
    // empty key when the index is absent); none on any failure.
    static std::optional<QString> calcKey(
        const SettingApplicabilityEntity* applicability, std::optional<qint64> measurement);
    // The same, strictly: a `calc` that is no object of texts (an empty text, text
    // that is not JSON, "[1]", a value that is not a text) gives none and puts the
    // reason in failure; an absent `calc`, JSON null or no entry give none and
    // leave failure empty.
    static std::optional<QString> calcKey(
        const SettingApplicabilityEntity* applicability, std::optional<qint64> measurement, QString& failure);
    // The room's quantity for the kind, unclamped; none for "count", an unknown key
    // or none. Keys compare exactly, case included.
    static std::optional<double> autoCount(
        const std::optional<QString>& key, const RoomEntity& room, std::optional<qint64> sill);
    // The quantity of a work in the room, the one sequence every caller uses: the
    // kind the section's `calc` names for the work's measurement, measured on the
    // room. Gives `fallback` where that gives nothing: no section or no entry, a
    // `calc` that cannot be read (the reason in failure), no room (failure says so),
    // "count" or an unknown kind, and the three layer thicknesses when
    // `withThickness` is false (a room that has none).
    static double workQuantity(const SettingApplicabilityEntity* section, std::optional<qint64> measurement,
        const RoomEntity* room, std::optional<qint64> sill, double fallback, QString& failure,
        bool withThickness = true);
};
