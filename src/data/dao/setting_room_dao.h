#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/setting_room_entity.h"

// A row of table "SettingRoom" is the entity's fields; absent values take the definition's
// defaults.
using SettingRoomModel = SettingRoomFields;
using SettingRoomMapper = RecordMapper<SettingRoomEntity>;

// The SQL of table "SettingRoom" (room-name presets).
class SettingRoomDao : public RecordDao<SettingRoomModel, SettingRoomEntity, SettingRoomMapper> {
public:
    explicit SettingRoomDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // No query: every preset; an empty query: none (nothing is read); otherwise the
    // presets whose title starts with the query.
    QCoro::Task<QList<SettingRoomEntity>> getList(std::optional<QString> query);
    QCoro::Task<qint64> create(SettingRoomEntity preset) { return insertEntity(std::move(preset)); }
    QCoro::Task<qint64> update(SettingRoomEntity preset) { return updateEntity(std::move(preset)); }
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
