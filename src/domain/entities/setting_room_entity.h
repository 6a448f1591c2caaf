#pragma once

#include "domain/entities/record_definition.h"
#include "domain/entities/stored_entity.h"

#include <QString>

#include <optional>

// The values of a room-name preset; every one may be absent.
struct SettingRoomFields {
    std::optional<qint64> id; // row id in "SettingRoom"
    std::optional<QString> title;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingRoomFields&) const = default;
    // Table "SettingRoom".
    static const RecordDefinition<SettingRoomFields>& definition();
};
extern template class RecordDefinition<SettingRoomFields>;

// A room name offered when a room is named. Local only: no copies from the server.
class SettingRoomEntity : public SettingRoomFields {
public:
    using Fields = SettingRoomFields;
    explicit SettingRoomEntity(SettingRoomFields fields = {})
        : SettingRoomFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save() { StoredEntity::stampSave(uuid, dateUpdate); }
    SettingRoomFields deMap(const SettingRoomEntity& entity) const { return entity; }

    bool operator==(const SettingRoomEntity& other) const
    {
        return static_cast<const SettingRoomFields&>(*this) == static_cast<const SettingRoomFields&>(other);
    }
};
