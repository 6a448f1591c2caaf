/*
 * Checks which fields of a room change when it is saved, created from server data or updated from
 * it, and which must stay as they were. The helpers build a room with every column filled and a
 * complete server message; a test alters a few values and looks at the effect. Server data passes
 * through two stages, first the typed reading of the JSON and then the copy into the entity, and
 * either can reject it with its own error type.
 */
#include "await_task.h"
#include "data/dao/room_dao.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/room_entity.h"
#include "record_checks.h"
#include "storage_fixtures.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Gives the room as column values, so two rooms can be compared whole after blanking the columns
// that may differ.
SqlRow rowOf(const RoomEntity& r)
{
    return RecordStatements::toRow(RoomModel::definition(), r.deMap(r));
}

RoomEntity fullRoom()
{
    return RoomMapper().mapOne(sampleWithEveryValue(RoomModel::definition()));
}

// Every field first gets the real number 9.5, then the fields of other types are overwritten. A
// new real field is therefore covered without a change here, while a new text, list or integer
// field needs its own line.
SyncJson::Json fullRoomSyncJson()
{
    SyncJson::Json json = SyncJson::Json::object();
    for (const auto& field : SyncRoomEntity::description().fields())
        json[field.key] = 9.5;
    json["projectUUID"] = "P-1";
    json["title"] = "Кухня";
    json["type"] = 1;
    // A fraction in an integer field is cut, not rounded: the entity gets 2 doors.
    json["doorCount"] = 2.7;
    json["windowCount"] = 1;
    json["uuid"] = "R-1";
    json["dateUpdate"] = "2024-03-06T10:00:00.000";
    json["photo"] = "aGVsbG8=";
    for (const char* list : {"workApplicabilities", "works", "materials", "complex", "hole"})
        json[list] = SyncJson::Json::array();
    return json;
}

TEST(RoomEntity, SaveFillsUuidAndStampsOnlyTheDate)
{
    // An absent uuid and an empty one both count as missing and must be filled.
    for (const std::optional<QString>& start : {std::optional<QString>(), std::optional<QString>(QString())}) {
        RoomEntity room = fullRoom();
        room.uuid = start;
        SqlRow before = rowOf(room);
        PinnedClock clock(5000);
        room.save();
        ASSERT_TRUE(room.uuid);
        EXPECT_EQ(room.uuid->size(), 36);
        EXPECT_EQ(room.dateUpdate, (DateTimeValue {5000, false}));
        SqlRow after = rowOf(room);
        // The two columns that save() may change are blanked on both sides, so the final
        // comparison covers all the others.
        before.set("uuid", QVariant());
        before.set("dateUpdate", QVariant());
        after.set("uuid", QVariant());
        after.set("dateUpdate", QVariant());
        EXPECT_EQ(after, before);
    }
    RoomEntity kept;
    kept.uuid = QStringLiteral("keep-me");
    kept.save();
    EXPECT_EQ(kept.uuid, QStringLiteral("keep-me"));
}

TEST(RoomEntity, CreateFromSync)
{
    const RoomEntity room = RoomEntity::createFromSync(SyncRoomEntity::fromJson(fullRoomSyncJson()));
    EXPECT_FALSE(room.id);
    // A created room is not tied to a local project yet: it has the project's uuid, but 0 as the
    // row id. The photo sent by the server is not taken over.
    EXPECT_EQ(room.project, 0);
    EXPECT_EQ(room.photo, QString());
    EXPECT_EQ(room.wallThickness, 9.5);
    EXPECT_EQ(room.ceilingThickness, 9.5);
    EXPECT_EQ(room.floorThickness, 9.5);
    EXPECT_EQ(room.doorCount, 2);
    EXPECT_EQ(room.title, QStringLiteral("Кухня"));
    EXPECT_EQ(room.projectUUID, QStringLiteral("P-1"));
    EXPECT_EQ(room.materialSum, 9.5);
    ASSERT_TRUE(room.dateUpdate);
    EXPECT_EQ(dateTimeToText(*room.dateUpdate), QStringLiteral("2024-03-06T10:00:00.000"));

    SyncJson::Json bad = fullRoomSyncJson();
    // The JSON reader accepts any text as a date. The format is checked when the entity is
    // created, hence the different error type from the reading errors.
    bad["dateUpdate"] = "06.03.2024";
    EXPECT_THROW(RoomEntity::createFromSync(SyncRoomEntity::fromJson(bad)), DateFormatError);
}

// Unlike creation, which takes the thicknesses and the date from the server, an update leaves
// those local values alone. Fields it does copy are replaced even by nothing, so a null or a
// missing key clears the old value.
TEST(RoomEntity, UpdateFromSyncKeepsThicknessesPhotoAndDate)
{
    RoomEntity room = fullRoom();
    const RoomEntity before = room;
    SyncJson::Json json = fullRoomSyncJson();
    json["sum"] = nullptr;
    json.erase("width");
    json["dateUpdate"] = "garbage is never read here";
    room.updateFromSync(SyncRoomEntity::fromJson(json));
    EXPECT_EQ(room.id, before.id);
    EXPECT_EQ(room.project, before.project);
    EXPECT_EQ(room.wallThickness, before.wallThickness);
    EXPECT_EQ(room.ceilingThickness, before.ceilingThickness);
    EXPECT_EQ(room.floorThickness, before.floorThickness);
    EXPECT_EQ(room.photo, before.photo);
    EXPECT_EQ(room.dateUpdate, before.dateUpdate);
    EXPECT_EQ(room.uuid, QStringLiteral("R-1"));
    EXPECT_EQ(room.length, 9.5);
    EXPECT_FALSE(room.sum); // absent on the server: absent here
    EXPECT_FALSE(room.width); // missing key: absent
}

// Numbers and texts are not converted into each other, and null is accepted only where the field
// allows it. Each failing case starts from a fresh complete message, so its single change is what
// causes the error.
TEST(SyncRoomEntity, ReadingFollowsTheWireTyping)
{
    SyncJson::Json json = fullRoomSyncJson();
    json["materialCount"] = nullptr;
    EXPECT_THROW(SyncRoomEntity::fromJson(json), SyncReadError);
    json = fullRoomSyncJson();
    json["length"] = "3";
    EXPECT_THROW(SyncRoomEntity::fromJson(json), SyncReadError);
    json = fullRoomSyncJson();
    json["uuid"] = 7;
    EXPECT_THROW(SyncRoomEntity::fromJson(json), SyncReadError);
    json = fullRoomSyncJson();
    json["uuid"] = nullptr;
    json["width"] = 3; // an integer is read as a real
    const SyncRoomEntity sync = SyncRoomEntity::fromJson(json);
    EXPECT_FALSE(sync.uuid);
    EXPECT_EQ(sync.width, 3.0);
}

TEST(RoomEntity, PhotoPaths)
{
    RoomEntity room;
    room.photo = QStringLiteral("a/b/room.jpg");
    EXPECT_EQ(room.getPhotoShortName(), QStringLiteral("room.jpg"));
    // The program's own folder, where the pictures live.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(TestAwait::await(room.getPhotoPath()), QString());
    // Only the last part of the stored name is used; the folders a/b are dropped.
    EXPECT_EQ(TestAwait::await(room.getPhotoNewPath()), docs + QStringLiteral("/room.jpg"));
    // The last part is now "..", which names a parent folder and not a file, so the result is
    // empty text instead of a path.
    room.photo = QStringLiteral("../..");
    EXPECT_EQ(TestAwait::await(room.getPhotoNewPath()), QString());
}

} // namespace
