#pragma once

#include "data/mappers/mapper.h"
#include "data/mappers/record_links.h"
#include "data/models/room_model.h"
#include "domain/entities/room_entity.h"

// Turns a "Room" record into a RoomEntity; every absent column takes its default,
// so a room read from the table has no absent field.
class RoomMapper : public Mapper<RoomModel, RoomEntity> {
public:
    std::optional<RoomEntity> map(const std::optional<RoomModel>& record) const override;
    RoomEntity mapOne(const std::optional<RoomModel>& record) const;

    // The field pairs shared by this mapper and RoomEntity::deMap.
    static const RecordLinks<RoomModel, RoomEntity>& links();
};
