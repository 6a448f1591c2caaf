#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/room_entity.h"

#include <QString>

#include <optional>

// The server's room record, as far as the local copies read it: the columns the
// definition gives a key (the material total must be present), and dateUpdate as
// ISO-8601 text as sent. The photo and the lists of section headings, works,
// materials, outlines and openings are read by the sync engine itself.
struct SyncRoomEntity : RoomFields {
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncRoomEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing material total.
    static SyncRoomEntity fromJson(const SyncJson::Json& json);
};
