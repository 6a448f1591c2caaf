#pragma once

#include "data/dao/room_dao.h"
#include "domain/entities/room_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class DatabaseProvider;

// The room operations features call; stateless apart from its data-access object.
class RoomRepository {
public:
    explicit RoomRepository(DatabaseProvider& provider);

    QCoro::Task<QList<RoomEntity>> getByProjectId(qint64 projectId);
    QCoro::Task<std::optional<RoomEntity>> getRoom(qint64 id);
    QCoro::Task<std::optional<RoomEntity>> getByUUID(QString uuid);
    // Gives the room a new uuid when it has none (set on `entity`), inserts it and
    // returns the new row id, which the caller stores in the entity.
    QCoro::Task<qint64> insertRoom(RoomEntity& entity);
    // Writes every column; calls no save. Rows changed.
    QCoro::Task<qint64> updateRoom(RoomEntity entity);
    // Removes only the room's row; its children stay. Rows deleted.
    QCoro::Task<qint64> deleteRoomById(qint64 id);

private:
    RoomDao m_dao;
};
