#include "domain/entities/room_entity.h"

#include "core/helpers/photo_file.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<RoomFields>;

const RecordDefinition<RoomFields>& RoomFields::definition()
{
    using F = RoomFields;
    static const RecordDefinition<F> definition(QStringLiteral("Room"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("project"), QStringLiteral("INTEGER"), &F::project, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QString()},
        {QStringLiteral("type"), QStringLiteral("INTEGER"), &F::type, 0},
        {QStringLiteral("length"), QStringLiteral("REAL"), &F::length, 0.0},
        {QStringLiteral("width"), QStringLiteral("REAL"), &F::width, 0.0},
        {QStringLiteral("height"), QStringLiteral("REAL"), &F::height, 0.0},
        {QStringLiteral("squareFloor"), QStringLiteral("REAL"), &F::squareFloor, 0.0},
        {QStringLiteral("squareWall"), QStringLiteral("REAL"), &F::squareWall, 0.0},
        {QStringLiteral("squareCeiling"), QStringLiteral("REAL"), &F::squareCeiling, 0.0},
        {QStringLiteral("perimeterFloor"), QStringLiteral("REAL"), &F::perimeterFloor, 0.0},
        {QStringLiteral("perimeterWall"), QStringLiteral("REAL"), &F::perimeterWall, 0.0},
        {QStringLiteral("perimeterCeiling"), QStringLiteral("REAL"), &F::perimeterCeiling, 0.0},
        {QStringLiteral("squareHole"), QStringLiteral("REAL"), &F::squareHole, 0.0},
        {QStringLiteral("perimeterFloorHole"), QStringLiteral("REAL"), &F::perimeterFloorHole, 0.0},
        {QStringLiteral("perimeterCeilingHole"), QStringLiteral("REAL"), &F::perimeterCeilingHole, 0.0},
        {QStringLiteral("workCount"), QStringLiteral("REAL"), &F::workCount, 0.0},
        {QStringLiteral("workSum"), QStringLiteral("REAL"), &F::workSum, 0.0},
        {QStringLiteral("materialCount"), QStringLiteral("REAL"), &F::materialCount, 0.0},
        {QStringLiteral("materialSum"), QStringLiteral("REAL"), &F::materialSum, 0.0},
        {QStringLiteral("holeDoorJambs"), QStringLiteral("REAL"), &F::holeDoorJambs, 0.0},
        {QStringLiteral("holeWindowJambs"), QStringLiteral("REAL"), &F::holeWindowJambs, 0.0},
        {QStringLiteral("holeDoorJambsPerimeter"), QStringLiteral("REAL"), &F::holeDoorJambsPerimeter, 0.0},
        {QStringLiteral("holeWindowJambsPerimeter"), QStringLiteral("REAL"), &F::holeWindowJambsPerimeter, 0.0},
        {QStringLiteral("holeSill"), QStringLiteral("REAL"), &F::holeSill, 0.0},
        {QStringLiteral("sum"), QStringLiteral("REAL"), &F::sum, 0.0},
        {QStringLiteral("doorCount"), QStringLiteral("INTEGER"), &F::doorCount, 0},
        {QStringLiteral("windowCount"), QStringLiteral("INTEGER"), &F::windowCount, 0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("photo"), QStringLiteral("TEXT"), &F::photo, QString()},
        {QStringLiteral("squareFloorHole"), QStringLiteral("REAL DEFAULT 0.0"), &F::squareFloorHole, 0.0},
        {QStringLiteral("squareWallHole"), QStringLiteral("REAL DEFAULT 0.0"), &F::squareWallHole, 0.0},
        {QStringLiteral("squareCeilingHole"), QStringLiteral("REAL DEFAULT 0.0"), &F::squareCeilingHole, 0.0},
        {QStringLiteral("projectUUID"), QStringLiteral("TEXT"), &F::projectUUID, QString()},
        {QStringLiteral("wallThickness"), QStringLiteral("REAL"), &F::wallThickness, 0.0},
        {QStringLiteral("ceilingThickness"), QStringLiteral("REAL"), &F::ceilingThickness, 0.0},
        {QStringLiteral("floorThickness"), QStringLiteral("REAL"), &F::floorThickness, 0.0},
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
