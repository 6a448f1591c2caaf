/*
 * Computes a room's gross areas and perimeters, totals what its openings and columns take away or
 * add, and finds which figure a work's quantity comes from. The gross fields and the hole totals
 * are stored separately on the room, and autoCount subtracts one from the other when asked, so
 * both must be current by then. For a quantity, calcKey looks up a name in a section's JSON by
 * measurement number, autoCount turns the name into a figure, and workQuantity returns the
 * caller's fallback when either gives none.
 */
#include "core/helpers/room_geometry.h"

#include "core/helpers/room_size_rule.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// An absent size counts as 0, so products with it become 0.
double value(const std::optional<double>& v)
{
    return v.value_or(0.0);
}

// The one formula of a rectangle's gross measures.
RoomGeometry::RectangleMeasures rectangleProducts(double l, double w, double h)
{
    // For 5 x 4 x 2.5: floor and ceiling 20, wall 2.5 * 9 * 2 = 45, floor and ceiling perimeters
    // 18 each, wall perimeter 36.
    RoomGeometry::RectangleMeasures m;
    m.squareFloor = l * w;
    m.squareCeiling = l * w;
    m.squareWall = h * (l + w) * 2.0;
    m.perimeterFloor = 2.0 * (l + w);
    m.perimeterCeiling = 2.0 * (l + w);
    // Along both the floor and the ceiling edge.
    m.perimeterWall = (l + w) * 4.0;
    return m;
}

} // namespace

// Overwrites all six fields even when sizes are missing: without a height the wall area becomes 0,
// not absent. Call it again after a size changes, since autoCount reads the stored results.
void RoomGeometry::applySimpleDimensions(RoomEntity& room)
{
    const RectangleMeasures m = rectangleProducts(value(room.length), value(room.width), value(room.height));
    room.squareFloor = m.squareFloor;
    room.squareCeiling = m.squareCeiling;
    room.squareWall = m.squareWall;
    room.perimeterFloor = m.perimeterFloor;
    room.perimeterCeiling = m.perimeterCeiling;
    room.perimeterWall = m.perimeterWall;
}

RoomGeometry::RectangleMeasures RoomGeometry::rectangleMeasures(
    std::optional<double> length, std::optional<double> width, std::optional<double> height)
{
    const auto refused
        = [](const std::optional<double>& size) { return RoomSizeRule::check(size) != RoomSizeRule::Problem::None; };
    RectangleMeasures m = rectangleProducts(value(length), value(width), value(height));
    // Each measure needs length and width, so refusing either one empties the whole result. The
    // height enters only the wall area, so its refusal clears just that.
    if (refused(length) || refused(width))
        return {};
    if (refused(height))
        m.squareWall.reset();
    return m;
}

// Totals are gathered in locals from zero and assigned at the end, so a repeated call replaces
// earlier totals and an empty list sets them to 0. The room's height must be set beforehand, as
// column faces depend on it.
void RoomGeometry::applyHoles(RoomEntity& room, const QList<HoleEntity>& holes)
{
    const double roomHeight = value(room.height);
    qint64 doorCount = 0;
    qint64 windowCount = 0;
    double squareHole = 0.0;
    double perimeterFloorHole = 0.0;
    double perimeterCeilingHole = 0.0;
    double holeSill = 0.0;
    double holeWindowJambs = 0.0;
    double holeWindowJambsPerimeter = 0.0;
    double holeDoorJambs = 0.0;
    double holeDoorJambsPerimeter = 0.0;
    double squareFloorHole = 0.0;
    double squareWallHole = 0.0;
    double squareCeilingHole = 0.0;

    for (const HoleEntity& hole : holes) {
        const double w = value(hole.width);
        const double h = value(hole.height);
        const double d = value(hole.length);
        const double dw = value(hole.doorWidth);
        const double dh = value(hole.doorHeight);
        const double area = w * h;

        squareHole += area;
        // Looks at the sill alone, whatever the hole's type.
        if (hole.sill.value_or(0) > 0)
            holeSill += w;

        // A missing or unlisted type reaches the default branch: its area stays in squareHole, but
        // nothing is deducted from wall, floor or ceiling.
        switch (hole.type.value_or(-1)) {
        case 0: // window
            windowCount += 1;
            squareWallHole += area;
            // The reveal runs up both sides and along one width: 1.5 wide and 1.4 high gives 4.3,
            // and a depth of 0.3 adds an area of 1.29.
            holeWindowJambsPerimeter += w + 2.0 * h;
            holeWindowJambs += d * (w + 2.0 * h);
            break;
        case 1: // door
            doorCount += 1;
            squareWallHole += area;
            perimeterFloorHole += w;
            holeDoorJambsPerimeter += w + 2.0 * h;
            holeDoorJambs += d * (w + 2.0 * h);
            break;
        case 2: { // window-door block: its reveals count as the window's
            double perimeter = 0.0;
            // Door type 1 counts the window area twice beside one door, other types once. With a 1
            // x 1.4 window and a 0.8 x 2.2 door the wall loses 4.56 or 3.16.
            if (hole.doorType.value_or(0) == 1) {
                squareWallHole += 2.0 * area + dw * dh;
                perimeter = (w + h) + (dw + 2.0 * (dh - h));
            } else {
                squareWallHole += area + dw * dh;
                perimeter = (w + h) + (dw + dh + (dh - h));
            }
            perimeterFloorHole += dw;
            holeWindowJambsPerimeter += perimeter;
            holeWindowJambs += d * perimeter;
            break;
        }
        case 3: // adjacent to the ceiling
            squareWallHole += area;
            perimeterCeilingHole += w;
            break;
        case 4: // adjacent to the floor
            squareWallHole += area;
            perimeterFloorHole += w;
            break;
        case 5: // through
            squareWallHole += area;
            perimeterFloorHole += w;
            perimeterCeilingHole += w;
            break;
        case 6: // in the floor
            squareFloorHole += area;
            break;
        case 7: // in the ceiling
            squareCeilingHole += area;
            break;
        case 8: { // square column: its faces add to the wall
            // A 0.4 x 0.4 column in a room 2.5 high has faces of 4. They enter the wall total as
            // -4, so subtracting that total later enlarges the wall, while floor and ceiling lose
            // 0.16 each.
            const double faces = 2.0 * roomHeight * (w + h);
            squareWallHole -= faces;
            squareFloorHole += area;
            squareCeilingHole += area;
            // Takes back the area added before the switch, leaving only the negative faces in
            // squareHole.
            squareHole -= faces + area;
            break;
        }
        case 9: { // round column of diameter w
            // Only w and the room height matter here: w = 0.4 at 2.5 high gives faces of about
            // 3.14 and a plan area of about 0.126. The w * h added before the switch is cancelled
            // below.
            const double faces = std::numbers::pi * w * roomHeight;
            const double plan = std::numbers::pi * w * w / 4.0;
            squareWallHole -= faces;
            squareFloorHole += plan;
            squareCeilingHole += plan;
            squareHole -= area + faces;
            break;
        }
        default:
            break;
        }
    }

    room.doorCount = doorCount;
    room.windowCount = windowCount;
    room.squareHole = squareHole;
    room.perimeterFloorHole = perimeterFloorHole;
    room.perimeterCeilingHole = perimeterCeilingHole;
    room.holeSill = holeSill;
    room.holeWindowJambs = holeWindowJambs;
    room.holeWindowJambsPerimeter = holeWindowJambsPerimeter;
    room.holeDoorJambs = holeDoorJambs;
    room.holeDoorJambsPerimeter = holeDoorJambsPerimeter;
    room.squareFloorHole = squareFloorHole;
    room.squareWallHole = squareWallHole;
    room.squareCeilingHole = squareCeilingHole;
}

// The quiet variant: absent, unreadable or non-object JSON and a missing or null entry all give
// none, without telling them apart.
std::optional<QString> RoomGeometry::calcKey(
    const SettingApplicabilityEntity* applicability, std::optional<qint64> measurement)
{
    if (!applicability || !applicability->calc || applicability->calc->isEmpty())
        return std::nullopt;
    try {
        const auto calc = OutsideJson::tryParse(*applicability->calc);
        if (!calc.is_object())
            return std::nullopt;
        const std::string key = measurement ? std::to_string(*measurement) : std::string();
        const auto it = calc.find(key);
        if (it == calc.end() || it->is_null())
            return std::nullopt;
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>());
        // A value that is not a text is returned as its JSON form, so the number 5 becomes "5".
        return QString::fromStdString(it->dump());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The reporting variant: none with an empty `failure` means that no key is set for this
// measurement, none with a text means that the stored JSON is malformed.
std::optional<QString> RoomGeometry::calcKey(
    const SettingApplicabilityEntity* applicability, std::optional<qint64> measurement, QString& failure)
{
    failure.clear();
    if (!applicability || !applicability->calc)
        return std::nullopt;
    const auto calc = OutsideJson::tryParse(*applicability->calc);
    if (calc.is_discarded()) {
        failure = QStringLiteral("calc is not JSON: \"%1\"").arg(*applicability->calc);
        return std::nullopt;
    }
    if (calc.is_null())
        return std::nullopt;
    if (!calc.is_object()) {
        failure = QStringLiteral("calc is not an object: %1").arg(QString::fromStdString(calc.dump()));
        return std::nullopt;
    }
    // Checks every entry, not just the wanted one, so a single non-text value fails the whole
    // lookup. It also ensures that the get at the end finds a string.
    for (const auto& entry : calc.items()) {
        if (!entry.value().is_string()) {
            failure = QStringLiteral("calc value of \"%1\" is not a text").arg(QString::fromStdString(entry.key()));
            return std::nullopt;
        }
    }
    const std::string key = measurement ? std::to_string(*measurement) : std::string();
    const auto it = calc.find(key);
    if (it == calc.end())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Returns gross minus holes for areas and perimeters. A wall of 45 with a hole total of -4 from a
// column gives 49. None means that the name is not one computed here, which differs from a
// computed 0.
std::optional<double> RoomGeometry::autoCount(
    const std::optional<QString>& key, const RoomEntity& room, std::optional<qint64> sill)
{
    if (!key)
        return std::nullopt;
    const QString& k = *key;
    using namespace QuantityKind;
    if (k == QLatin1String(ceilPerimeter))
        return value(room.perimeterCeiling) - value(room.perimeterCeilingHole);
    if (k == QLatin1String(floorPerimeter))
        return value(room.perimeterFloor) - value(room.perimeterFloorHole);
    if (k == QLatin1String(wallPerimeter))
        return value(room.perimeterWall);
    if (k == QLatin1String(ceilArea))
        return value(room.squareCeiling) - value(room.squareCeilingHole);
    if (k == QLatin1String(floorArea))
        return value(room.squareFloor) - value(room.squareFloorHole);
    if (k == QLatin1String(wallArea))
        return value(room.squareWall) - value(room.squareWallHole);
    if (k == QLatin1String(ceilThickness))
        return room.getThicknessCeiling();
    if (k == QLatin1String(floorThickness))
        return room.getThicknessFloor();
    if (k == QLatin1String(wallThickness))
        return room.getThicknessWall();
    // The same key has two meanings: with sill equal to 1 it gives the summed widths of holes that
    // have a sill, otherwise, also when sill is absent, the window reveal perimeter.
    if (k == QLatin1String(windowPerimeter))
        return sill == 1 ? value(room.holeSill) : value(room.holeWindowJambsPerimeter);
    if (k == QLatin1String(windowArea))
        return value(room.holeWindowJambs);
    if (k == QLatin1String(windowCount))
        return static_cast<double>(room.windowCount.value_or(0));
    if (k == QLatin1String(holeDoorPerimeter))
        return value(room.holeDoorJambsPerimeter);
    if (k == QLatin1String(holeDoorArea))
        return value(room.holeDoorJambs);
    if (k == QLatin1String(doorCount))
        return static_cast<double>(room.doorCount.value_or(0));
    return std::nullopt; // "count" keeps the work's own quantity
}

double RoomGeometry::workQuantity(const SettingApplicabilityEntity* section, std::optional<qint64> measurement,
    const RoomEntity* room, std::optional<qint64> sill, double fallback, QString& failure, bool withThickness)
{
    // This call also clears `failure`, so a text left from an earlier call does not survive.
    const std::optional<QString> key = calcKey(section, measurement, failure);
    if (!key)
        return fallback;
    // Tested only after a key was found, so a work without one takes its fallback and reports no
    // missing room.
    if (!room) {
        failure = QStringLiteral("no room is held");
        return fallback;
    }
    using namespace QuantityKind;
    // Thickness names are still valid keys here, so they give the fallback without setting
    // `failure`.
    if (!withThickness
        && (*key == QLatin1String(ceilThickness) || *key == QLatin1String(floorThickness)
            || *key == QLatin1String(wallThickness)))
        return fallback;
    // Names that autoCount does not compute, "count" among them, also end in the fallback with
    // `failure` left empty.
    return autoCount(key, *room, sill).value_or(fallback);
}
