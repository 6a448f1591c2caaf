#pragma once

#include "domain/entities/complex_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/http_entities/sync_material_entity.h"
#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/http_entities/sync_work_applicability_entity.h"
#include "domain/entities/http_entities/sync_work_entity.h"
#include "domain/entities/room_entity.h"

#include <QString>

#include <optional>
#include <vector>

// The server's room record: the columns the definition gives a key (the material
// totals must be present), dateUpdate as ISO-8601 text as sent, the picture and the
// five lists of the room. A list that is absent (or null) is not an empty list; null
// entries of the room's lists are dropped.
struct SyncRoomEntity : RoomFields {
    std::optional<QString> dateUpdate;
    // On the wire "photo" is the picture itself as base64 text (empty when there is
    // none); the stored picture name of the base record never travels.
    std::optional<QString> photo;
    std::optional<std::vector<SyncWorkApplicabilityEntity>> workApplicabilities;
    std::optional<std::vector<SyncWorkEntity>> works;
    std::optional<std::vector<SyncMaterialEntity>> materials;
    std::optional<std::vector<SyncComplexEntity>> complex;
    std::optional<std::vector<SyncHoleEntity>> hole;

    static const SyncRecordDescription<SyncRoomEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing material total;
    // an error inside a list names its place ("works[3].count: …").
    static SyncRoomEntity fromJson(const SyncJson::Json& json);
    // The 41 keys in their fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
