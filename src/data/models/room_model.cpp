/*
 * Builds the column table that drives reading, writing and default-filling for a room record. The
 * table is made once and shared by RoomModel's fromRow and toRow, which look up each value through
 * the member pointer listed beside its column name. Reading leaves a missing column absent; the
 * defaults listed here take effect only when withDefaults is called on the record.
 */
#include "data/models/room_model.h"

// Adding a column means adding both the member in the struct and its entry here; a member without
// an entry is neither read nor written.
const RecordDescription<RoomModel>& RoomModel::description()
{
    using M = RoomModel;
    // Used only while the table is first initialised; each text column copies it into its own
    // default.
    const QString empty;
    // List order matters for lookup: fromRow tries position i before searching by name, so "title"
    // (index 3) is found directly when it is the row's fourth column. Defaults go through the
    // reader of the member's type, hence 0 for integers and 0.0 for reals. The last entry has no
    // fixed default; its true flag makes withDefaults fill in the current time.
    static const RecordDescription<M> d(kTable,
        {{QStringLiteral("id"), &M::id, 0},
         {QStringLiteral("project"), &M::project, 0},
         {QStringLiteral("projectUUID"), &M::projectUUID, empty},
         {QStringLiteral("title"), &M::title, empty},
         {QStringLiteral("type"), &M::type, 0},
         {QStringLiteral("length"), &M::length, 0.0},
         {QStringLiteral("width"), &M::width, 0.0},
         {QStringLiteral("height"), &M::height, 0.0},
         {QStringLiteral("squareFloor"), &M::squareFloor, 0.0},
         {QStringLiteral("squareWall"), &M::squareWall, 0.0},
         {QStringLiteral("squareCeiling"), &M::squareCeiling, 0.0},
         {QStringLiteral("perimeterFloor"), &M::perimeterFloor, 0.0},
         {QStringLiteral("perimeterWall"), &M::perimeterWall, 0.0},
         {QStringLiteral("perimeterCeiling"), &M::perimeterCeiling, 0.0},
         {QStringLiteral("wallThickness"), &M::wallThickness, 0.0},
         {QStringLiteral("ceilingThickness"), &M::ceilingThickness, 0.0},
         {QStringLiteral("floorThickness"), &M::floorThickness, 0.0},
         {QStringLiteral("squareHole"), &M::squareHole, 0.0},
         {QStringLiteral("squareFloorHole"), &M::squareFloorHole, 0.0},
         {QStringLiteral("squareWallHole"), &M::squareWallHole, 0.0},
         {QStringLiteral("squareCeilingHole"), &M::squareCeilingHole, 0.0},
         {QStringLiteral("perimeterFloorHole"), &M::perimeterFloorHole, 0.0},
         {QStringLiteral("perimeterCeilingHole"), &M::perimeterCeilingHole, 0.0},
         {QStringLiteral("workCount"), &M::workCount, 0.0},
         {QStringLiteral("workSum"), &M::workSum, 0.0},
         {QStringLiteral("materialCount"), &M::materialCount, 0.0},
         {QStringLiteral("materialSum"), &M::materialSum, 0.0},
         {QStringLiteral("holeDoorJambs"), &M::holeDoorJambs, 0.0},
         {QStringLiteral("holeWindowJambs"), &M::holeWindowJambs, 0.0},
         {QStringLiteral("holeDoorJambsPerimeter"), &M::holeDoorJambsPerimeter, 0.0},
         {QStringLiteral("holeWindowJambsPerimeter"), &M::holeWindowJambsPerimeter, 0.0},
         {QStringLiteral("holeSill"), &M::holeSill, 0.0},
         {QStringLiteral("doorCount"), &M::doorCount, 0},
         {QStringLiteral("windowCount"), &M::windowCount, 0},
         {QStringLiteral("sum"), &M::sum, 0.0},
         {QStringLiteral("photo"), &M::photo, empty},
         {QStringLiteral("uuid"), &M::uuid, empty},
         {QStringLiteral("dateUpdate"), &M::dateUpdate, {}, true}});
    return d;
}
