#include "domain/entities/http_entities/sync_room_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncRoomEntity>& SyncRoomEntity::description()
{
    using S = SyncRoomEntity;
    static const SyncRecordDescription<S> d(
        "SyncRoomEntity", RoomFields::definition(), {{34, {"dateUpdate", &S::dateUpdate}}});
    return d;
}

SyncRoomEntity SyncRoomEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}
