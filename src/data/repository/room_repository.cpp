#include "data/repository/room_repository.h"

#include "core/helpers/uuid_generator.h"

RoomRepository::RoomRepository(DatabaseProvider* provider) : m_dao(provider) {}

QCoro::Task<QList<RoomEntity>> RoomRepository::getByProjectId(qint64 projectId)
{
    co_return co_await m_dao.getByProjectId(projectId);
}

QCoro::Task<std::optional<RoomEntity>> RoomRepository::getRoom(qint64 id)
{
    co_return co_await m_dao.getItem(id);
}

QCoro::Task<std::optional<RoomEntity>> RoomRepository::getByUUID(QString uuid)
{
    co_return co_await m_dao.getByUUID(std::move(uuid));
}

QCoro::Task<qint64> RoomRepository::insertRoom(RoomEntity& entity)
{
    if (!entity.uuid || entity.uuid->isEmpty())
        entity.uuid = UuidGenerator::v4();
    return m_dao.create(entity);
}

QCoro::Task<qint64> RoomRepository::updateRoom(RoomEntity entity)
{
    co_return co_await m_dao.update(std::move(entity));
}

QCoro::Task<qint64> RoomRepository::deleteRoomById(qint64 id)
{
    co_return co_await m_dao.deleteItem(id);
}
