/*
 * Hands each preset call to a SettingRoomDao built on the given provider and returns the dao's
 * task.
 */
#pragma once

#include "data/dao/setting_room_dao.h"

// Room-name presets.
class SettingRoomRepository {
public:
    explicit SettingRoomRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    // Without an argument the dao receives nullopt, which stays distinct from an empty text
    // because nothing here converts one to the other.
    QCoro::Task<QList<SettingRoomEntity>> getAllSettingRooms(std::optional<QString> query = std::nullopt)
    {
        return m_dao.getList(std::move(query));
    }
    QCoro::Task<qint64> insertSettingRoom(SettingRoomEntity preset) { return m_dao.create(std::move(preset)); }
    QCoro::Task<qint64> updateSettingRoom(SettingRoomEntity preset) { return m_dao.update(std::move(preset)); }
    QCoro::Task<qint64> deleteSettingRoomById(qint64 id) { return m_dao.deleteById(id); }

private:
    SettingRoomDao m_dao;
};
