#include "domain/entities/room_entity.h"

#include "core/helpers/photo_file.h"
#include "data/mappers/room_mapper.h"
#include "domain/entities/http_entities/sync_room_entity.h"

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
    applyCommonSave(uuid, dateUpdate);
}

RoomModel RoomEntity::deMap(const RoomEntity& entity) const
{
    return RoomMapper::links().toRecord(entity);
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
