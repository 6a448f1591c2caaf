/*
 * Maps a room's measurements, totals and hole figures to table "Room" and moves server records
 * into rooms. Both sync methods rest on the Wire marks in the definition: a column without one is
 * left alone by copyWire, and one marked true as well is copied only when a room is created. Photo
 * methods pass the stored photo text to PhotoFile, which works out names and paths.
 */
#include "domain/entities/room_entity.h"

#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/stored_entity.h"
#include "ground/photo_file.h"

// The header declares this instantiation extern, so the template's code is emitted here once;
// without this line, users of the header could fail to link.
template class RecordDefinition<RoomFields>;

const RecordDefinition<RoomFields>& RoomFields::definition()
{
    using F = RoomFields;
    static const RecordDefinition<F> definition(QStringLiteral("Room"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"project", "INTEGER", &F::project, 0},
            {"title", "TEXT", &F::title, QString(), Wire {1}},
            {"type", "INTEGER", &F::type, 0, Wire {2}},
            {"length", "REAL", &F::length, 0.0, Wire {3}},
            {"width", "REAL", &F::width, 0.0, Wire {4}},
            {"height", "REAL", &F::height, 0.0, Wire {5}},
            {"squareFloor", "REAL", &F::squareFloor, 0.0, Wire {6}},
            {"squareWall", "REAL", &F::squareWall, 0.0, Wire {7}},
            {"squareCeiling", "REAL", &F::squareCeiling, 0.0, Wire {8}},
            {"perimeterFloor", "REAL", &F::perimeterFloor, 0.0, Wire {9}},
            {"perimeterWall", "REAL", &F::perimeterWall, 0.0, Wire {10}},
            {"perimeterCeiling", "REAL", &F::perimeterCeiling, 0.0, Wire {11}},
            {"squareHole", "REAL", &F::squareHole, 0.0, Wire {12}},
            {"perimeterFloorHole", "REAL", &F::perimeterFloorHole, 0.0, Wire {19}},
            {"perimeterCeilingHole", "REAL", &F::perimeterCeilingHole, 0.0, Wire {20}},
            {"workCount", "REAL", &F::workCount, 0.0, Wire {21}},
            {"workSum", "REAL", &F::workSum, 0.0, Wire {22}},
            {"materialCount", "REAL", &F::materialCount, 0.0, Wire {23}},
            {"materialSum", "REAL", &F::materialSum, 0.0, Wire {24}},
            {"holeDoorJambs", "REAL", &F::holeDoorJambs, 0.0, Wire {25}},
            {"holeWindowJambs", "REAL", &F::holeWindowJambs, 0.0, Wire {26}},
            {"holeDoorJambsPerimeter", "REAL", &F::holeDoorJambsPerimeter, 0.0, Wire {27}},
            {"holeWindowJambsPerimeter", "REAL", &F::holeWindowJambsPerimeter, 0.0, Wire {28}},
            {"holeSill", "REAL", &F::holeSill, 0.0, Wire {29}},
            {"sum", "REAL", &F::sum, 0.0, Wire {32}},
            {"doorCount", "INTEGER", &F::doorCount, 0, Wire {30}},
            {"windowCount", "INTEGER", &F::windowCount, 0, Wire {31}},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {33}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"photo", "TEXT", &F::photo, QString()},
            {"squareFloorHole", "REAL DEFAULT 0.0", &F::squareFloorHole, 0.0, Wire {16}},
            {"squareWallHole", "REAL DEFAULT 0.0", &F::squareWallHole, 0.0, Wire {17}},
            {"squareCeilingHole", "REAL DEFAULT 0.0", &F::squareCeilingHole, 0.0, Wire {18}},
            {"projectUUID", "TEXT", &F::projectUUID, QString(), Wire {0}},
            {"wallThickness", "REAL", &F::wallThickness, 0.0, Wire {13, nullptr, true}},
            {"ceilingThickness", "REAL", &F::ceilingThickness, 0.0, Wire {14, nullptr, true}},
            {"floorThickness", "REAL", &F::floorThickness, 0.0, Wire {15, nullptr, true}},
        });
    return definition;
}

void RoomEntity::save()
{
    // Calling this on a room fresh from createFromSync replaces the server's update time with the
    // local one.
    StoredEntity::stampSave(uuid, dateUpdate);
}

RoomEntity RoomEntity::createFromSync(const SyncRoomEntity& sync)
{
    // Parsed before anything is built, so an unreadable date throws without the copying having
    // started.
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    RoomEntity r;
    // The true lets the three thickness columns through. In updateFromSync it is left out: a room
    // with wallThickness 0.2 keeps 0.2 even when the record says 0.15.
    definition().copyWire(r, sync, true);
    // The record ties the room to its project by projectUUID, so the local row number starts at 0.
    r.project = 0;
    r.photo = QString();
    r.dateUpdate = updated;
    return r;
}

void RoomEntity::updateFromSync(const SyncRoomEntity& sync)
{
    // The uuid and projectUUID carry a Wire and are overwritten too; id, project, photo and
    // dateUpdate do not and stay.
    definition().copyWire(*this, sync);
}

QString RoomEntity::getPhotoShortName() const
{
    return PhotoFile::shortName(photo);
}

QCoro::Task<QString> RoomEntity::getPhotoPath() const
{
    // Not a coroutine itself: it hands on the task from PhotoFile, and the caller must await that
    // to get the path.
    return PhotoFile::existingPath(photo);
}

QCoro::Task<QString> RoomEntity::getPhotoNewPath() const
{
    return PhotoFile::newPath(photo);
}
