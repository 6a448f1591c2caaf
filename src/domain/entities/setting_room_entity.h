#pragma once

#include "data/models/setting_room_model.h"
#include "domain/entities/de_mapper.h"

#include <QString>

#include <optional>

// The values of a room-name preset; every one may be absent.
struct SettingRoomFields {
    std::optional<qint64> id; // row id in "SettingRoom"
    std::optional<QString> title;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingRoomFields&) const = default;
};

// A room name offered when a room is named. Local only: no copies from the server.
class SettingRoomEntity : public SettingRoomFields, public DeMapper<SettingRoomEntity, SettingRoomModel> {
public:
    explicit SettingRoomEntity(SettingRoomFields fields = {}) : SettingRoomFields(std::move(fields)) {}

    // Fresh uuid when missing, dateUpdate = now.
    void save() { applyCommonSave(uuid, dateUpdate); }
    SettingRoomModel deMap(const SettingRoomEntity& entity) const override
    {
        SettingRoomModel m;
        m.id = entity.id;
        m.title = entity.title;
        m.uuid = entity.uuid;
        m.dateUpdate = entity.dateUpdate;
        return m;
    }

    bool operator==(const SettingRoomEntity& other) const
    {
        return static_cast<const SettingRoomFields&>(*this) == static_cast<const SettingRoomFields&>(other);
    }
};
