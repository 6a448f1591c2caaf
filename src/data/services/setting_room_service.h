#pragma once

#include "data/repository/setting_room_repository.h"

// The lookup of room-name presets by the beginning of their title (the database
// folds the case of Latin letters only); an empty query finds nothing.
class SettingRoomService {
public:
    explicit SettingRoomService(DatabaseProvider& provider)
        : m_repository(provider)
    {
    }

    QCoro::Task<QList<SettingRoomEntity>> search(QString query)
    {
        return m_repository.getAllSettingRooms(std::move(query));
    }

private:
    SettingRoomRepository m_repository;
};
