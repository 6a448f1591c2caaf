/*
 * Passes room calls on to the RoomDao, with one step of its own: insertRoom settles the uuid
 * before the insert.
 */
#include "data/repository/room_repository.h"

#include "ground/uuid_generator.h"

RoomRepository::RoomRepository(DatabaseProvider& provider)
    : m_dao(provider)
{
}

QCoro::Task<QList<RoomEntity>> RoomRepository::getByProjectId(qint64 projectId)
{
    return m_dao.getByProjectId(projectId);
}

QCoro::Task<std::optional<RoomEntity>> RoomRepository::getRoom(qint64 id)
{
    return m_dao.getItem(id);
}

QCoro::Task<std::optional<RoomEntity>> RoomRepository::getByUUID(QString uuid)
{
    return m_dao.getByUUID(std::move(uuid));
}

QCoro::Task<qint64> RoomRepository::insertRoom(RoomEntity& entity)
{
    // This must precede create so that the row carries the uuid. The method is no coroutine, so
    // the caller's entity has it once the task is returned.
    UuidGenerator::ensure(entity.uuid);
    return m_dao.create(entity);
}

QCoro::Task<qint64> RoomRepository::updateRoom(RoomEntity entity)
{
    return m_dao.update(std::move(entity));
}

QCoro::Task<qint64> RoomRepository::deleteRoomById(qint64 id)
{
    return m_dao.deleteItem(id);
}
