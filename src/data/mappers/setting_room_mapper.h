#pragma once

#include "data/mappers/mapper.h"
#include "data/models/setting_room_model.h"
#include "domain/entities/setting_room_entity.h"

// Turns a stored room preset (or none) into an entity; absent values take the
// table's defaults (0, "", the time of reading).
class SettingRoomMapper : public Mapper<SettingRoomModel, SettingRoomEntity> {
public:
    std::optional<SettingRoomEntity> map(const std::optional<SettingRoomModel>& record) const override
    {
        return mapOne(record);
    }
    SettingRoomEntity mapOne(const std::optional<SettingRoomModel>& record) const
    {
        const SettingRoomModel m = SettingRoomModel::description().withDefaults(record.value_or(SettingRoomModel{}));
        SettingRoomEntity e;
        e.id = m.id;
        e.title = m.title;
        e.uuid = m.uuid;
        e.dateUpdate = m.dateUpdate;
        return e;
    }
};
