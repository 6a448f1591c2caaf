#include "domain/entities/room_entity.h"

#include "core/helpers/photo_file.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<RoomFields>;

const RecordDefinition<RoomFields>& RoomFields::definition()
{
    using F = RoomFields;
    static const RecordDefinition<F> definition(QStringLiteral("Room"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"project", "INTEGER", &F::project, 0},
        {"title", "TEXT", &F::title, QString()},
        {"type", "INTEGER", &F::type, 0},
        {"length", "REAL", &F::length, 0.0},
        {"width", "REAL", &F::width, 0.0},
        {"height", "REAL", &F::height, 0.0},
        {"squareFloor", "REAL", &F::squareFloor, 0.0},
        {"squareWall", "REAL", &F::squareWall, 0.0},
        {"squareCeiling", "REAL", &F::squareCeiling, 0.0},
        {"perimeterFloor", "REAL", &F::perimeterFloor, 0.0},
        {"perimeterWall", "REAL", &F::perimeterWall, 0.0},
        {"perimeterCeiling", "REAL", &F::perimeterCeiling, 0.0},
        {"squareHole", "REAL", &F::squareHole, 0.0},
        {"perimeterFloorHole", "REAL", &F::perimeterFloorHole, 0.0},
        {"perimeterCeilingHole", "REAL", &F::perimeterCeilingHole, 0.0},
        {"workCount", "REAL", &F::workCount, 0.0},
        {"workSum", "REAL", &F::workSum, 0.0},
        {"materialCount", "REAL", &F::materialCount, 0.0},
        {"materialSum", "REAL", &F::materialSum, 0.0},
        {"holeDoorJambs", "REAL", &F::holeDoorJambs, 0.0},
        {"holeWindowJambs", "REAL", &F::holeWindowJambs, 0.0},
        {"holeDoorJambsPerimeter", "REAL", &F::holeDoorJambsPerimeter, 0.0},
        {"holeWindowJambsPerimeter", "REAL", &F::holeWindowJambsPerimeter, 0.0},
        {"holeSill", "REAL", &F::holeSill, 0.0},
        {"sum", "REAL", &F::sum, 0.0},
        {"doorCount", "INTEGER", &F::doorCount, 0},
        {"windowCount", "INTEGER", &F::windowCount, 0},
        {"uuid", "TEXT", &F::uuid, QString()},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"photo", "TEXT", &F::photo, QString()},
        {"squareFloorHole", "REAL DEFAULT 0.0", &F::squareFloorHole, 0.0},
        {"squareWallHole", "REAL DEFAULT 0.0", &F::squareWallHole, 0.0},
        {"squareCeilingHole", "REAL DEFAULT 0.0", &F::squareCeilingHole, 0.0},
        {"projectUUID", "TEXT", &F::projectUUID, QString()},
        {"wallThickness", "REAL", &F::wallThickness, 0.0},
        {"ceilingThickness", "REAL", &F::ceilingThickness, 0.0},
        {"floorThickness", "REAL", &F::floorThickness, 0.0},
    });
    return definition;
}

namespace {

// Every field both copies take from the server record.
void copySynchronised(RoomEntity& r, const SyncRoomEntity& s)
{
    r.projectUUID = s.projectUUID;
    r.title = s.title;
    r.type = s.type;
    r.length = s.length;
    r.width = s.width;
    r.height = s.height;
    r.squareFloor = s.squareFloor;
    r.squareWall = s.squareWall;
    r.squareCeiling = s.squareCeiling;
    r.perimeterFloor = s.perimeterFloor;
    r.perimeterWall = s.perimeterWall;
    r.perimeterCeiling = s.perimeterCeiling;
    r.squareHole = s.squareHole;
    r.squareFloorHole = s.squareFloorHole;
    r.squareWallHole = s.squareWallHole;
    r.squareCeilingHole = s.squareCeilingHole;
    r.perimeterFloorHole = s.perimeterFloorHole;
    r.perimeterCeilingHole = s.perimeterCeilingHole;
    r.workCount = s.workCount;
    r.workSum = s.workSum;
    r.materialCount = s.materialCount;
    r.materialSum = s.materialSum;
    r.holeDoorJambs = s.holeDoorJambs;
    r.holeWindowJambs = s.holeWindowJambs;
    r.holeDoorJambsPerimeter = s.holeDoorJambsPerimeter;
    r.holeWindowJambsPerimeter = s.holeWindowJambsPerimeter;
    r.holeSill = s.holeSill;
    r.doorCount = s.doorCount;
    r.windowCount = s.windowCount;
    r.sum = s.sum;
    r.uuid = s.uuid;
}

} // namespace

void RoomEntity::save()
{
    StoredEntity::stampSave(uuid, dateUpdate);
}

RoomEntity RoomEntity::createFromSync(const SyncRoomEntity& sync)
{
    const std::optional<DateTimeValue> updated = dateTimeFromText(sync.dateUpdate);
    RoomEntity r;
    copySynchronised(r, sync);
    r.project = 0;
    r.wallThickness = sync.wallThickness;
    r.ceilingThickness = sync.ceilingThickness;
    r.floorThickness = sync.floorThickness;
    r.photo = QString();
    r.dateUpdate = updated;
    return r;
}

void RoomEntity::updateFromSync(const SyncRoomEntity& sync)
{
    copySynchronised(*this, sync);
}

QString RoomEntity::getPhotoShortName() const
{
    return PhotoFile::shortName(photo);
}

QCoro::Task<QString> RoomEntity::getPhotoPath() const
{
    return PhotoFile::existingPath(photo);
}

QCoro::Task<QString> RoomEntity::getPhotoNewPath() const
{
    return PhotoFile::newPath(photo);
}
